// A small seeded generator whose sequence is the same on every platform, so a
// run can be repeated from its seed.
#pragma once

#include <cstdint>

class Random {
public:
    explicit Random(uint64_t seed) : m_state(seed) {}

    uint64_t Next()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // A number in [0, 1).
    double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

    bool Chance(double probability) { return Uniform() < probability; }

    uint8_t Byte() { return static_cast<uint8_t>(Next() >> 56); }

private:
    uint64_t m_state;
};
