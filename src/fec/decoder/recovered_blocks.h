// The numbers of the last five blocks that were rebuilt or found complete; the oldest
// of six is forgotten.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace DALKVURO {

class CRecoveredBlocks {
public:
    static constexpr uint8_t REMEMBERED = 5;

    void Add(uint16_t blockNumber)
    {
        m_numbers[m_next] = blockNumber;
        m_next = static_cast<uint8_t>((m_next + 1) % REMEMBERED);
        m_count = std::min<uint8_t>(static_cast<uint8_t>(m_count + 1), REMEMBERED);
    }

    bool Contains(uint16_t blockNumber) const
    {
        return std::find(m_numbers.begin(), m_numbers.begin() + m_count, blockNumber) != m_numbers.begin() + m_count;
    }

private:
    std::array<uint16_t, REMEMBERED> m_numbers{};
    uint8_t m_next = 0;
    uint8_t m_count = 0;
};

}  // namespace DALKVURO
