// Turns reported loss ratios into a recommended protection level: the repair
// packets a block of k packets needs to cover the worst loss of the recent
// window, plus one.
#pragma once

#include <cstdint>
#include <deque>

namespace DALKVURO {

class VuroCLossWindow {
public:
    // A window of 0 entries counts as 1.
    VuroCLossWindow(uint32_t windowSize, uint32_t minLossyEntries);

    // Records one loss ratio (0 none, 1 all packets lost) for a block of k
    // packets; true when the recommended level changed.
    bool feedbackReceived(float loss, uint32_t k);
    // The largest level in the window, 0 when empty.
    uint32_t getRecommendedProtectionLevel() const;
    // The largest loss in the window, never below 0.
    float getHighestLoss() const;
    // Whether the window holds at least the minimum number of lossy reports
    // (and at least one).
    bool enoughLossyEntries() const;

private:
    uint64_t m_windowSize;
    uint64_t m_minLossyEntries;
    std::deque<float> m_losses;     // oldest first
    std::deque<uint32_t> m_levels;  // the level derived at each report, oldest first
};

}  // namespace DALKVURO
