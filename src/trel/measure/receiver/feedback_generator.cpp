/*
 * Turns arriving packets into a decision on when feedback is due, and into the figures that
 * feedback carries. Each packet updates its source's item, then the rate meter and early checker
 * that all sources share; feedback falls due when the interval has passed or the checker fires.
 * The caller is expected to fetch the figures after FEEDBACK_DUE, because that answer has already
 * restarted the interval and the early observation. Fetching them clears the delay averages but
 * does not touch the interval.
 */
#include "trel/measure/receiver/feedback_generator.h"

#include <cstring>
#include <memory>
#include <new>

#include "trel/trel_log.h"

namespace DALKVURO::trel {
namespace {

constexpr float RATE_METER_ALPHA = 0.0f;           // no smoothing
constexpr float RATE_METER_WINDOW_SECONDS = 1.0f;  // ten buckets of 100 ms
constexpr int32_t EARLY_FEEDBACK_MIN_SPAN_MS = 50;
constexpr uint32_t LOSS_SPAN_MS = 1000;
constexpr uint32_t UNITS_PER_MS = 10;  // feedback delays are in 0.1 ms
constexpr uint32_t BITS_PER_BYTE = 8;

}  // namespace

CFeedbackGenerator::CFeedbackGenerator(uint32_t maxItems, void* itemMemory)
    : m_rateMeter(RATE_METER_ALPHA, RATE_METER_WINDOW_SECONDS), m_earlyChecker(EARLY_FEEDBACK_MIN_SPAN_MS)
{
    // With 0 the member keeps its default of 8, and the code below sizes everything by m_maxItems,
    // not by the argument.
    if (maxItems != 0) {
        m_maxItems = maxItems;
    }
    CFeedbackItem* first = nullptr;
    if (itemMemory != nullptr) {
        const uint64_t count = m_maxItems;
        std::memcpy(itemMemory, &count, sizeof count);
        unsigned char* place = static_cast<unsigned char*>(itemMemory) + ITEM_COUNT_BYTES;
        // Items are built in place right behind the 8-byte count, so itemMemory + 8 must be
        // suitably aligned for CFeedbackItem.
        first = ::new (place) CFeedbackItem();
        for (uint32_t index = 1; index < m_maxItems; ++index) {
            ::new (place + index * sizeof(CFeedbackItem)) CFeedbackItem();
        }
        m_itemsInCallerMemory = true;
    } else {
        m_ownedItems = std::make_unique<CFeedbackItem[]>(m_maxItems);
        first = m_ownedItems.get();
    }
    m_feedbackItems = std::span<CFeedbackItem>(first, m_maxItems);
}

CFeedbackGenerator::~CFeedbackGenerator()
{
    // Items placed in caller memory need their destructors run by hand, and the memory itself is
    // not released. Owned items are destroyed by m_ownedItems.
    if (m_itemsInCallerMemory) {
        std::destroy(m_feedbackItems.begin(), m_feedbackItems.end());
    }
}

int32_t CFeedbackGenerator::OnDataReceived(uint32_t nowTick, uint32_t sourceId, uint16_t sequence, uint32_t length,
                                           uint32_t txTimestamp, uint32_t rxTimestamp)
{
    TREL_LOG(VERBOSE, "CFeedbackGenerator::OnDataReceived, sourceId="
                          << sourceId << ", sequence=" << sequence << ", length=" << length << ", nowTick=" << nowTick
                          << ", txTimestamp=" << txTimestamp / UNITS_PER_MS
                          << ", rxTimestamp=" << rxTimestamp / UNITS_PER_MS);
    // The sweep comes before the lookup, so a slot freed now can serve this very packet, and a
    // source returning after a long silence starts with empty history. A freshly claimed item has
    // no activity stamp and would count as expired, but Notify below sets one before the next
    // sweep.
    if (m_lastSweep.HasElapsed(nowTick, SWEEP_INTERVAL_MS)) {
        m_lastSweep.Set(nowTick);
        ExpireIdleItems(nowTick);
    }
    uint32_t index = FindFeedbackItem(sourceId);
    if (index == NO_INDEX) {
        index = CreateFeedbackItem(sourceId);
        if (index == NO_INDEX) {
            TREL_LOG(ERROR, "CFeedbackGenerator::OnDataReceived, m_feedbackItems is full!");
            // A packet turned away here enters neither the receive rate nor the early check.
            return TABLE_FULL;
        }
    }
    CFeedbackItem& item = m_feedbackItems[index];
    item.Notify(nowTick, sequence, txTimestamp, rxTimestamp);
    m_rateMeter.measure(length, nowTick);

    const uint32_t qdelay = item.QDelay().GetQDelay();
    const uint32_t rate = m_rateMeter.rate(nowTick);
    m_earlyChecker.Update(static_cast<int32_t>(qdelay), static_cast<int32_t>(rate), static_cast<int32_t>(length),
                          static_cast<int32_t>(nowTick));

    // The early check is asked only while the interval is still running. Either reason restarts
    // both.
    if (CheckFeedbackInterval(nowTick) || CheckEarlyFeedback()) {
        OnFeedbackSent(nowTick);
        return FEEDBACK_DUE;
    }
    return NO_FEEDBACK;
}

int32_t CFeedbackGenerator::GetNetworkMetricFeedback(uint32_t nowTick, NetworkMetricFeedback* out)
{
    out->receiveRate = m_rateMeter.rate(nowTick);
    uint32_t qdelayMax = 0;
    float lossSum = 0.0f;
    float receivedSum = 0.0f;
    for (CFeedbackItem& item : m_feedbackItems) {
        if (item.IsFree()) {
            continue;
        }
        const uint32_t qdelay = item.QDelay().GetQDelay();
        // The worst source decides the reported delay: 5 ms and 12 ms give 12, sent as 120 units
        // of 0.1 ms.
        if (qdelay > qdelayMax) {
            qdelayMax = qdelay;
        }
        // Each feedback reports the delays since the previous one.
        item.QDelay().ClearAverage();
        float loss = 0.0f;
        float received = 0.0f;
        // The loss of each source ends at 0 or above, so surplus duplicates of one source cannot
        // hide the loss of another.
        item.LossRatio().GetAvgLossStat(nowTick, &loss, &received, LOSS_SPAN_MS);
        receivedSum += received;
        lossSum += loss;
    }
    // Counts are pooled, so busy sources weigh more: 2 lost and 98 received plus 8 lost and 92
    // received give 10 / 200 = 0.05. With nothing counted, out->lossRatio keeps the value the
    // caller put there.
    if (receivedSum + lossSum > 0.0f) {
        out->lossRatio = lossSum / (receivedSum + lossSum);
    }
    out->qdelay = qdelayMax * UNITS_PER_MS;
    TREL_LOG(VERBOSE, "CFeedbackGenerator::GetNetworkMetricFeedback, lossRatio = "
                          << out->lossRatio << ", qdelay = " << out->qdelay
                          << ", recvRate = " << static_cast<uint32_t>(out->receiveRate * BITS_PER_BYTE));
    return 0;
}

void CFeedbackGenerator::SetTag(const std::string& tag)
{
    m_tag = tag;
    // Free items are tagged too, since claiming one later does not set a tag.
    for (CFeedbackItem& item : m_feedbackItems) {
        item.SetTag(tag);
    }
    m_rateMeter.SetTag(tag);
}

bool CFeedbackGenerator::CheckEarlyFeedback()
{
    return m_earlyChecker.Check();
}

bool CFeedbackGenerator::CheckFeedbackInterval(uint32_t nowTick)
{
    return m_lastFeedback.HasElapsed(nowTick, FEEDBACK_INTERVAL_MS);
}

uint32_t CFeedbackGenerator::CreateFeedbackItem(uint32_t sourceId)
{
    // Does not look for an existing item of the source; OnDataReceived calls FindFeedbackItem
    // first, which keeps one item per source.
    for (uint32_t index = 0; index < m_maxItems; ++index) {
        if (m_feedbackItems[index].IsFree()) {
            m_feedbackItems[index].Claim(sourceId);
            TREL_LOG(INFO, "CFeedbackGenerator::CreateFeedbackItem, sourceId=" << sourceId << ", index="
                                                                               << static_cast<int32_t>(index));
            return index;
        }
    }
    return NO_INDEX;
}

uint32_t CFeedbackGenerator::FindFeedbackItem(uint32_t sourceId) const
{
    for (uint32_t index = 0; index < m_maxItems; ++index) {
        const CFeedbackItem& item = m_feedbackItems[index];
        // The free test is needed because a free item holds 0xFFFFFFFF, which is also a valid
        // source id.
        if (!item.IsFree() && item.SourceId() == sourceId) {
            return index;
        }
    }
    return NO_INDEX;
}

void CFeedbackGenerator::ExpireIdleItems(uint32_t nowTick)
{
    // Runs only when a packet arrives, and at most once in 5000 ms, so a silent source can keep
    // its slot for about twice the idle timeout or longer.
    for (CFeedbackItem& item : m_feedbackItems) {
        if (!item.IsFree() && item.IsExpired(nowTick)) {
            item.Reset();
        }
    }
}

void CFeedbackGenerator::OnFeedbackSent(uint32_t nowTick)
{
    m_earlyChecker.Reset();
    m_lastFeedback.Set(nowTick);
}

}  // namespace DALKVURO::trel
