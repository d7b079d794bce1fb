#include "fec/decoder/stream_record.h"

namespace DALKVURO {

void CStreamRecord::OnArrivalOutOfOrder(uint16_t seq)
{
    if (!m_started) {
        m_started = true;
        m_arrived.StartAt(seq);
        m_through.StartAt(seq);
        m_arrived.top = seq;
        CountArrival(seq, seq);
        return;
    }
    const int32_t ahead = ForwardDistance16(seq, Highest());
    if (ahead > MAX_DROPOUT || ahead < -MAX_MISORDER) {
        if (seq == m_strayNext) {
            Restart(seq);
        } else {
            m_strayNext = static_cast<uint16_t>(seq + 1U);
        }
        return;
    }
    m_strayNext = NO_STRAY;
    const uint32_t number = Extended(seq);
    if (ahead > 0) {
        m_arrived.top = number;
    }
    CountArrival(seq, number);
}

void CStreamRecord::Restart(uint16_t seq)
{
    m_strayNext = NO_STRAY;
    m_numbers.Clear();
    // The new run's numbers go on from the old ones' forwards: only differences count.
    const uint32_t number = m_arrived.top + static_cast<uint16_t>(seq - Highest());
    const auto stray = static_cast<uint16_t>(seq - 1U);
    m_arrived.CarryAndStartAt(number - 1U);
    m_through.CarryAndStartAt(number - 1U);
    m_arrived.top = number - 1U;
    CountArrival(stray, number - 1U);
    m_arrived.top = number;
    CountArrival(seq, number);
}

void CStreamRecord::OnHandedBack(uint16_t seq)
{
    // Beyond the dropout it is no packet of this run; a thousand numbers behind, the
    // window has forgotten its place.
    const int32_t ahead = m_started ? ForwardDistance16(seq, Highest()) : 0;
    if (!m_started || ahead > MAX_DROPOUT || ahead <= -static_cast<int32_t>(CNumberWindow::NUMBERS)) {
        return;
    }
    CountThrough(seq, Extended(seq));
}

void CStreamRecord::MarkDone(uint16_t seq)
{
    if (m_started && ForwardDistance16(seq, static_cast<uint16_t>(m_through.top)) <= 0) {
        m_numbers.MarkDone(seq);
    }
}

}  // namespace DALKVURO
