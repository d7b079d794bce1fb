// Queuing delay of one RTP source, as the receiver sees it.
//
// Each packet's one-way delay is its receive time minus its send time, clock
// offset included. The smallest delay of each 60-second period, over the last
// five periods, is the base: the delay of an empty queue. The estimate is the
// mean excess of the packets' delays over the base, a plain mean of up to 100
// samples that then decays with weight 1/50. The owner clears the mean after
// each feedback; the base lives on until the source is forgotten.
//
// Delays and ticks are unsigned milliseconds that wrap; "below" is wrap-aware.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "frame/tick_stamp.h"

namespace DALKVURO::trel {

class CNetworkQDelay final {
public:
    static constexpr uint32_t MAX_PERIODS = 5;

    CNetworkQDelay() = default;
    virtual ~CNetworkQDelay() = default;
    CNetworkQDelay(const CNetworkQDelay&) = default;
    CNetworkQDelay& operator=(const CNetworkQDelay&) = default;

    // One packet: its send and receive times in ms at a tick. reset starts the
    // base over from this packet's delay.
    void Notify(uint32_t nowTick, uint32_t txTick, uint32_t rxTick, bool reset);
    virtual void AddDelaySample(uint32_t delay);
    virtual void UpdateBaseDelayList(uint32_t nowTick, uint32_t delay, bool reset);
    // Lowers *value to the smallest kept period minimum that lies below it.
    virtual void GetMinBaseDelay(uint32_t* value) const;
    // True once the current period has run 60 whole seconds, or none has begun.
    virtual bool IsBaseDelayPeriodElapsed(uint32_t nowTick) const;

    // The mean excess delay in ms; 0 with no samples or no base.
    uint32_t GetQDelay() const;
    // current - base, or 0 when current lies below base.
    uint32_t CalcQDelay(uint32_t current, uint32_t base) const;
    // Forgets the samples of the mean, keeping the base and its periods.
    void ClearAverage();
    // Back to empty, as after construction; the tag is kept.
    void Reset();

    void SetTag(const std::string& tag) { m_tag = tag; }
    uint32_t BaseDelay() const { return m_baseDelay; }
    uint32_t DelaySum() const { return m_delaySum; }
    uint32_t DelayCount() const { return m_delayCount; }
    uint32_t BaseDelayListSize() const { return m_baseDelayListSize; }

private:
    void Rebase(uint32_t newBase);

    bool m_saturated = false;   // the mean has reached 100 samples and now decays
    uint32_t m_delaySum = 0;    // sum of (delay - base) over the samples
    uint32_t m_delayCount = 0;  // at most 100; 50 once saturated
    uint32_t m_baseDelay = 0;
    std::array<uint32_t, MAX_PERIODS> m_baseDelayList{};  // period minima, oldest first
    uint32_t m_baseDelayListSize = 0;
    CTickStamp m_periodStart;
    std::string m_tag;
};

}  // namespace DALKVURO::trel
