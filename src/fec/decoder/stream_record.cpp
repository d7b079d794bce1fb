/*
 * Sorts arrivals and handed-back packets into the interval's figures before and after repair.
 * OnArrival passes on what is not next in order; that call counts it, sets it aside as a stray or
 * restarts the record. CountArrival and OnHandedBackElsewhere correct m_throughAdjust, from which
 * the figures after repair follow. UpdateInOrderNext runs after changes that decide whether the
 * inline path may serve the next number.
 */
#include "fec/decoder/stream_record.h"

#include <algorithm>

namespace DALKVURO {

void CStreamRecord::OnArrivalOutOfOrder(uint16_t seq)
{
    if (!m_started) {
        m_started = true;
        m_highest = seq;
        // Taken before the increment, so the first packet counts as one received of one expected.
        m_receivedAtStart = m_received;
        m_startBefore = m_highest - 1U;
        m_startAfter = m_startBefore;
        ++m_received;
        m_numbers.MarkHeld(seq);
        UpdateInOrderNext();
        return;
    }
    const int32_t ahead = ForwardDistance16(seq, Highest());
    if (ahead > MAX_DROPOUT || ahead < -MAX_MISORDER) {
        if (seq == m_strayNext) {
            Restart(seq);
        } else {
            m_strayNext = static_cast<uint16_t>(seq + 1U);
            // Sends the next number in order through this function too, so that it cancels the
            // stray. With highest 100, 5000 is a stray and 5001 then restarts, but not once 101
            // has come between.
            m_inOrderNext = NONE;
        }
        return;
    }
    m_strayNext = NONE;
    CountArrival(seq, Extended(seq));
    UpdateInOrderNext();
}

void CStreamRecord::CountArrival(uint16_t seq, uint32_t number)
{
    if (IsNewer32(number, m_highest)) {
        // Read before m_highest moves, so the top never falls: with 10 arrived and 13 handed back,
        // arrival 12 leaves m_throughAhead at 1.
        const uint32_t throughTop = HighestThrough();
        m_highest = number;
        m_throughAhead = IsNewer32(throughTop, number) ? throughTop - number : 0;
    }
    ++m_received;
    if (!ComesThrough(seq, number)) {
        // Takes back the arrival counted in m_received, for a duplicate or a number at or below
        // m_startAfter.
        --m_throughAdjust;
    }
}

void CStreamRecord::Restart(uint16_t seq)
{
    m_strayNext = NONE;
    // The new run's numbers go on forwards from the old ones': only differences count.
    const uint32_t number = m_highest + static_cast<uint16_t>(seq - Highest());
    // The stray was not counted when it came, so the range starts at it and both packets are
    // counted here.
    StartRangesAt(number - 1U);
    m_numbers.Clear(Highest());
    CountArrival(static_cast<uint16_t>(seq - 1U), number - 1U);
    CountArrival(seq, number);
    UpdateInOrderNext();
}

void CStreamRecord::StartRangesAt(uint32_t first)
{
    m_carriedExpectedBefore += m_highest - m_startBefore;
    // Capped run by run, so a surplus of duplicates in one cannot hide losses in another.
    m_carriedReceivedBefore += std::min(CountedBefore(), m_highest - m_startBefore);
    m_carriedExpectedAfter += HighestThrough() - m_startAfter;
    m_carriedThroughAfter += std::min(CountedAfter(), HighestThrough() - m_startAfter);
    m_highest = first - 1U;
    m_throughAhead = 0;
    m_startBefore = m_highest;
    m_startAfter = m_highest;
    m_receivedAtStart = m_received;
    m_throughAdjust = 0;
}

void CStreamRecord::OnHandedBackElsewhere(uint16_t seq)
{
    // Beyond the dropout it is no packet of this run; a thousand numbers behind, the
    // window has forgotten its place.
    const int32_t ahead = m_started ? ForwardDistance16(seq, Highest()) : 0;
    if (!m_started || ahead > MAX_DROPOUT || ahead <= -static_cast<int32_t>(CNumberWindow::NUMBERS)) {
        return;
    }
    const uint32_t number = Extended(seq);
    if (!ComesThrough(seq, number)) {
        return;
    }
    ++m_throughAdjust;
    if (IsNewer32(number, HighestThrough())) {
        // Beyond the highest that arrived: the next arrival takes the longer way.
        m_throughAhead = number - m_highest;
        UpdateInOrderNext();
    }
}

void CStreamRecord::ForgetNumbers()
{
    if (m_started) {
        m_numbers.Clear(static_cast<uint16_t>(HighestThrough()));
    }
}

void CStreamRecord::MarkDone(uint16_t seq)
{
    if (m_started && ForwardDistance16(seq, static_cast<uint16_t>(HighestThrough())) <= 0) {
        m_numbers.MarkDone(seq);
    }
}

void CStreamRecord::UpdateInOrderNext()
{
    const auto next = static_cast<uint16_t>(m_highest + 1U);
    const bool inOrder = m_started && m_strayNext == NONE && m_throughAhead == 0 && m_numbers.Next() == next;
    m_inOrderNext = inOrder ? next : NONE;
}

uint32_t CStreamRecord::ExpectedBefore() const
{
    return m_carriedExpectedBefore + (m_highest - m_startBefore);
}

uint32_t CStreamRecord::ReceivedBefore() const
{
    return m_carriedReceivedBefore + std::min(CountedBefore(), m_highest - m_startBefore);
}

uint32_t CStreamRecord::ExpectedAfter() const
{
    return m_carriedExpectedAfter + (HighestThrough() - m_startAfter);
}

uint32_t CStreamRecord::ThroughAfter() const
{
    return m_carriedThroughAfter + std::min(CountedAfter(), HighestThrough() - m_startAfter);
}

void CStreamRecord::ResetInterval()
{
    m_startBefore = m_highest;
    // May lie above m_highest; packets up to it that arrive later then add nothing to the figures
    // after repair.
    m_startAfter = HighestThrough();
    m_receivedAtStart = m_received;
    m_throughAdjust = 0;
    m_carriedExpectedBefore = 0;
    m_carriedReceivedBefore = 0;
    m_carriedExpectedAfter = 0;
    m_carriedThroughAfter = 0;
}

}  // namespace DALKVURO
