// A one-way bottleneck: packets queue behind the ones before them, leave at the
// link's capacity, and arrive after a fixed propagation delay. Some are lost at
// random, and a packet that would wait longer than the queue limit is dropped.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "random.h"

struct Packet {
    bool isRepair = false;
    uint32_t ssrc = 0;
    uint16_t seq = 0;
    uint32_t sentMs = 0;
    std::vector<uint8_t> bytes;
};

class BottleneckLink {
public:
    BottleneckLink(uint64_t seed, double lossRatio, uint32_t propagationMs, uint32_t queueLimitMs)
        : m_random(seed), m_lossRatio(lossRatio), m_propagationMs(propagationMs), m_queueLimitMs(queueLimitMs)
    {
    }

    void SetCapacity(uint32_t bitsPerSecond) { m_capacityBps = bitsPerSecond; }
    uint32_t Capacity() const { return m_capacityBps; }

    // How long a packet sent now would wait before it starts to leave.
    double QueueDelayMs(uint32_t nowMs) const { return m_busyUntilMs > nowMs ? m_busyUntilMs - nowMs : 0.0; }

    void Send(uint32_t nowMs, Packet packet)
    {
        ++m_sent;
        if (QueueDelayMs(nowMs) > m_queueLimitMs) {
            ++m_dropped;
            return;
        }
        const double start = m_busyUntilMs > nowMs ? m_busyUntilMs : static_cast<double>(nowMs);
        m_busyUntilMs = start + static_cast<double>(packet.bytes.size() + IP_UDP_RTP_OVERHEAD) * 8000.0 / m_capacityBps;
        if (m_random.Chance(m_lossRatio)) {
            ++m_dropped;
            return;
        }
        m_inFlight.push_back({m_busyUntilMs + m_propagationMs, std::move(packet)});
    }

    // The packets that have arrived by now, in the order they were sent.
    std::vector<Packet> Receive(uint32_t nowMs)
    {
        std::vector<Packet> arrived;
        while (!m_inFlight.empty() && m_inFlight.front().arrivalMs <= nowMs) {
            arrived.push_back(std::move(m_inFlight.front().packet));
            m_inFlight.pop_front();
        }
        return arrived;
    }

    uint64_t Sent() const { return m_sent; }
    uint64_t Dropped() const { return m_dropped; }

private:
    // What the headers below the media payload add on the wire.
    static constexpr uint32_t IP_UDP_RTP_OVERHEAD = 40;

    struct InFlight {
        double arrivalMs;
        Packet packet;
    };

    Random m_random;
    double m_lossRatio;
    uint32_t m_propagationMs;
    uint32_t m_queueLimitMs;
    uint32_t m_capacityBps = 1000000;
    double m_busyUntilMs = 0.0;
    std::deque<InFlight> m_inFlight;
    uint64_t m_sent = 0;
    uint64_t m_dropped = 0;
};
