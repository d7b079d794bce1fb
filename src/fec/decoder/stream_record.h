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
//
// Numbers are kept extended (a 16-bit number plus 65536 for each wrap, modulo 2^32):
// only their differences are read.
#pragma once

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

    // A media packet of the stream. Inline for the next number in order, as most are:
    // it raises the highest number that arrived and that came through, and counts
    // once before and after repair.
    void OnArrival(uint16_t seq, uint32_t call)
    {
        m_lastUsedCall = call;
        if (seq == m_inOrderNext) {
            ++m_highest;
            ++m_received;
            m_numbers.MarkNext(seq);
            m_inOrderNext = static_cast<uint16_t>(seq + 1U);
            return;
        }
        OnArrivalOutOfOrder(seq);
    }
    // A packet that the decoder handed back: the host holds it now. Inline for one
    // behind the highest number, as a rebuilt packet mostly is.
    void OnHandedBack(uint16_t seq)
    {
        const auto behind = static_cast<uint16_t>(Highest() - seq);
        // Within the window, whose top is the highest number that came through.
        if (m_started && behind != 0 && uint32_t{behind} + m_throughAhead < CNumberWindow::NUMBERS) {
            if (m_numbers.MarkHeldBehind(seq) && IsNewer32(m_highest - behind, m_startAfter)) {
                ++m_throughAdjust;
            }
            return;
        }
        OnHandedBackElsewhere(seq);
    }
    // The sender has left its earlier run: the numbers held and finished are forgotten.
    void ForgetNumbers();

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
    uint32_t ExpectedBefore() const;
    uint32_t ReceivedBefore() const;
    // The interval after repair: up to the highest number that arrived or came back,
    // each number counted once, whether it arrived or came back, however often.
    uint32_t ExpectedAfter() const;
    uint32_t ThroughAfter() const;

    // The next interval starts above the highest numbers seen so far.
    void ResetInterval();

private:
    // m_inOrderNext and m_strayNext when they stand for no number: no 16-bit one equals it.
    static constexpr uint32_t NONE = 0x10000;

    void OnArrivalOutOfOrder(uint16_t seq);
    void OnHandedBackElsewhere(uint16_t seq);
    // The stray before seq and seq itself begin the sender's new run.
    void Restart(uint16_t seq);
    // Starts the interval's ranges afresh at this number, carrying what they held.
    void StartRangesAt(uint32_t first);
    // Counts an arrival of a number within the dropout, raising the highest.
    void CountArrival(uint16_t seq, uint32_t number);
    // Whether the packet now comes through for the first time within the interval's
    // range after repair.
    bool ComesThrough(uint16_t seq, uint32_t number)
    {
        return m_numbers.MarkHeld(seq) && IsNewer32(number, m_startAfter);
    }
    // The short way of OnArrival serves the next number while nothing else is pending.
    void UpdateInOrderNext();

    uint16_t Highest() const { return static_cast<uint16_t>(m_highest); }
    uint32_t HighestThrough() const { return m_highest + m_throughAhead; }
    // seq as an extended number, the shorter way round from the highest one.
    uint32_t Extended(uint16_t seq) const
    {
        return m_highest + static_cast<uint32_t>(ForwardDistance16(seq, Highest()));
    }
    uint32_t CountedBefore() const { return m_received - m_receivedAtStart; }
    uint32_t CountedAfter() const { return CountedBefore() + m_throughAdjust; }

    uint32_t m_ssrc;
    uint32_t m_lastUsedCall;
    uint32_t m_inOrderNext = NONE;
    uint32_t m_highest = 0;  // the highest number that arrived
    uint32_t m_received = 0;
    bool m_named = false;
    bool m_started = false;
    uint32_t m_strayNext = NONE;  // the number that would confirm a restart

    // The interval. Before repair it expects the numbers after m_startBefore up to the
    // highest, and counts the arrivals since; after repair it expects those after
    // m_startAfter up to the highest that came through, and counts the arrivals that
    // came through for the first time plus the packets handed back, as the arrivals
    // corrected by m_throughAdjust (modulo 2^32). A restart within the interval carries
    // the ranges it ended.
    uint32_t m_startBefore = 0;
    uint32_t m_receivedAtStart = 0;
    uint32_t m_startAfter = 0;
    uint32_t m_throughAhead = 0;  // of the highest that came through over the highest
    uint32_t m_throughAdjust = 0;
    uint32_t m_carriedExpectedBefore = 0;
    uint32_t m_carriedReceivedBefore = 0;
    uint32_t m_carriedExpectedAfter = 0;
    uint32_t m_carriedThroughAfter = 0;

    // Its highest number is the highest that came through, once the record started.
    CNumberWindow m_numbers;
};

}  // namespace DALKVURO
