// What the decoder knows of one media stream, kept as an RTP receiver keeps a source:
// the range of sequence numbers it has seen, what arrived of it in the current
// statistics interval, which numbers the host holds and which start a finished
// block, and whether the sender has left its earlier run of numbers.
//
// A number more than MAX_DROPOUT ahead of the highest one, or more than MAX_MISORDER
// behind it, is a stray: it moves nothing. When the stream's next packet follows the
// stray, the sender restarted, and the record starts over at the stray. An interval
// then counts the packets before the restart against the range that ended there,
// and the later ones against the new range.
#pragma once

#include <algorithm>
#include <cstdint>

#include "fec/decoder/number_window.h"
#include "frame/wrap.h"

namespace DALKVURO {

class CStreamRecord {
public:
    static constexpr int32_t MAX_DROPOUT = 3000;
    static constexpr int32_t MAX_MISORDER = 100;

    CStreamRecord(uint32_t ssrc, uint32_t call) : m_ssrc(ssrc), m_lastUsedCall(call) {}

    uint32_t Ssrc() const { return m_ssrc; }
    uint32_t LastUsedCall() const { return m_lastUsedCall; }
    // A repair packet has named the stream: only then does it count in the figures.
    bool IsNamed() const { return m_named; }
    void Name() { m_named = true; }

    // A media packet of the stream. Inline for the next number, as most packets are.
    void OnArrival(uint16_t seq, uint32_t call)
    {
        m_lastUsedCall = call;
        if (m_started && seq == static_cast<uint16_t>(m_arrived.top + 1U) && m_strayNext == NO_STRAY) {
            ++m_arrived.top;
            CountArrival(seq, m_arrived.top);
            return;
        }
        OnArrivalOutOfOrder(seq);
    }
    // A packet that the decoder handed back: the host holds it now.
    void OnHandedBack(uint16_t seq);
    // The sender has left its earlier run: the numbers held and finished are forgotten.
    void ForgetNumbers() { m_numbers.Clear(); }

    // Whether the host holds the packet: it arrived, or the decoder handed it back.
    bool Holds(uint16_t seq) const { return m_numbers.Holds(seq); }
    // Whether the packet starts the stream's run in a block that the decoder finished.
    bool IsDone(uint16_t seq) const { return m_numbers.IsDone(seq); }
    // Marks only a number within what came through: a damaged header moves nothing.
    void MarkDone(uint16_t seq);

    // Packets that arrived since the record was made, strays left out.
    uint32_t Received() const { return m_received; }
    // The interval before repair: the numbers expected, and the arrivals that count
    // against them, every arrival once, at most as many as expected.
    uint32_t ExpectedBefore() const { return m_arrived.Expected(); }
    uint32_t ReceivedBefore() const { return m_arrived.CountedAsExpected(); }
    // The interval after repair: up to the highest number that arrived or came back,
    // each number counted once, whether it arrived or came back, however often.
    uint32_t ExpectedAfter() const { return m_through.Expected(); }
    uint32_t ThroughAfter() const { return m_through.CountedAsExpected(); }

    // The next interval starts above the highest numbers seen so far.
    void ResetInterval()
    {
        m_arrived.Reset();
        m_through.Reset();
    }

private:
    // The numbers one interval expects, as extended numbers (a 16-bit number plus
    // 65536 for each wrap, modulo 2^32: only differences are read), and the packets
    // that count against them. A restart within the interval carries the range that
    // it ended.
    struct Range {
        uint32_t start = 0;  // the number before the first one expected
        uint32_t top = 0;    // the highest one expected
        uint32_t counted = 0;
        uint32_t carriedExpected = 0;
        uint32_t carriedCounted = 0;

        uint32_t Expected() const { return carriedExpected + (top - start); }
        uint32_t CountedAsExpected() const { return carriedCounted + std::min(counted, top - start); }
        bool Holds(uint32_t number) const { return IsNewer32(number, start) && !IsNewer32(number, top); }
        void StartAt(uint32_t first)
        {
            start = first - 1U;
            top = start;
            counted = 0;
        }
        void CarryAndStartAt(uint32_t first)
        {
            carriedExpected += top - start;
            carriedCounted += std::min(counted, top - start);
            StartAt(first);
        }
        void Reset()
        {
            start = top;
            counted = 0;
            carriedExpected = 0;
            carriedCounted = 0;
        }
    };

    // m_strayNext when no stray waits for its follower: no 16-bit number equals it.
    static constexpr uint32_t NO_STRAY = 0x10000;

    void OnArrivalOutOfOrder(uint16_t seq);
    // The stray before seq and seq itself begin the sender's new run.
    void Restart(uint16_t seq);
    // The highest number that arrived, as its sequence number.
    uint16_t Highest() const { return static_cast<uint16_t>(m_arrived.top); }
    // seq as an extended number, the shorter way round from the highest one.
    uint32_t Extended(uint16_t seq) const
    {
        return m_arrived.top + static_cast<uint32_t>(ForwardDistance16(seq, Highest()));
    }
    void CountArrival(uint16_t seq, uint32_t number)
    {
        ++m_received;
        ++m_arrived.counted;
        CountThrough(seq, number);
    }
    void CountThrough(uint16_t seq, uint32_t number)
    {
        if (!m_numbers.MarkHeld(seq)) {
            return;
        }
        if (IsNewer32(number, m_through.top)) {
            m_through.top = number;
        }
        if (m_through.Holds(number)) {
            ++m_through.counted;
        }
    }

    uint32_t m_ssrc;
    uint32_t m_lastUsedCall;
    bool m_named = false;
    bool m_started = false;
    uint32_t m_received = 0;
    uint32_t m_strayNext = NO_STRAY;  // the number that would confirm a restart
    Range m_arrived;                  // its top is the highest number that arrived
    Range m_through;                  // its top is the highest number that arrived or came back
    CNumberWindow m_numbers;
};

}  // namespace DALKVURO
