// Turns a source's 0.1 ms timestamps, which wrap every 2^32 units (about five
// days), into milliseconds that run on smoothly across the wrap.
//
// Each timestamp is extended by its signed 32-bit step from the one before and
// only then divided by 10. Dividing first would make the millisecond value jump
// by 429 496 729 at the wrap, and every delay across it with it; subtracting
// before dividing would shift ordinary results by up to 1 ms. Until the first
// wrap the result is exactly timestamp / 10. The millisecond value itself wraps
// at 2^32, which the delay arithmetic downstream expects.
#pragma once

#include <cstdint>

namespace DALKVURO::trel {

class CTimestampUnwrapper {
public:
    uint32_t ToMilliseconds(uint32_t timestamp)
    {
        if (m_started) {
            // Unsigned, so that even billions of hostile jumps wrap instead of overflowing.
            m_extended += static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(timestamp - m_last)));
        } else {
            m_extended = timestamp;
            m_started = true;
        }
        m_last = timestamp;
        // Rounded down, also below the first timestamp, so that steps of equal
        // size give millisecond steps of equal size on either side of 0.
        const auto extended = static_cast<int64_t>(m_extended);
        const int64_t quotient = extended / UNITS_PER_MS;
        const bool roundedUp = extended % UNITS_PER_MS < 0;
        return static_cast<uint32_t>(quotient - (roundedUp ? 1 : 0));
    }

    void Reset() { *this = CTimestampUnwrapper{}; }

private:
    static constexpr int64_t UNITS_PER_MS = 10;

    uint64_t m_extended = 0;  // the timestamp in 0.1 ms, never wrapped (read as signed)
    uint32_t m_last = 0;
    bool m_started = false;
};

}  // namespace DALKVURO::trel
