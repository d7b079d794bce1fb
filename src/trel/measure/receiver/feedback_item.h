// What the feedback generator keeps for one RTP source: its loss window, its
// queuing-delay estimator and when it was last heard from.
#pragma once

#include <cstdint>
#include <string>

#include "frame/tick_stamp.h"
#include "trel/measure/receiver/packet_loss_ratio.h"
#include "trel/measure/receiver/queuing_delay.h"
#include "trel/measure/receiver/timestamp_unwrapper.h"

namespace DALKVURO::trel {

class CFeedbackItem {
public:
    // An item whose source has sent nothing for this long is freed by the next sweep.
    static constexpr uint32_t IDLE_SOURCE_TIMEOUT_MS = 5000;
    static constexpr uint32_t NO_SOURCE = 0xFFFFFFFFU;

    CFeedbackItem() = default;
    virtual ~CFeedbackItem() = default;
    CFeedbackItem(const CFeedbackItem&) = delete;
    CFeedbackItem& operator=(const CFeedbackItem&) = delete;

    bool IsFree() const { return m_free; }
    uint32_t SourceId() const { return m_sourceId; }
    // Takes a free item for a source; every source id is valid, 0xFFFFFFFF included.
    void Claim(uint32_t sourceId);
    // One packet of the source: the tick, its sequence number and its send and
    // receive timestamps in 0.1 ms.
    void Notify(uint32_t nowTick, uint16_t sequence, uint32_t txTimestamp, uint32_t rxTimestamp);
    // Back to free, with empty loss and delay history; the tags are kept.
    void Reset();
    // The source's last packet lies IDLE_SOURCE_TIMEOUT_MS or more in the past (or there was none).
    bool IsExpired(uint32_t nowTick) const;

    void SetTag(const std::string& tag);

    CQosNetworkPacketLossRatio& LossRatio() { return m_lossRatio; }
    CNetworkQDelay& QDelay() { return m_qdelay; }
    const CNetworkQDelay& QDelay() const { return m_qdelay; }

private:
    CQosNetworkPacketLossRatio m_lossRatio;
    CNetworkQDelay m_qdelay;
    uint32_t m_sourceId = NO_SOURCE;
    // Kept apart from the id, so that no id has to stand for "free".
    bool m_free = true;
    std::string m_tag;
    CTickStamp m_lastActive;
    CTimestampUnwrapper m_txClock;
    CTimestampUnwrapper m_rxClock;
};

}  // namespace DALKVURO::trel
