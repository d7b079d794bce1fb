// A fuzz input read front to back. Bytes past its end read as 0, so that every
// input, however short, is a whole sequence of calls. Numbers are big-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vuro_fuzz {

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool Done() const { return m_pos >= m_size; }
    uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    uint16_t Half()
    {
        const uint8_t high = Byte();
        return static_cast<uint16_t>(high << 8 | Byte());
    }
    uint32_t Word()
    {
        const uint32_t high = Half();
        return high << 16 | Half();
    }
    // The bits of a word, NaNs and infinities included.
    float Float()
    {
        const uint32_t bits = Word();
        float value = 0.0F;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

private:
    const uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

}  // namespace vuro_fuzz
