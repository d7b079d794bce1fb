// A path with one bottleneck, for closed-loop tests of the sender: a fixed
// capacity, a first-in first-out queue of limited depth, a base round trip and
// an inherent loss ratio that no rate changes. Traffic is a fluid: each step
// carries a rate for a while and reports what the receiver would have measured.
#pragma once

#include <algorithm>
#include <cstdint>

#include "vuro/trel/network_monitor.hpp"

namespace vuro_test {

class BottleneckLink {
public:
    static constexpr double PACKET_BYTES = 1200.0;

    BottleneckLink(uint32_t capacity, uint32_t baseRttMs, double inherentLoss = 0.0, uint32_t queueLimitMs = 2000)
        : m_capacity(capacity), m_baseRttMs(baseRttMs), m_inherentLoss(inherentLoss), m_queueLimitMs(queueLimitMs)
    {
    }

    void SetCapacity(uint32_t capacity) { m_capacity = capacity; }
    double QueueDelayMs() const { return m_queuedBytes * 1000.0 / m_capacity; }

    // Sends at `rate` bytes per second for `ms` milliseconds; the feedback carries
    // the receiver's measurements of that time and the sender's own rates.
    DALKVURO::trel::NetworkMonitorFeedback Carry(uint32_t rate, uint32_t ms)
    {
        const double seconds = ms / 1000.0;
        const double sent = rate * seconds;
        const double arriving = sent * (1.0 - m_inherentLoss);
        double backlog = m_queuedBytes + arriving;
        const double delivered = std::min(backlog, m_capacity * seconds);
        backlog -= delivered;
        const double dropped = std::max(0.0, backlog - m_capacity * (m_queueLimitMs / 1000.0));
        m_queuedBytes = backlog - dropped;

        const double qdelayMs = QueueDelayMs();
        DALKVURO::trel::NetworkMonitorFeedback feedback{};
        feedback.receiveRate = static_cast<uint32_t>(delivered / seconds);
        feedback.qdelay = static_cast<uint32_t>(qdelayMs * 10.0);
        feedback.lossRate = sent > 0.0 ? static_cast<float>((sent - arriving + dropped) / sent) : 0.0F;
        feedback.sendRate = rate;
        feedback.pktRate = static_cast<uint32_t>(rate / PACKET_BYTES);
        feedback.rtt = static_cast<uint32_t>((m_baseRttMs + qdelayMs) * 10.0);
        return feedback;
    }

private:
    uint32_t m_capacity;  // bytes per second
    uint32_t m_baseRttMs;
    double m_inherentLoss;
    uint32_t m_queueLimitMs;  // the queue holds this long at capacity; more is dropped
    double m_queuedBytes = 0.0;
};

}  // namespace vuro_test
