#include "trel/measure/monitor/loss_rate_monitor.h"

#include <limits>

#include "trel/trel_log.h"

namespace DALKVURO::trel {
namespace {

// A clean ratio below this share of the threshold ends a lossy run at once.
constexpr float CLEARLY_CLEAN_SHARE = 0.5F;

// The score moves by one per feedback; stopping at the limits keeps a run that
// lasts billions of feedbacks from flipping its sign.
int32_t OneUp(int32_t score)
{
    return score == std::numeric_limits<int32_t>::max() ? score : score + 1;
}
int32_t OneDown(int32_t score)
{
    return score == std::numeric_limits<int32_t>::lowest() ? score : score - 1;
}

}  // namespace

void CLossRateMonitor::Update(float lossRate)
{
    if (m_initialised) {
        m_filteredLossRate = lossRate * m_alpha + (1.0F - m_alpha) * m_filteredLossRate;
    } else {
        m_filteredLossRate = lossRate;
        m_initialised = true;
    }

    if (lossRate > m_lossRateThreshold) {
        TREL_LOG(VERBOSE, "CLossRateMonitor::Update, larger than threshold, lossRate = "
                              << lossRate << ", m_lossRateThreshold = " << m_lossRateThreshold);
        m_score = m_score > 0 ? 0 : OneDown(m_score);
    } else {
        TREL_LOG(VERBOSE, "CLossRateMonitor::Update, less than threshold, lossRate = "
                              << lossRate << ", m_lossRateThreshold = " << m_lossRateThreshold);
        if (m_score < 0) {
            m_score = lossRate < m_lossRateThreshold * CLEARLY_CLEAN_SHARE ? 0 : OneUp(m_score);
        } else {
            m_score = OneUp(m_score);
        }
    }

    TREL_LOG(VERBOSE, "CLossRateMonitor::Update, m_latestLossRate=" << m_latestLossRate << ", lossRate=" << lossRate
                                                                    << ", m_score=" << m_score);
    m_latestLossRate = lossRate;
}

bool CLossRateMonitor::IsCleanRun() const
{
    return m_score > 0 && m_score >= m_alleviateCount && m_latestLossRate <= m_lossRateThreshold;
}

bool CLossRateMonitor::IsLossyRun() const
{
    return m_score < 0 && LossyRunLength() >= m_congestCount;
}

bool CLossRateMonitor::IsLossRising() const
{
    return m_score < 0 && LossyRunLength() >= m_congestCount / 2;
}

}  // namespace DALKVURO::trel
