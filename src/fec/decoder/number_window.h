// What the decoder knows of a stream's last 1024 sequence numbers: which packets the
// host holds (they arrived, or the decoder handed them back), and which packets start
// the stream's run in a block the decoder has finished. A repair packet that comes
// long after its block was finished names a run start marked done and packets all
// held, and brings nothing back.
#pragma once

#include <array>
#include <cstdint>

#include "frame/wrap.h"

namespace DALKVURO {

class CNumberWindow {
public:
    // The numbers remembered, up to the highest one marked: some blocks of 64 packets
    // and more beyond the five blocks the decoder remembers by number.
    static constexpr uint32_t NUMBERS = 1024;

    // Whether the host did not hold the packet before.
    bool MarkHeld(uint16_t seq)
    {
        if (seq == m_next) {
            MarkNext(seq);
            return true;
        }
        if (m_next == NOT_STARTED || IsNewer16(seq, Top())) {
            Mark(m_held, seq);
            return true;
        }
        uint64_t& word = m_held[Word(seq)];
        if (!Within(seq) || (word & Bit(seq)) != 0) {
            return false;
        }
        word |= Bit(seq);
        return true;
    }
    // MarkHeld of the number after the highest one marked: it takes the place of the
    // one 1024 below.
    void MarkNext(uint16_t seq)
    {
        m_next = static_cast<uint16_t>(seq + 1U);
        m_done[Word(seq)] &= ~Bit(seq);
        m_held[Word(seq)] |= Bit(seq);
    }
    // MarkHeld of a number within the window, behind the highest one marked.
    bool MarkHeldBehind(uint16_t seq)
    {
        uint64_t& word = m_held[Word(seq)];
        const bool held = (word & Bit(seq)) != 0;
        word |= Bit(seq);
        return !held;
    }
    // The number after the highest one marked; none (above 65535) before the first mark.
    uint32_t Next() const { return m_next; }
    void MarkDone(uint16_t seq) { Mark(m_done, seq); }
    // Forgets every number; the window goes on from top, as if it had been marked.
    void Clear(uint16_t top)
    {
        m_held.fill(0);
        m_done.fill(0);
        m_next = static_cast<uint16_t>(top + 1U);
    }
    // A number beyond the window is neither held nor done.
    bool Holds(uint16_t seq) const { return Test(m_held, seq); }
    bool IsDone(uint16_t seq) const { return Test(m_done, seq); }

private:
    static constexpr uint32_t WORD_BITS = 64;
    // m_next before the first mark: no 16-bit number equals it.
    static constexpr uint32_t NOT_STARTED = 0x10000;
    using Plane = std::array<uint64_t, NUMBERS / WORD_BITS>;

    static uint64_t Bit(uint16_t seq) { return uint64_t{1} << (seq % WORD_BITS); }
    static uint32_t Word(uint16_t seq) { return (seq % NUMBERS) / WORD_BITS; }

    uint16_t Top() const { return static_cast<uint16_t>(m_next - 1U); }
    bool Within(uint16_t seq) const { return m_next != NOT_STARTED && static_cast<uint16_t>(Top() - seq) < NUMBERS; }

    void Mark(Plane& plane, uint16_t seq)
    {
        if (m_next == NOT_STARTED) {
            m_next = static_cast<uint16_t>(seq + 1U);
        } else if (IsNewer16(seq, Top())) {
            Advance(seq);
        }
        if (Within(seq)) {
            plane[Word(seq)] |= Bit(seq);
        }
    }

    bool Test(const Plane& plane, uint16_t seq) const { return Within(seq) && (plane[Word(seq)] & Bit(seq)) != 0; }

    // Moves the top to seq; the numbers passed take the places of those 1024 below them.
    void Advance(uint16_t seq);

    Plane m_held{};
    Plane m_done{};
    uint32_t m_next = NOT_STARTED;  // the number after the highest one marked
};

}  // namespace DALKVURO
