// When the host should send padding to try the path at a higher rate.
//
// Without a probe the evaluator stops raising the bandwidth once it is above
// the encoder's input rate. A probe starts after an increase decision once the
// bandwidth has stood still, stops at the maximum or when the network pushes
// back (backing off the next start), and while it runs spaces the increases.
// After the first decrease, increase decisions are held as probe cycles before
// one goes through.
#pragma once

#include <cstdint>
#include <string>

#include "frame/tick_stamp.h"

namespace DALKVURO::trel {

class CPaddingProbeTrigger {
public:
    static constexpr uint32_t DEFAULT_INITIAL_BANDWIDTH = 184320;  // bytes per second
    static constexpr uint32_t FIRST_PROBE_INTERVAL_MS = 10000;

    explicit CPaddingProbeTrigger(uint32_t initialBandwidth);

    // After an increase decision: stops a probe that reached the maximum, starts
    // one when allowed and due, and follows the bandwidth given.
    void AdjustPacingWhenUp(uint32_t now, uint32_t state, bool allowed, uint32_t bandwidth);
    // Whether an increase with ratio g may be made now; while probing, large
    // steps above a low congestion level wait 500 or 700 ms between them.
    bool IsTimeToAdjust(uint32_t now, bool isUdp, float g, uint32_t congestLevel);
    // Stops a running probe and doubles the wait before the next one.
    void ResetPacingParams(uint32_t now);

    // The evaluator's probe bookkeeping on a merged decision, before the move.
    // Returns the decision to go on with: an increase may become a held probe
    // cycle, and a mild decrease soon after a probe met congestion a hold.
    uint32_t FilterDecision(uint32_t now, uint32_t state, float lossRate);
    // A decision carrying congestion (after the move): stops the probe and
    // restarts the count of held increases.
    void OnCongestion(uint32_t now);
    // A decrease was decided: from now on increases are held as probe cycles.
    void OnDecrease();

    bool IsProbing() const { return m_probing; }
    bool NeedPacing() const { return m_needPacing; }
    void SetNeedPacing(bool needPacing) { m_needPacing = needPacing; }
    void SetTag(const std::string& tag) { m_tag = tag; }

private:
    uint32_t HoldMildDecrease(uint32_t now, uint32_t state, float lossRate);

    CTickStamp m_probeTimer;        // when the last probe was stopped
    CTickStamp m_bwStableTimer;     // when the bandwidth last changed
    CTickStamp m_probeAdjustTimer;  // the last increase allowed
    bool m_probing = false;
    uint32_t m_dwLastBandwidth;  // bytes per second
    uint32_t m_probeMode = 0;    // why the last probe ended: BANDWIDTH_REACH_MAX or BANDWIDTH_DOWN
    uint32_t m_dwProbeInterval = FIRST_PROBE_INTERVAL_MS;
    bool m_needPacing = false;
    std::string m_tag;
    bool m_probeBeforeUp = false;    // a decrease has been decided; never cleared
    uint32_t m_probeUpLimit = 1;     // increase decisions held in a row
    uint32_t m_probeUpCount = 0;     // held so far
    uint32_t m_probeGraceCount = 0;  // decisions since a probe met congestion, 0 when not counting
};

}  // namespace DALKVURO::trel
