/*
 * Feeds each packet of one source to its delay estimator and loss window, and stamps the activity
 * that expiry is judged by.
 */
#include "trel/measure/receiver/feedback_item.h"

namespace DALKVURO::trel {

void CFeedbackItem::Claim(uint32_t sourceId)
{
    m_sourceId = sourceId;
    m_free = false;
}

void CFeedbackItem::Notify(uint32_t nowTick, uint16_t sequence, uint32_t txTimestamp, uint32_t rxTimestamp)
{
    m_lastActive.Set(nowTick);
    // Send and receive timestamps each have their own unwrapper, as they come from separate
    // clocks.
    m_qdelay.Notify(nowTick, m_txClock.ToMilliseconds(txTimestamp), m_rxClock.ToMilliseconds(rxTimestamp), false);
    m_lossRatio.Notify(nowTick, sequence);
}

void CFeedbackItem::Reset()
{
    m_lossRatio.Clear();
    m_qdelay.Reset();
    m_lastActive.Reset();
    m_sourceId = NO_SOURCE;
    m_free = true;
    // Without this the next source's timestamps would be unwrapped against the old source's.
    m_txClock.Reset();
    m_rxClock.Reset();
}

bool CFeedbackItem::IsExpired(uint32_t nowTick) const
{
    return m_lastActive.HasElapsed(nowTick, IDLE_SOURCE_TIMEOUT_MS);
}

void CFeedbackItem::SetTag(const std::string& tag)
{
    m_tag = tag;
    m_lossRatio.SetTag(tag);
    m_qdelay.SetTag(tag);
}

}  // namespace DALKVURO::trel
