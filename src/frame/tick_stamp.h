// A millisecond tick that the host passed in, remembered in 31 bits.
//
// The library reads no clock. Bit 31 marks a stamp that was never set, so the
// held tick is the host's tick with bit 31 cleared and every difference is taken
// modulo 2^31. A tick that lies before the stamp reads as nearly 2^31 ms later:
// owners that care about time going backwards check for that themselves.
#pragma once

#include <cstdint>

namespace DALKVURO {

class CTickStamp {
public:
    static constexpr uint32_t UNSET = 0x80000000U;
    static constexpr uint32_t TICK_MASK = 0x7FFFFFFFU;
    static constexpr uint32_t UNSET_ELAPSED_MS = 0xFFFFFFFFU;
    static constexpr uint32_t MS_PER_SECOND = 1000;

    constexpr CTickStamp() = default;
    constexpr explicit CTickStamp(uint32_t tick) : m_tick(tick & TICK_MASK) {}

    constexpr void Reset() { m_tick = UNSET; }
    constexpr void Set(uint32_t now) { m_tick = now & TICK_MASK; }
    constexpr bool IsSet() const { return (m_tick & UNSET) == 0; }

    // Milliseconds since the stamp, modulo 2^31; an unset stamp is longer ago than anything.
    constexpr uint32_t Elapsed(uint32_t now) const
    {
        if (!IsSet()) {
            return UNSET_ELAPSED_MS;
        }
        return ((now & TICK_MASK) - m_tick) & TICK_MASK;
    }
    constexpr bool HasElapsed(uint32_t now, uint32_t interval) const { return Elapsed(now) >= interval; }
    constexpr uint32_t ElapsedSeconds(uint32_t now) const { return Elapsed(now) / MS_PER_SECOND; }
    constexpr bool HasElapsedSeconds(uint32_t now, uint32_t seconds) const { return ElapsedSeconds(now) >= seconds; }

    // The held tick; 0 when unset, like a stamp set at tick 0 (only IsSet tells them apart).
    constexpr uint32_t Get() const { return IsSet() ? m_tick : 0; }

private:
    uint32_t m_tick = UNSET;
};

}  // namespace DALKVURO
