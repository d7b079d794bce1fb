// The receiver's feedback generator: per-source items, one receive-rate meter
// and one early-feedback checker for all sources, and the feedback interval.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "frame/tick_stamp.h"
#include "trel/measure/receiver/early_feedback_checker.h"
#include "trel/measure/receiver/feedback_item.h"
#include "trel/measure/receiver/rate_meter.h"
#include "vuro/trel/feedback_generator.hpp"

namespace DALKVURO::trel {

class CFeedbackGenerator final : public IQoSFeedbackGenerator {
public:
    // The answers of OnDataReceived.
    static constexpr int32_t NO_FEEDBACK = 0;
    static constexpr int32_t FEEDBACK_DUE = 1;
    static constexpr int32_t TABLE_FULL = 2;

    static constexpr uint32_t DEFAULT_MAX_ITEMS = 8;
    static constexpr uint32_t NO_INDEX = 0xFFFFFFFFU;
    static constexpr uint32_t FEEDBACK_INTERVAL_MS = 250;
    static constexpr uint32_t SWEEP_INTERVAL_MS = 5000;
    // Item memory of the caller starts with the item count as a 64-bit number.
    static constexpr size_t ITEM_COUNT_BYTES = 8;

    // maxItems 0 means DEFAULT_MAX_ITEMS. itemMemory, when given, holds
    // ITEM_COUNT_BYTES plus that many items and stays the caller's.
    CFeedbackGenerator(uint32_t maxItems, void* itemMemory);
    ~CFeedbackGenerator() override;
    CFeedbackGenerator(const CFeedbackGenerator&) = delete;
    CFeedbackGenerator& operator=(const CFeedbackGenerator&) = delete;

    int32_t OnDataReceived(uint32_t nowTick, uint32_t sourceId, uint16_t sequence, uint32_t length,
                           uint32_t txTimestamp, uint32_t rxTimestamp) override;
    int32_t GetNetworkMetricFeedback(uint32_t nowTick, NetworkMetricFeedback* out) override;
    void SetTag(const std::string& tag) override;

    virtual bool CheckEarlyFeedback();
    // FEEDBACK_INTERVAL_MS or more since the last feedback, or none yet.
    virtual bool CheckFeedbackInterval(uint32_t nowTick);

    // Claims the first free item for a source: its index, NO_INDEX when none is free.
    uint32_t CreateFeedbackItem(uint32_t sourceId);
    // The index of the source's item, NO_INDEX when it has none.
    uint32_t FindFeedbackItem(uint32_t sourceId) const;
    // Frees the items of sources silent for the idle timeout.
    void ExpireIdleItems(uint32_t nowTick);
    // What an answer 1 does: a new observation for the early check and a new interval.
    void OnFeedbackSent(uint32_t nowTick);

    uint32_t MaxItems() const { return m_maxItems; }
    const CFeedbackItem& Item(uint32_t index) const { return m_feedbackItems[index]; }

private:
    CRateMeter m_rateMeter;
    CEarlyFeedbackChecker m_earlyChecker;
    std::span<CFeedbackItem> m_feedbackItems;
    std::unique_ptr<CFeedbackItem[]> m_ownedItems;  // when the caller gave no item memory
    uint32_t m_maxItems = DEFAULT_MAX_ITEMS;
    bool m_itemsInCallerMemory = false;
    std::string m_tag;
    CTickStamp m_lastFeedback;  // the last answer 1
    CTickStamp m_lastSweep;
};

}  // namespace DALKVURO::trel
