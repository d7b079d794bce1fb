#include "trel/measure/receiver/queuing_delay.h"

#include <algorithm>

#include "frame/wrap.h"
#include "trel/trel_log.h"

namespace DALKVURO::trel {
namespace {

constexpr uint32_t FULL_SAMPLES = 100;  // the plain mean's length
constexpr uint32_t DECAY_SAMPLES = 50;  // once full, each sample replaces a fiftieth
constexpr uint32_t KEPT_SAMPLES = DECAY_SAMPLES - 1;
constexpr uint32_t PERIOD_SECONDS = 60;  // each period contributes its minimum to the base

// Delays wrap like ticks: a lies below b when the way up from a to b is the shorter one.
bool IsBelow(uint32_t a, uint32_t b)
{
    return IsNewer32(b, a);
}

}  // namespace

void CNetworkQDelay::Notify(uint32_t nowTick, uint32_t txTick, uint32_t rxTick, bool reset)
{
    const uint32_t delay = rxTick - txTick;
    TREL_LOG(VERBOSE, "CNetworkQDelay::Notify, delay=" << delay << ", tickNow=" << nowTick << ", tickTx=" << txTick
                                                       << ", tickRx=" << rxTick);
    // The sample goes in against the old base; a new base re-bases it with the rest.
    AddDelaySample(delay);
    UpdateBaseDelayList(nowTick, delay, reset);
}

void CNetworkQDelay::AddDelaySample(uint32_t delay)
{
    uint32_t count = m_delayCount + 1;
    if (m_delayCount == FULL_SAMPLES) {
        m_delaySum = m_delaySum / FULL_SAMPLES * KEPT_SAMPLES;
        m_saturated = true;
        count = DECAY_SAMPLES;
    } else if (m_saturated) {
        m_delaySum = m_delaySum / DECAY_SAMPLES * KEPT_SAMPLES;
        count = DECAY_SAMPLES;
    }
    // A delay below the base wraps here; the re-base in the same packet undoes it.
    m_delaySum += delay - m_baseDelay;
    m_delayCount = count;
}

void CNetworkQDelay::UpdateBaseDelayList(uint32_t nowTick, uint32_t delay, bool reset)
{
    uint32_t newBase = m_baseDelay;
    if (reset || m_baseDelayListSize == 0) {
        m_baseDelayList[0] = delay;
        m_baseDelayListSize = 1;
        m_periodStart.Set(nowTick);
        newBase = delay;
    } else if (IsBaseDelayPeriodElapsed(nowTick)) {
        bool baseExpired = false;
        uint32_t candidate = delay;
        if (m_baseDelayListSize == MAX_PERIODS) {
            const uint32_t dropped = m_baseDelayList[0];
            std::copy(m_baseDelayList.begin() + 1, m_baseDelayList.end(), m_baseDelayList.begin());
            --m_baseDelayListSize;
            if (dropped == m_baseDelay) {
                GetMinBaseDelay(&candidate);
                baseExpired = true;
            }
        }
        m_baseDelayList[m_baseDelayListSize] = delay;
        ++m_baseDelayListSize;
        m_periodStart.Set(nowTick);
        if (IsBelow(delay, m_baseDelay)) {
            newBase = delay;
        } else if (baseExpired) {
            newBase = candidate;
        }
    } else {
        uint32_t& newest = m_baseDelayList[m_baseDelayListSize - 1];
        if (IsBelow(delay, newest)) {
            newest = delay;
        }
        if (IsBelow(delay, m_baseDelay)) {
            newBase = delay;
        }
    }
    if (newBase != m_baseDelay) {
        Rebase(newBase);
    }
    TREL_LOG(VERBOSE, "CNetworkQDelay::UpdateBaseDelayList, min base delay=" << m_baseDelay);
}

// Every sample in the sum is made to count against the new base. A base that
// rises can leave samples below it; their excess is 0, so the sum stops at 0
// instead of wrapping to an enormous delay.
void CNetworkQDelay::Rebase(uint32_t newBase)
{
    if (IsBelow(m_baseDelay, newBase)) {
        const uint64_t decrease = static_cast<uint64_t>(newBase - m_baseDelay) * m_delayCount;
        m_delaySum = decrease >= m_delaySum ? 0 : m_delaySum - static_cast<uint32_t>(decrease);
    } else {
        m_delaySum += (m_baseDelay - newBase) * m_delayCount;
    }
    m_baseDelay = newBase;
}

void CNetworkQDelay::GetMinBaseDelay(uint32_t* value) const
{
    for (uint32_t i = 0; i < m_baseDelayListSize; ++i) {
        if (IsBelow(m_baseDelayList[i], *value)) {
            *value = m_baseDelayList[i];
        }
    }
}

bool CNetworkQDelay::IsBaseDelayPeriodElapsed(uint32_t nowTick) const
{
    return m_periodStart.HasElapsedSeconds(nowTick, PERIOD_SECONDS);
}

uint32_t CNetworkQDelay::GetQDelay() const
{
    if (m_delayCount == 0 || m_baseDelayListSize == 0) {
        return 0;
    }
    const uint32_t average = m_delaySum / m_delayCount;
    TREL_LOG(VERBOSE, "CNetworkQDelay::GetQDelay, average qdelay=" << average
                                                                   << ", current delay list count=" << m_delayCount
                                                                   << ", base delay list size=" << m_baseDelayListSize);
    return average;
}

uint32_t CNetworkQDelay::CalcQDelay(uint32_t current, uint32_t base) const
{
    if (IsBelow(current, base)) {
        TREL_LOG(WARNING, "CNetworkQDelay::CalcQDelay, qdelay=0, current delay less than base delay");
        return 0;
    }
    return current - base;
}

void CNetworkQDelay::ClearAverage()
{
    m_saturated = false;
    m_delaySum = 0;
    m_delayCount = 0;
}

void CNetworkQDelay::Reset()
{
    ClearAverage();
    m_baseDelay = 0;
    m_baseDelayList = {};
    m_baseDelayListSize = 0;
    m_periodStart.Reset();
}

}  // namespace DALKVURO::trel
