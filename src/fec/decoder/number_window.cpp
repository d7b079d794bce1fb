#include "fec/decoder/number_window.h"

#include <algorithm>

namespace DALKVURO {

void CNumberWindow::Advance(uint16_t seq)
{
    const uint32_t ahead = static_cast<uint16_t>(seq - Top());
    if (ahead >= NUMBERS) {
        m_held.fill(0);
        m_done.fill(0);
    } else {
        // Clear the bits of the numbers after the top, up to seq, a word at a time.
        uint32_t bit = m_next % NUMBERS;
        for (uint32_t left = ahead; left != 0;) {
            const uint32_t offset = bit % WORD_BITS;
            const uint32_t count = std::min(left, WORD_BITS - offset);
            const uint64_t mask = (count == WORD_BITS ? ~uint64_t{0} : (uint64_t{1} << count) - 1U) << offset;
            m_held[bit / WORD_BITS] &= ~mask;
            m_done[bit / WORD_BITS] &= ~mask;
            bit = (bit + count) % NUMBERS;
            left -= count;
        }
    }
    m_next = static_cast<uint16_t>(seq + 1U);
}

}  // namespace DALKVURO
