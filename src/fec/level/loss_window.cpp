/*
 * Queues each loss report together with a level derived from it, and recommends the largest level
 * still queued, so the recommendation falls only when an old level leaves the window.
 */
#include "fec/level/loss_window.h"

#include <algorithm>
#include <cmath>

#include "frame/numeric.h"

namespace DALKVURO {

VuroCLossWindow::VuroCLossWindow(uint32_t windowSize, uint32_t minLossyEntries)
    : m_windowSize(std::max<uint64_t>(windowSize, 1)), m_minLossyEntries(minLossyEntries)
{
}

bool VuroCLossWindow::feedbackReceived(float loss, uint32_t k)
{
    if (m_losses.size() >= m_windowSize) {
        m_losses.pop_front();
    }
    m_losses.push_back(loss);

    uint32_t level = 0;
    if (loss > 0.0F && enoughLossyEntries()) {
        // Uses the window's worst loss, not this report's.
        const float lostPackets = static_cast<float>(k) * getHighestLoss();
        // Rounds to the nearest packet, then adds one: k = 10 at a loss of 0.24 gives 2.4, then 2,
        // then 3.
        level = TruncateTo<uint32_t>(std::floor(static_cast<double>(lostPackets) + 0.5) + 1.0);
    }

    // Taken before the oldest level is dropped, so that its expiry also counts as a change.
    const uint32_t old = getRecommendedProtectionLevel();
    if (m_levels.size() >= m_windowSize) {
        m_levels.pop_front();
    }
    m_levels.push_back(level);
    return getRecommendedProtectionLevel() != old;
}

uint32_t VuroCLossWindow::getRecommendedProtectionLevel() const
{
    uint32_t highest = 0;
    for (const uint32_t level : m_levels) {
        highest = std::max(highest, level);
    }
    return highest;
}

float VuroCLossWindow::getHighestLoss() const
{
    float highest = 0.0F;
    for (const float loss : m_losses) {
        if (loss > highest) {
            highest = loss;
        }
    }
    return highest;
}

bool VuroCLossWindow::enoughLossyEntries() const
{
    uint64_t lossy = 0;
    for (const float loss : m_losses) {
        if (loss > 0.0F && ++lossy >= m_minLossyEntries) {
            return true;
        }
    }
    return false;
}

}  // namespace DALKVURO
