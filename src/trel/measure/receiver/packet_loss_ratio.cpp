/*
 * Estimates a source's packet loss from sequence numbers alone, by comparing how far the highest
 * number advanced with how many packets came in. Notify keeps the newest record of the ring up to
 * date, closing it and opening the next as time passes; a query walks back from that record and
 * adds up weighted counts. Both share m_nowTick, so a query also moves the point from which the
 * next arrival's tick is measured.
 */
#include "trel/measure/receiver/packet_loss_ratio.h"

#include <algorithm>

#include "frame/wrap.h"
#include "trel/trel_log.h"

namespace DALKVURO::trel {
namespace {

constexpr uint32_t RECORD_SPAN_MS = 100;     // a record closes at the first packet later than this
constexpr uint32_t MAX_TICK_STEP_MS = 1000;  // a longer silence, or any step back, restarts
constexpr uint32_t HALF_WAY = 0x80000000U;

// Forward distance between two ticks. Half way round is as far back as forward,
// and counts as no distance at all.
uint32_t TickDistance(uint32_t from, uint32_t to)
{
    // Unsigned subtraction carries over the wrap: from 0xFFFFFFF6 to 10 is 20. One step back gives
    // 0xFFFFFFFF, which Notify sees as a skip.
    const uint32_t d = to - from;
    return d == HALF_WAY ? 0 : d;
}

bool IsBefore(uint32_t tick, uint32_t cutoff)
{
    return IsNewer32(cutoff, tick);
}

uint32_t Previous(uint32_t index)
{
    return index == 0 ? CQosNetworkPacketLossRatio::RECORD_COUNT - 1 : index - 1;
}

}  // namespace

void CQosNetworkPacketLossRatio::Notify(uint32_t nowTick, uint16_t sequence)
{
    if (m_initialized) {
        if (TickDistance(m_nowTick, nowTick) > MAX_TICK_STEP_MS) {
            TREL_LOG(WARNING, "CQosNetworkPacketLossRatio::Notify, time rollback or skip, record_ts = "
                                  << m_records[m_currPos].ts << ", ts = " << nowTick);
            // Clear also drops m_initialized, so the block below starts a new window with this
            // same packet.
            Clear();
        } else if (nowTick - m_records[m_currPos].ts > RECORD_SPAN_MS) {
            OpenNextRecord(nowTick);
        }
    }
    if (!m_initialized) {
        StartFirstRecord(nowTick, sequence);
    }
    UpdateRecord(m_currPos, sequence);
    m_nowTick = nowTick;
    const LossRecord& record = m_records[m_currPos];
    TREL_LOG(VERBOSE, "CQosNetworkPacketLossRatio::Notify, m_currPos = "
                          << m_currPos << ", record_ts = " << record.ts << ", record_max_seq = " << record.max_seq
                          << ", record_min_seq = " << record.min_seq << ", ts = " << nowTick
                          << ", cur_seq = " << sequence);
}

void CQosNetworkPacketLossRatio::StartFirstRecord(uint32_t nowTick, uint16_t sequence)
{
    // The first packet is expected: the record begins just below it.
    const auto before = static_cast<uint16_t>(sequence - 1);
    // A first packet 100 gives 99 and 99; UpdateRecord then raises the maximum to 100, so one is
    // expected, one received and none lost. For sequence 0 the cast gives 65535.
    m_records[m_currPos] = LossRecord{before, before, 0, 0, nowTick, true};
    m_initialized = true;
}

void CQosNetworkPacketLossRatio::OpenNextRecord(uint32_t nowTick)
{
    // The loss must be settled before m_currPos moves on. The new record starts from the old
    // maximum, so a gap across the border counts in the new one: after 110, a first packet 113
    // means 3 expected, 1 received, 2 lost.
    CalculateLoss(m_currPos);
    const uint16_t highest = m_records[m_currPos].max_seq;
    m_currPos = (m_currPos + 1) % RECORD_COUNT;
    m_records[m_currPos] = LossRecord{highest, highest, 0, 0, nowTick, true};
}

void CQosNetworkPacketLossRatio::UpdateRecord(uint32_t index, uint16_t sequence)
{
    LossRecord& record = m_records[index];
    if (IsNewer16(sequence, record.max_seq)) {
        record.max_seq = sequence;
    }
    // A late packet counts without raising the maximum, so it offsets a loss in whichever record
    // is current.
    ++record.recvd;
}

void CQosNetworkPacketLossRatio::CalculateLoss(uint32_t index)
{
    LossRecord& record = m_records[index];
    // The 16-bit cast handles the sequence wrap: from 65534 to 3 is 5 packets.
    const auto expected = static_cast<uint16_t>(record.max_seq - record.min_seq);
    // 4 expected and 6 received wrap in unsigned arithmetic and come back as -2.
    record.loss = static_cast<int32_t>(expected - record.recvd);
    TREL_LOG(VERBOSE, "CQosNetworkPacketLossRatio::CalculateLoss, index = " << index << ", expectedRecvd = " << expected
                                                                            << ", recvd = " << record.recvd
                                                                            << ", loss = " << record.loss);
}

void CQosNetworkPacketLossRatio::GetAvgLossStat(uint32_t nowTick, float* loss, float* received, uint32_t spanMs)
{
    m_nowTick = nowTick;
    const uint32_t cutoff = nowTick - spanMs;
    // The current record is still open, so its loss has to be brought up to date here.
    CalculateLoss(m_currPos);

    // Ages are counted in units of a record's span: records up to half the span
    // old weigh 1, older ones fall off linearly towards the end of the span.
    const uint32_t units = (spanMs + RECORD_SPAN_MS - 1) / RECORD_SPAN_MS + 1;
    // For a span of 1000 ms, units is 11, half 5, offset 5.5 and slope 6.5. A record 450 ms old
    // has dist 6 and weighs 1 - 0.5 / 6.5 = 0.92; one 1000 ms old has dist 11 and weighs 0.15.
    const uint32_t half = units / 2;
    const float offset = static_cast<float>(units) * 0.5f;
    const float slope = 1.0f + static_cast<float>(units) * 0.5f;

    uint32_t index = m_currPos;
    // The test stands at the end because the walk starts at the index where a full round stops. In
    // an empty window the single pass adds only zeros.
    do {
        const LossRecord& record = m_records[index];
        // Going back, records only get older, so the first one before the cutoff ends the walk.
        if (IsBefore(record.ts, cutoff)) {
            break;
        }
        const uint32_t age = TickDistance(record.ts, nowTick);
        float weight = 1.0f;
        if (m_distanceWeighting) {
            const uint32_t dist = (age + RECORD_SPAN_MS - 1) / RECORD_SPAN_MS + 1;
            if (half < dist && dist <= units) {
                weight = 1.0f - (static_cast<float>(dist) - offset) / slope;
            }
        }
        *received += static_cast<float>(record.recvd) * weight;
        *loss += static_cast<float>(record.loss) * weight;
        TREL_LOG(VERBOSE, "CQosNetworkPacketLossRatio::GetAvgLossStat, index = "
                              << index << ", tick = " << record.ts << ", recvd: " << record.recvd << ", loss: "
                              << record.loss << ", weight = " << weight << ", dist = " << static_cast<int32_t>(age));
        // Negative losses stay in the sum until the walk is over, so a surplus in one record can
        // cancel loss in another.
        index = Previous(index);
    } while (index != m_currPos && m_records[index].valid);

    *loss = std::max(*loss, 0.0f);
    if (*loss > 0.0f) {
        TREL_LOG(VERBOSE, "----------->CQosNetworkPacketLossRatio::GetAvgLossStat, lr = "
                              << 100.0f * *loss / (*loss + *received) << "%, totalLoss = " << *loss << ", totalRecvd = "
                              << *received << ", cutOffTick = " << cutoff << ", m_nowTick = " << m_nowTick);
    }
}

float CQosNetworkPacketLossRatio::GetLossRate(uint32_t nowTick, uint32_t spanMs)
{
    // Both must start at 0, as GetAvgLossStat adds to what it finds.
    float loss = 0.0f;
    float received = 0.0f;
    GetAvgLossStat(nowTick, &loss, &received, spanMs);
    const float total = loss + received;
    const float rate = total > 0.0f ? loss / total : 0.0f;
    TREL_LOG(VERBOSE, "CQosNetworkPacketLossRatio::GetLossRate, lr = " << rate << ", totalLoss = " << loss
                                                                       << ", totalRecvd = " << received);
    return rate;
}

void CQosNetworkPacketLossRatio::Clear()
{
    // Also clears the valid flags, which stops later queries from walking into records of the old
    // window.
    m_records = {};
    m_currPos = 0;
    m_nowTick = 0;
    m_initialized = false;
}

}  // namespace DALKVURO::trel
