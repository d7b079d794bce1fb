// The loss ratios that reach a monitor, one per feedback, turned into a smoothed
// ratio and a signed run score: positive, the number of clean feedbacks in a row;
// negative, how far a lossy run has gone, which clean feedbacks near the
// threshold wear down by one and a clearly clean one ends at once.
#pragma once

#include <cstdint>
#include <string>

namespace DALKVURO::trel {

class CLossRateMonitor {
public:
    static constexpr float DEFAULT_LOSS_RATE_THRESHOLD = 0.1F;
    static constexpr float SMOOTH_ALPHA = 0.2F;
    static constexpr int32_t DEFAULT_ALLEVIATE_COUNT = 5;
    static constexpr int32_t DEFAULT_CONGEST_COUNT = 12;

    CLossRateMonitor() = default;
    virtual ~CLossRateMonitor() = default;

    // One loss ratio. A ratio above the threshold is lossy; the threshold itself is clean.
    void Update(float lossRate);

    // At least the alleviate count of clean feedbacks in a row, the latest at or below the threshold.
    bool IsCleanRun() const;
    // At least the congest count of lossy feedbacks in a run.
    bool IsLossyRun() const;
    // A lossy run half as long as the one that declares congestion.
    bool IsLossRising() const;
    // Starts a new run; the smoothed ratio carries on.
    void ClearScore() { m_score = 0; }

    float FilteredLossRate() const { return m_filteredLossRate; }
    float LatestLossRate() const { return m_latestLossRate; }
    float LossRateThreshold() const { return m_lossRateThreshold; }
    int32_t Score() const { return m_score; }
    int32_t AlleviateCount() const { return m_alleviateCount; }
    int32_t CongestCount() const { return m_congestCount; }

    void SetLossRateThreshold(float threshold) { m_lossRateThreshold = threshold; }
    void SetAlleviateCount(int32_t count) { m_alleviateCount = count; }
    void SetCongestCount(int32_t count) { m_congestCount = count; }
    void SetTag(const std::string& tag) { m_tag = tag; }

private:
    // How long the current lossy run is; 0 outside one.
    int64_t LossyRunLength() const { return m_score < 0 ? -static_cast<int64_t>(m_score) : 0; }

    float m_lossRateThreshold = DEFAULT_LOSS_RATE_THRESHOLD;
    float m_latestLossRate = 0.0F;
    float m_filteredLossRate = 0.0F;
    bool m_initialised = false;
    float m_alpha = SMOOTH_ALPHA;
    int32_t m_score = 0;
    std::string m_tag;
    int32_t m_alleviateCount = DEFAULT_ALLEVIATE_COUNT;
    int32_t m_congestCount = DEFAULT_CONGEST_COUNT;
};

}  // namespace DALKVURO::trel
