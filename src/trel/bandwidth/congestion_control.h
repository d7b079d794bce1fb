// Where the path last became congested, and how fast to climb back towards it.
//
// The congestion level is pulled toward the bandwidth in force at every
// decrease. The increase ratio is small near the level and grows with the
// distance from it, between a floor and a cap, so the bandwidth creeps where the
// path broke before and moves quickly far away from it.
#pragma once

#include <cstdint>
#include <string>

namespace DALKVURO::trel {

class CongestionControl {
public:
    static constexpr float DEFAULT_RATIO_DIVISOR = 0.2F;
    static constexpr float DEFAULT_LEVEL_WEIGHT = 0.75F;
    static constexpr float UDP_RATIO_FLOOR = 0.01F;
    static constexpr float UDP_RATIO_CAP = 0.15F;
    static constexpr float TCP_RATIO_FLOOR = 0.005F;
    static constexpr float TCP_RATIO_CAP = 0.1F;

    // Puts the level at the minimum bandwidth and the floor and cap back to the
    // defaults of the connection type; the divisor and weight stay.
    void Configure(bool isUdp, uint32_t minBandwidth);

    void SetCongestLevel(uint32_t level) { m_congestLevel = level; }
    uint32_t CongestLevel() const { return m_congestLevel; }

    // After a decrease from currentBandwidth to targetBandwidth with recvRate arriving.
    void AdjustCongestLevel(uint32_t currentBandwidth, uint32_t targetBandwidth, uint32_t recvRate,
                            uint32_t minBandwidth);
    // The increase ratio g for the bandwidth in force and the merged loss ratio.
    float GetAdjustmentRatio(uint32_t bandwidth, float lossRate) const;

    void SetRatioDivisor(float k) { m_ratioDivisor = k; }
    void SetLevelWeight(float w) { m_levelWeight = w; }
    void SetRatioFloor(float floor) { m_ratioFloor = floor; }
    void SetRatioCap(float cap) { m_ratioCap = cap; }
    void SetTag(const std::string& tag) { m_tag = tag; }

private:
    uint32_t m_congestLevel = 0;                   // bytes per second
    float m_ratioDivisor = DEFAULT_RATIO_DIVISOR;  // k of the quartic term
    float m_levelWeight = DEFAULT_LEVEL_WEIGHT;    // w of the level update
    float m_ratioCap = UDP_RATIO_CAP;
    float m_ratioFloor = UDP_RATIO_FLOOR;
    bool m_isUdp = true;
    std::string m_tag;
};

}  // namespace DALKVURO::trel
