// A packet link that loses, bursts, reorders and duplicates, for round trips of
// packet protection. It decides, from a seed, in which order the packets sent over
// it arrive; the same seed gives the same arrivals on every platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace vuro_test {

struct LinkProfile {
    double loss = 0.0;          // chance that a packet is lost on its own
    double burstStart = 0.0;    // chance that a burst of losses starts at a packet
    uint32_t burstLength = 0;   // packets lost in a row by a burst
    double reorder = 0.0;       // chance that a packet is overtaken
    uint32_t reorderDepth = 0;  // by at most this many later packets
    double duplicate = 0.0;     // chance that a packet arrives twice
};

class LossyLink {
public:
    LossyLink(const LinkProfile& profile, uint32_t seed) : m_profile(profile), m_random(seed) {}

    // The indexes of `sent` packets in the order they arrive; a lost packet is not
    // there, a duplicated one twice.
    std::vector<size_t> Arrivals(size_t sent)
    {
        std::vector<size_t> arrivals;
        uint32_t burstLeft = 0;
        for (size_t i = 0; i < sent; ++i) {
            if (burstLeft == 0 && Chance(m_profile.burstStart)) {
                burstLeft = m_profile.burstLength;
            }
            if (burstLeft != 0) {
                --burstLeft;
                continue;
            }
            if (Chance(m_profile.loss)) {
                continue;
            }
            const int copies = Chance(m_profile.duplicate) ? 2 : 1;
            for (int copy = 0; copy < copies; ++copy) {
                size_t at = arrivals.size();
                if (m_profile.reorderDepth != 0 && Chance(m_profile.reorder)) {
                    const size_t back = 1 + m_random() % m_profile.reorderDepth;
                    at = back > at ? 0 : at - back;
                }
                arrivals.insert(arrivals.begin() + static_cast<std::ptrdiff_t>(at), i);
            }
        }
        return arrivals;
    }

private:
    // The generator's raw output is specified; the standard distributions are not.
    bool Chance(double probability) { return static_cast<double>(m_random()) < probability * 4294967296.0; }

    LinkProfile m_profile;
    std::mt19937 m_random;
};

}  // namespace vuro_test
