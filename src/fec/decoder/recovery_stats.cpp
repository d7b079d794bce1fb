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
    if (loss > LOSS_SCALE - 1.0F) {
        return 255;
    }
    return TruncateTo<uint8_t>(static_cast<double>(loss) + 0.5);
}

CRecoveryStats::CRecoveryStats()
{
    m_streams.reserve(MAX_STREAMS);
}

CRecoveryStats::StreamRecord* CRecoveryStats::Find(uint32_t ssrc)
{
    for (StreamRecord& stream : m_streams) {
        if (stream.ssrc == ssrc) {
            m_last = &stream;
            return &stream;
        }
    }
    return nullptr;
}

const CRecoveryStats::StreamRecord* CRecoveryStats::Find(uint32_t ssrc) const
{
    if (m_last != nullptr && m_last->ssrc == ssrc) {
        return m_last;
    }
    const auto found = std::find_if(m_streams.begin(), m_streams.end(),
                                    [ssrc](const StreamRecord& stream) { return stream.ssrc == ssrc; });
    return found == m_streams.end() ? nullptr : &*found;
}

CRecoveryStats::StreamRecord& CRecoveryStats::Record(uint32_t ssrc, uint32_t call)
{
    if (StreamRecord* stream = Find(ssrc)) {
        return *stream;
    }
    if (m_streams.size() == MAX_STREAMS) {
        const auto idlest =
            std::max_element(m_streams.begin(), m_streams.end(), [call](const StreamRecord& a, const StreamRecord& b) {
                return call - a.lastUsedCall < call - b.lastUsedCall;
            });
        if (idlest->named) {
            m_retiredReceived += idlest->received;
            ++m_followCalls;
        }
        m_streams.erase(idlest);
        m_last = nullptr;
    }
    // Reserved at construction: the records never move but when one is erased.
    StreamRecord& stream = m_streams.emplace_back();
    m_last = &stream;
    stream.ssrc = ssrc;
    stream.lastUsedCall = call;
    return stream;
}

bool CRecoveryStats::Follows(uint32_t ssrc) const
{
    const StreamRecord* stream = Find(ssrc);
    return stream != nullptr && stream->named;
}

void CRecoveryStats::Follow(uint32_t ssrc, uint32_t call)
{
    StreamRecord& stream = Record(ssrc, call);
    if (!stream.named) {
        stream.named = true;
        ++m_followCalls;
    }
}

void CRecoveryStats::OnMediaPacketOfAnotherStream(uint32_t ssrc, uint16_t seq, uint32_t call)
{
    StreamRecord& stream = Record(ssrc, call);
    stream.Update(seq);
    stream.numbers.MarkHeld(seq);
    stream.lastUsedCall = call;
}

bool CRecoveryStats::Holds(uint32_t ssrc, uint16_t seq) const
{
    const StreamRecord* stream = Find(ssrc);
    return stream != nullptr && stream->numbers.Holds(seq);
}

void CRecoveryStats::OnHandedBack(uint32_t ssrc, uint16_t seq)
{
    if (StreamRecord* stream = Find(ssrc)) {
        stream->numbers.MarkHeld(seq);
    }
}

bool CRecoveryStats::IsDone(uint32_t ssrc, uint16_t seq) const
{
    const StreamRecord* stream = Find(ssrc);
    return stream != nullptr && stream->numbers.IsDone(seq);
}

void CRecoveryStats::MarkDone(uint32_t ssrc, uint16_t seq)
{
    if (StreamRecord* stream = Find(ssrc)) {
        stream->numbers.MarkDone(seq);
    }
}

void CRecoveryStats::OnRepairPacket(uint16_t seq)
{
    m_repair.Update(seq);
}

void CRecoveryStats::CountMissing(uint32_t symbols, uint32_t packets)
{
    const size_t key = std::min<size_t>(symbols, m_missingHistogram.size() - 1);
    ++m_missingHistogram[key];
    m_missingPackets[key] += packets;
    ++m_histogramBlocks;
}

void CRecoveryStats::OnRebuiltBlock(uint32_t rebuiltSymbols, uint32_t rebuiltPackets)
{
    m_rebuiltPacketsInInterval += rebuiltPackets;
    CountMissing(rebuiltSymbols, rebuiltPackets);
}

void CRecoveryStats::OnBlockGivenUp(uint32_t lostSymbols, uint32_t lostPackets)
{
    CountMissing(lostSymbols, lostPackets);
}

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

    metrics.mediaPackets += m_retiredReceived;
    uint32_t expected = 0;
    uint32_t media = 0;
    for (const StreamRecord& stream : m_streams) {
        if (!stream.named) {
            continue;
        }
        metrics.mediaPackets += stream.received;
        expected += stream.Expected();
        media += stream.ReceivedAsExpected();
    }

    const uint32_t rebuilt = m_rebuiltPacketsInInterval;
    metrics.lossBeforeRecovery = 0;
    metrics.lossAfterRecovery = 0;
    if (expected != 0 && media != 0) {
        metrics.lossBeforeRecovery = LossByte(static_cast<float>(media) / static_cast<float>(expected));
    }
    if (expected != 0 && (rebuilt != 0 || media != 0)) {
        metrics.lossAfterRecovery = LossByte(static_cast<float>(rebuilt + media) / static_cast<float>(expected));
    }

    metrics.maxMissingPerBlock = 0;
    metrics.missingPerBlock90 = 0;
    if (m_histogramBlocks != 0) {
        for (uint32_t missing = static_cast<uint32_t>(m_missingHistogram.size()); missing-- > 0;) {
            if (m_missingHistogram[missing] != 0) {
                metrics.maxMissingPerBlock = static_cast<uint8_t>(missing);
                break;
            }
        }
        metrics.missingPerBlock90 = expected == 0 ? 0 : MissingAtNinetyPercent(media, expected);
    }

    // A stream not yet named keeps counting from its first packet.
    for (StreamRecord& stream : m_streams) {
        if (stream.named) {
            stream.ResetInterval();
        }
    }
    m_repair.ResetInterval();
    m_rebuiltPacketsInInterval = 0;
    m_missingHistogram.fill(0);
    m_missingPackets.fill(0);
    m_histogramBlocks = 0;
}

}  // namespace DALKVURO
