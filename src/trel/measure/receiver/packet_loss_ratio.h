// Packet loss of one RTP source over the last second, as the receiver sees it.
//
// Arrivals go into a ring of ten records of about 100 ms each. A record expects
// the sequence numbers above the highest one seen before it began, up to the
// highest one seen in it, and counts what actually arrived (duplicates and late
// packets too, so a record's loss may be negative). Asked for the last second,
// the window adds up the records that began within it, the older ones weighing
// less. Ticks are the caller's milliseconds; a tick that goes backwards, or one
// more than a second after the last, starts the window afresh.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace DALKVURO::trel {

struct LossRecord {
    uint16_t min_seq = 0;  // highest number seen before the record began
    uint16_t max_seq = 0;  // highest number seen so far in the record
    int32_t loss = 0;      // expected minus received, set when closed or queried
    uint32_t recvd = 0;    // packets counted, duplicates and late ones included
    uint32_t ts = 0;       // tick at which the record began
    bool valid = false;
};

class CQosNetworkPacketLossRatio {
public:
    static constexpr uint32_t RECORD_COUNT = 10;

    CQosNetworkPacketLossRatio() = default;
    virtual ~CQosNetworkPacketLossRatio() = default;
    CQosNetworkPacketLossRatio(const CQosNetworkPacketLossRatio&) = default;
    CQosNetworkPacketLossRatio& operator=(const CQosNetworkPacketLossRatio&) = default;

    // Records one arrival.
    void Notify(uint32_t nowTick, uint16_t sequence);
    // Sets the loss of one record from what it expected and received.
    void CalculateLoss(uint32_t index);
    // Adds the weighted loss and receive counts of the records that began within
    // spanMs before nowTick to *loss and *received; the loss sum ends no lower than 0.
    void GetAvgLossStat(uint32_t nowTick, float* loss, float* received, uint32_t spanMs);
    // Loss ratio from 0 to 1 over the span; 0 when nothing was counted.
    float GetLossRate(uint32_t nowTick, uint32_t spanMs);
    // Counts one arrival in one record, without moving the window.
    void UpdateRecord(uint32_t index, uint16_t sequence);
    // Back to empty, as after construction; the tag is kept.
    void Clear();

    void SetTag(const std::string& tag) { m_tag = tag; }
    const LossRecord& Record(uint32_t index) const { return m_records[index]; }
    uint32_t CurrentPosition() const { return m_currPos; }
    bool IsEmpty() const { return !m_initialized; }

private:
    void StartFirstRecord(uint32_t nowTick, uint16_t sequence);
    void OpenNextRecord(uint32_t nowTick);

    std::array<LossRecord, RECORD_COUNT> m_records{};
    uint32_t m_currPos = 0;
    uint32_t m_nowTick = 0;  // the last tick seen by Notify or GetAvgLossStat
    bool m_initialized = false;
    std::string m_tag;
    bool m_distanceWeighting = true;  // older records weigh less
};

}  // namespace DALKVURO::trel
