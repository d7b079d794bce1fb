// A stand-alone recommendation of how many repair packets a block should get.
//
// Fill mode (fill level set): enough repair packets to lift the media rate to
// the fill level. Budget mode (fill level 0): a repair-bit budget, earned at
// maxFecRate bits per second since the last answer with repair packets, pays
// for a minimum burst protection per block or, for fast media, for fecFactor
// repair packets per source packet.
#pragma once

#include <cstdint>

namespace DALKVURO {

class VuroFecLevel {
public:
    // Repair packets for a block of k source packets of packetBytes bytes at
    // tick nowMs; 0 or less means none, -1 that the calculator is unconfigured.
    int BlockProtectionLevel(uint32_t rate, uint8_t k, uint32_t nowMs, uint32_t packetBytes);

    void setMaxN(uint32_t value) { maxN = value; }
    void setMaxFecRate(uint32_t bitsPerSecond) { m_maxFecRate = bitsPerSecond; }
    uint32_t maxFecRate() const { return m_maxFecRate; }
    void setFecFillLevel(uint32_t level) { fecFillLevel = level; }
    // The same setting as the fill level: there is no separate force switch.
    void setForceFecProtection(uint32_t level) { fecFillLevel = level; }
    void setMinimumFecBurstProt(uint32_t packets) { minimumFecBurstProt = packets; }
    void setFecFactor(float factor) { fecFactor = factor; }

private:
    int64_t FillModeCount(uint32_t rate, uint8_t k) const;
    int64_t BudgetModeCount(uint8_t k, uint32_t nowMs, uint32_t packetBytes, uint32_t elapsedMs);

    uint32_t overBudgetSince = 0;  // ms tick; 0 while the minimum burst fits
    uint32_t m_maxFecRate = 1;     // bits per second
    uint32_t fecFillLevel = 0;     // in the unit of `rate`; 0 selects the budget mode
    uint32_t maxN = 32;            // largest block, source plus repair packets
    uint32_t minimumFecBurstProt = 0;
    float fecFactor = 1.0F;           // repair packets per source packet for fast media
    uint32_t lastProtectionTime = 0;  // ms tick of the last answer with repair packets
};

}  // namespace DALKVURO
