// What the decoder knows of blocks besides the repair packets queued for them: the
// last five blocks it finished (rebuilt or found complete), the complete block that
// waits for the codec's self-check, and the last five blocks it gave up. Each is
// known by its number and its first listed packet, and the finished and given-up ones
// are forgotten as a stored packet is: after the numbers have come round, the same
// number and first packet are another block.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "fec/decoder/block_id.h"
#include "fec/decoder/decoder_limits.h"

namespace DALKVURO {

class CBlockMemory {
public:
    static constexpr uint8_t REMEMBERED = 5;

    // call: the receive call, the clock of every expiry.
    void Finish(const BlockId& block, uint32_t call) { m_finished.Add(block, call); }
    bool IsFinished(const BlockId& block, uint32_t call) const { return m_finished.Contains(block, call); }
    // Counts the blocks finished so far. While the count stays, a block found unfinished
    // is still unfinished: the list gains a block only as one is finished, and otherwise
    // only forgets them.
    uint32_t Finishes() const { return m_finished.Additions(); }

    // A block given up is reported once: it is not judged again.
    void GiveUp(const BlockId& block, uint32_t call) { m_givenUp.Add(block, call); }
    bool WasGivenUp(const BlockId& block, uint32_t call) const { return m_givenUp.Contains(block, call); }

    // The complete block that could not spare its first packet for the self-check: its
    // own packets leave it alone (it is neither rebuilt, announced again, reported nor
    // flushed, though they judge the block below it) until another block is done,
    // which lists it as done too.
    void Wait(const BlockId& block) { m_waiting = block; }
    bool IsWaiting(const BlockId& block) const { return m_waiting == block; }
    // Ends the wait of the waiting block, unless it is this one: that block, finished.
    std::optional<BlockId> EndWaitUnless(const BlockId& block, uint32_t call)
    {
        if (!m_waiting || *m_waiting == block) {
            return std::nullopt;
        }
        const BlockId ended = *m_waiting;
        m_waiting.reset();
        m_finished.Add(ended, call);
        return ended;
    }

private:
    // The last five blocks added; the oldest of six is forgotten. Asked at every packet
    // of a block, it compares one word per block it holds.
    class CRecent {
    public:
        void Add(const BlockId& block, uint32_t call)
        {
            m_keys[m_next] = Key(block);
            m_addedAtCall[m_next] = call;
            m_next = static_cast<uint8_t>((m_next + 1) % REMEMBERED);
            m_count = std::min<uint8_t>(static_cast<uint8_t>(m_count + 1), REMEMBERED);
            ++m_additions;
        }
        uint32_t Additions() const { return m_additions; }
        bool Contains(const BlockId& block, uint32_t call) const
        {
            const uint64_t key = Key(block);
            for (uint8_t i = 0; i < m_count; ++i) {
                if (m_keys[i] == key && !HasExpired(m_addedAtCall[i], call)) {
                    return true;
                }
            }
            return false;
        }

    private:
        static uint64_t Key(const BlockId& block)
        {
            return uint64_t{block.number} << 48 | uint64_t{block.firstSeq} << 32 | block.firstSsrc;
        }

        std::array<uint64_t, REMEMBERED> m_keys{};
        std::array<uint32_t, REMEMBERED> m_addedAtCall{};
        uint8_t m_next = 0;
        uint8_t m_count = 0;
        uint32_t m_additions = 0;
    };

    CRecent m_finished;
    CRecent m_givenUp;
    std::optional<BlockId> m_waiting;
};

}  // namespace DALKVURO
