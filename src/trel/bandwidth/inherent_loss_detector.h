// Finds a lossy link: a path that loses packets whatever the sending rate.
//
// A loss-triggered decrease starts a detection period, and every further one
// adds a snapshot of the bandwidth, the congestion level and the loss. If the
// loss falls below half its level at those decreases, the decreases helped. If
// the period runs out first, the link is lossy: the evaluator rolls back to the
// oldest snapshot and stops lowering the bandwidth for loss until the loss has
// nearly gone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/tick_stamp.h"

namespace DALKVURO::trel {

enum class DETECTION_STATE : uint32_t {
    IDLE = 0,        // not detecting
    DETECTING = 1,   // a loss-triggered decrease started a period
    FINISHED = 2,    // the period ended; the evaluator has not consumed the result yet
    LOSSY_LINK = 3,  // rolled back; loss-triggered decreases are held
};

struct BandwidthSnapshot {
    uint32_t m_dwBandwidth;  // bytes per second at the decrease
    uint32_t m_dwCongLevel;  // congestion level at the decrease, bytes per second
    float m_fLoss;           // loss ratio given with the decrease
};

class InherentLossDetector {
public:
    static constexpr uint32_t DEFAULT_DETECT_DURATION_S = 60;
    static constexpr uint32_t DEFAULT_MAX_SNAPSHOTS = 12;

    InherentLossDetector();

    // One adjustment's look at the merged smoothed loss ratio.
    void Update(uint32_t now, float loss, bool fromDecrease, bool lossTriggered);
    // Whether the decreases of the period lowered the loss: with the full check,
    // after the whole period against the worst loss seen; otherwise after a
    // quarter of it against the loss at the first decrease.
    bool HasEffect(uint32_t now, float loss, bool fullCheck) const;
    void TakeSnapshot(uint32_t bandwidth, uint32_t congestLevel, float loss);
    // The oldest snapshot's values; 0 (and a warning) when there is none.
    uint32_t RestoreBandwidth() const;
    uint32_t RestoreCongLevel() const;
    // The period lasts longer at low bandwidths, where feedback is sparser.
    void UpdateDetectionWindow(uint32_t state, uint32_t bandwidth);
    bool CanTakeSnapshot() const { return m_historyList.size() < m_dwMaxSnapshots; }
    bool IsLossyLink() const { return m_state > DETECTION_STATE::FINISHED; }
    bool IsLossHalvedFromPeak(float loss) const;

    DETECTION_STATE State() const { return m_state; }
    // Meaningful in FINISHED: the period ended without the loss falling.
    bool FoundLossyLink() const { return m_detectResult != 0; }
    bool HasSnapshots() const { return !m_historyList.empty(); }
    // The evaluator has acted on a finished period: the history goes, and the
    // detector holds on a lossy link or goes back to idle.
    void ConcludeDetection();
    // Rising delay shows the loss is congestion after all.
    void ClearLossyLink();

    uint32_t MaxSnapshots() const { return m_dwMaxSnapshots; }
    void SetMaxSnapshots(uint32_t limit) { m_dwMaxSnapshots = limit; }
    uint32_t DetectDurationSeconds() const { return m_dwDetectDuration; }
    void SetTag(const std::string& tag) { m_tag = tag; }

private:
    float LargestLoss() const;

    std::vector<BandwidthSnapshot> m_historyList;  // oldest first
    uint32_t m_dwDetectDuration = DEFAULT_DETECT_DURATION_S;
    CTickStamp m_detectTimer;
    DETECTION_STATE m_state = DETECTION_STATE::IDLE;
    uint32_t m_detectResult = 0;  // 0 the loss fell, 1 lossy link
    std::string m_tag;
    uint32_t m_dwMaxSnapshots = DEFAULT_MAX_SNAPSHOTS;
};

}  // namespace DALKVURO::trel
