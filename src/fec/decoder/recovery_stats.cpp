/*
 * Keeps a bounded list of stream records, the sequence counts of the repair packets and a
 * histogram of the symbols that damaged blocks missed, and turns them into one metrics report per
 * interval. Arriving media and repair headers both reach a stream through Record, which finds or
 * makes its entry; a report then sums the named entries only. Lookups share m_last, a pointer into
 * the list, so whatever moves the records must also clear it. A report reads all its figures
 * before it resets the interval, since the reset empties the histogram they come from.
 */
#include "fec/decoder/recovery_stats.h"

#include <algorithm>

#include "frame/numeric.h"

namespace DALKVURO {

namespace {
constexpr float LOSS_SCALE = 255.0F;
constexpr uint32_t NINETY_PERCENT = 90;
}  // namespace

uint8_t LossByte(float receivedShare)
{
    // More packets than the ranges expect (duplicates, late packets) is no loss.
    if (receivedShare >= 1.0F) {
        return 0;
    }
    const float loss = (1.0F - receivedShare) * LOSS_SCALE;
    // Anything above 254 counts as total loss, which also keeps the rounded value within a byte
    // when the share is tiny or negative.
    if (loss > LOSS_SCALE - 1.0F) {
        return 255;
    }
    return TruncateTo<uint8_t>(static_cast<double>(loss) + 0.5);
}

CRecoveryStats::CRecoveryStats()
{
    // Record erases an entry before it adds one to a full list, so this capacity is never exceeded
    // and m_last survives each addition.
    m_streams.reserve(MAX_STREAMS);
}

CStreamRecord* CRecoveryStats::Search(uint32_t ssrc)
{
    for (CStreamRecord& stream : m_streams) {
        if (stream.Ssrc() == ssrc) {
            m_last = &stream;
            return &stream;
        }
    }
    return nullptr;
}

// Unlike the overload above, this leaves m_last alone, so repeated const queries for another
// stream walk the list each time.
const CStreamRecord* CRecoveryStats::Search(uint32_t ssrc) const
{
    const auto found = std::find_if(m_streams.begin(), m_streams.end(),
                                    [ssrc](const CStreamRecord& stream) { return stream.Ssrc() == ssrc; });
    return found == m_streams.end() ? nullptr : &*found;
}

CStreamRecord& CRecoveryStats::Record(uint32_t ssrc, uint32_t call)
{
    if (CStreamRecord* stream = Find(ssrc)) {
        return *stream;
    }
    if (m_streams.size() == MAX_STREAMS) {
        const auto idlest = std::max_element(m_streams.begin(), m_streams.end(),
                                             [call](const CStreamRecord& a, const CStreamRecord& b) {
                                                 // Ages are compared, not call numbers, so the order
                                                 // holds when the 32-bit clock wraps: at call 5, a
                                                 // stream last used at 0xFFFFFFFE has age 7.
                                                 return call - a.LastUsedCall() < call - b.LastUsedCall();
                                             });
        if (idlest->IsNamed()) {
            // Keeps the erased stream's packets in the media total of later reports.
            m_retiredReceived += idlest->Received();
            // The decoder skips a queued entry's streams while this count stands still; without
            // the step it would not name the erased stream again.
            ++m_followCalls;
        }
        m_streams.erase(idlest);
        // The erase shifts the later records down, so the pointer could show another stream or the
        // end of the list.
        m_last = nullptr;
    }
    // Reserved at construction: the records never move but when one is erased.
    CStreamRecord& stream = m_streams.emplace_back(ssrc, call);
    m_last = &stream;
    return stream;
}

bool CRecoveryStats::Follows(uint32_t ssrc) const
{
    const CStreamRecord* stream = Find(ssrc);
    return stream != nullptr && stream->IsNamed();
}

void CRecoveryStats::Follow(uint32_t ssrc, uint32_t call)
{
    CStreamRecord& stream = Record(ssrc, call);
    if (!stream.IsNamed()) {
        stream.Name();
        ++m_followCalls;
    }
}

void CRecoveryStats::OnMediaPacketOfAnotherStream(uint32_t ssrc, uint16_t seq, uint32_t call)
{
    Record(ssrc, call).OnArrival(seq, call);
}

void CRecoveryStats::ForgetNumbers(uint32_t ssrc)
{
    if (CStreamRecord* stream = Find(ssrc)) {
        stream->ForgetNumbers();
    }
}

void CRecoveryStats::ForgetAllNumbers()
{
    for (CStreamRecord& stream : m_streams) {
        stream.ForgetNumbers();
    }
}

bool CRecoveryStats::IsDone(uint32_t ssrc, uint16_t seq) const
{
    const CStreamRecord* stream = Find(ssrc);
    return stream != nullptr && stream->IsDone(seq);
}

// A stream without a record is passed over, not recorded, and IsDone goes on answering false for
// it.
void CRecoveryStats::MarkDone(uint32_t ssrc, uint16_t seq)
{
    if (CStreamRecord* stream = Find(ssrc)) {
        stream->MarkDone(seq);
    }
}

void CRecoveryStats::OnRepairPacket(uint16_t seq)
{
    m_repair.Update(seq);
}

void CRecoveryStats::CountMissing(uint32_t symbols, uint32_t packets)
{
    // Blocks missing 255 symbols or more share the last key, which still fits the byte reported.
    const size_t key = std::min<size_t>(symbols, m_missingHistogram.size() - 1);
    ++m_missingHistogram[key];
    m_missingPackets[key] += packets;
    ++m_histogramBlocks;
}

void CRecoveryStats::OnRebuiltBlock(uint32_t rebuiltSymbols, uint32_t rebuiltPackets)
{
    CountMissing(rebuiltSymbols, rebuiltPackets);
}

void CRecoveryStats::OnBlockGivenUp(uint32_t lostSymbols, uint32_t lostPackets)
{
    CountMissing(lostSymbols, lostPackets);
}

// Finds the smallest missing count whose repair brings 90 percent of the expected packets through;
// `expected` must not be 0. With 100 expected, 80 received, 5 packets lost in blocks missing one
// symbol and 6 in blocks missing two, key 1 reaches 85 and key 2 reaches 91, so the result is 2.
uint8_t CRecoveryStats::MissingAtNinetyPercent(uint32_t media, uint32_t expected) const
{
    // The media packets that would have come through had every block missing at most
    // `missing` symbols been rebuilt, against the packets expected.
    uint32_t covered = 0;
    uint32_t largest = 0;
    for (uint32_t missing = 0; missing < m_missingHistogram.size(); ++missing) {
        if (m_missingHistogram[missing] == 0) {
            continue;
        }
        largest = missing;
        covered += m_missingPackets[missing];
        if ((covered * 100U + media * 100U) / expected >= NINETY_PERCENT) {
            return static_cast<uint8_t>(missing);
        }
    }
    // The goal was not reached even with every counted block rebuilt, so the largest count seen
    // stands.
    return static_cast<uint8_t>(largest);
}

void CRecoveryStats::TakeMetricsAndResetInterval(RSRecoveryMetrics& metrics)
{
    metrics.fecPackets = m_repair.received;
    metrics.fecLoss = 0;
    if (m_repair.seen) {
        // An interval without repair packets still expects the next one.
        const uint32_t expectedRepair = m_repair.receivedInInterval == 0 ? 1U : m_repair.Expected();
        if (expectedRepair != 0) {
            metrics.fecLoss =
                LossByte(static_cast<float>(m_repair.ReceivedAsExpected()) / static_cast<float>(expectedRepair));
        }
    }

    // Added to what the caller's record already holds, while the other figures are overwritten.
    metrics.mediaPackets += m_retiredReceived;
    uint32_t expected = 0;
    uint32_t media = 0;
    uint32_t expectedAfter = 0;
    uint32_t through = 0;
    for (const CStreamRecord& stream : m_streams) {
        if (!stream.IsNamed()) {
            continue;
        }
        metrics.mediaPackets += stream.Received();
        expected += stream.ExpectedBefore();
        media += stream.ReceivedBefore();
        expectedAfter += stream.ExpectedAfter();
        through += stream.ThroughAfter();
    }

    metrics.lossBeforeRecovery = 0;
    metrics.lossAfterRecovery = 0;
    // A zero on either side leaves the loss at 0, so an interval in which no media counted does
    // not show as full loss.
    if (expected != 0 && media != 0) {
        metrics.lossBeforeRecovery = LossByte(static_cast<float>(media) / static_cast<float>(expected));
    }
    if (expectedAfter != 0 && through != 0) {
        metrics.lossAfterRecovery = LossByte(static_cast<float>(through) / static_cast<float>(expectedAfter));
    }

    metrics.maxMissingPerBlock = 0;
    metrics.missingPerBlock90 = 0;
    if (m_histogramBlocks != 0) {
        // The test reads the index before lowering it, so the unsigned loop visits 255 down to 0
        // and stops without wrapping.
        for (uint32_t missing = static_cast<uint32_t>(m_missingHistogram.size()); missing-- > 0;) {
            if (m_missingHistogram[missing] != 0) {
                metrics.maxMissingPerBlock = static_cast<uint8_t>(missing);
                break;
            }
        }
        metrics.missingPerBlock90 = expected == 0 ? 0 : MissingAtNinetyPercent(media, expected);
    }

    // A stream not yet named keeps counting from its first packet.
    for (CStreamRecord& stream : m_streams) {
        if (stream.IsNamed()) {
            stream.ResetInterval();
        }
    }
    m_repair.ResetInterval();
    m_missingHistogram.fill(0);
    m_missingPackets.fill(0);
    m_histogramBlocks = 0;
}

}  // namespace DALKVURO
