#include "trel/bandwidth/congestion_control.h"

#include <algorithm>
#include <limits>

#include "frame/numeric.h"
#include "trel/trel_log.h"

namespace DALKVURO::trel {

namespace {

// The level may not exceed this many times the decrease target: a decrease says
// the path carries less than before, whatever the level remembered.
constexpr uint32_t UDP_LEVEL_CAP_FACTOR = 2;
constexpr uint32_t TCP_LEVEL_CAP_FACTOR = 4;

// A bound of factor x target that stops at the largest bandwidth instead of wrapping.
uint32_t SaturatingMultiple(uint32_t target, uint32_t factor)
{
    return target > std::numeric_limits<uint32_t>::max() / factor ? std::numeric_limits<uint32_t>::max()
                                                                  : target * factor;
}

}  // namespace

void CongestionControl::Configure(bool isUdp, uint32_t minBandwidth)
{
    m_isUdp = isUdp;
    m_congestLevel = minBandwidth;
    m_ratioFloor = isUdp ? UDP_RATIO_FLOOR : TCP_RATIO_FLOOR;
    m_ratioCap = isUdp ? UDP_RATIO_CAP : TCP_RATIO_CAP;
}

void CongestionControl::AdjustCongestLevel(uint32_t currentBandwidth, uint32_t targetBandwidth, uint32_t recvRate,
                                           uint32_t minBandwidth)
{
    TREL_LOG(VERBOSE, "CongestionControl::AdjustCongestLevel currentBandwidth = "
                          << currentBandwidth << ", targetBandwidth = " << targetBandwidth
                          << ", recvRate = " << recvRate << ", minBandwidth = " << minBandwidth
                          << ", m_congestLevel = " << m_congestLevel);
    // What the path carried: the bandwidth, or halfway to the receive rate when less arrived.
    uint32_t reference = currentBandwidth;
    if (recvRate < currentBandwidth) {
        reference = static_cast<uint32_t>(currentBandwidth + recvRate) >> 1;
    }
    uint32_t level = 0;
    if (m_congestLevel > reference) {
        level = reference + TruncateTo<uint32_t>(m_levelWeight * static_cast<float>(m_congestLevel - reference));
    } else {
        level = m_congestLevel + TruncateTo<uint32_t>(m_levelWeight * static_cast<float>(reference - m_congestLevel));
    }
    const uint32_t cap = SaturatingMultiple(targetBandwidth, m_isUdp ? UDP_LEVEL_CAP_FACTOR : TCP_LEVEL_CAP_FACTOR);
    m_congestLevel = std::max(minBandwidth, std::min(level, cap));
    TREL_LOG(VERBOSE, "CongestionControl::AdjustCongestLevel, m_dwCongestLevel = " << m_congestLevel);
}

float CongestionControl::GetAdjustmentRatio(uint32_t bandwidth, float lossRate) const
{
    if (!(m_ratioDivisor > 0.0F) || m_congestLevel == 0) {
        return 0.0F;
    }
    // The distance as a signed 32-bit difference, taken without overflow.
    const auto difference = static_cast<int32_t>(bandwidth - m_congestLevel);
    const uint32_t distance =
        difference < 0 ? 0U - static_cast<uint32_t>(difference) : static_cast<uint32_t>(difference);
    const auto d = static_cast<float>(distance);
    const float g2 = d / static_cast<float>(m_congestLevel);
    const float g1 = d / static_cast<float>(static_cast<uint32_t>(m_congestLevel * 2U));
    const float g3 = g2 * g2 * g2 * g2 / m_ratioDivisor;
    if (g3 > g1) {
        TREL_LOG(WARNING, "CongestionControl::GetAdjustmentRati, g1<g3");
    }
    const float t = std::max(m_ratioFloor, std::min(g3, g1));
    float g = 0.0F;
    if (m_isUdp) {
        g = std::min(std::min(m_ratioCap, std::max(m_ratioFloor, m_ratioCap - lossRate)), t);
    } else {
        g = std::min(m_ratioCap, t);
    }
    TREL_LOG(VERBOSE, "CongestionControl::GetAdjustmentRatio bandwidth = " << bandwidth << ", fLossRate = " << lossRate
                                                                           << ", g1 = " << g1 << ", g2 = " << g2
                                                                           << ", g3 = " << g3 << ", g = " << g);
    return g;
}

}  // namespace DALKVURO::trel
