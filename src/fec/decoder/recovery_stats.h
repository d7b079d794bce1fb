// What the decoder keeps of each media stream and counts between two metric reports:
// the streams that repair packets name, the repair packets themselves, and how many
// source symbols each damaged block missed. A stream is recorded from its first media
// packet on, as a receiver keeps a record per source; it enters the figures once a
// repair packet names it, with everything counted since that first packet. Each
// stream's record also knows which of its packets the host holds, which the decoder
// asks before it hands a packet back.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "fec/decoder/seq_stats.h"
#include "fec/decoder/stream_record.h"
#include "vuro/fec_decoder.h"

namespace DALKVURO {

class CRecoveryStats {
public:
    // Streams recorded at most; when one more comes, the one idle longest goes.
    static constexpr size_t MAX_STREAMS = 256;

    CRecoveryStats();

    // Whether a repair packet has named this stream already.
    bool Follows(uint32_t ssrc) const;
    // Starts following a stream: its record, made at its first media packet or now,
    // counts in the figures from the current interval on.
    void Follow(uint32_t ssrc, uint32_t call);
    // Counts the changes of the streams followed: while it stays, so do they.
    uint32_t FollowCalls() const { return m_followCalls; }

    // A media packet, of any stream; a stream that no repair packet names is counted
    // in no figure. Inline for a packet of the stream before, as most are.
    void OnMediaPacket(uint32_t ssrc, uint16_t seq, uint32_t call)
    {
        if (m_last == nullptr || m_last->Ssrc() != ssrc) {
            OnMediaPacketOfAnotherStream(ssrc, seq, call);
            return;
        }
        m_last->OnArrival(seq, call);
    }
    // The sender of the stream has left its earlier run of numbers, or may have (all
    // streams): which numbers the host holds, and which are done, is forgotten.
    void ForgetNumbers(uint32_t ssrc);
    void ForgetAllNumbers();
    // Whether the host holds the packet: it arrived, or the decoder handed it back.
    bool Holds(uint32_t ssrc, uint16_t seq) const
    {
        const CStreamRecord* stream = Find(ssrc);
        return stream != nullptr && stream->Holds(seq);
    }
    void OnHandedBack(uint32_t ssrc, uint16_t seq)
    {
        if (CStreamRecord* stream = Find(ssrc)) {
            stream->OnHandedBack(seq);
        }
    }
    // Whether the packet starts the stream's run in a block that the decoder finished.
    bool IsDone(uint32_t ssrc, uint16_t seq) const;
    void MarkDone(uint32_t ssrc, uint16_t seq);
    // A repair packet, by the sequence number of its own RTP header.
    void OnRepairPacket(uint16_t seq);
    // A block was rebuilt: this many source symbols, making this many media packets (a
    // packet sent in two halves is two symbols and one packet). The packets themselves
    // count through OnHandedBack.
    void OnRebuiltBlock(uint32_t rebuiltSymbols, uint32_t rebuiltPackets);
    // A block was given up with this many source symbols lost, of this many packets.
    void OnBlockGivenUp(uint32_t lostSymbols, uint32_t lostPackets);

    // Fills the record with the interval's figures and starts a new interval.
    void TakeMetricsAndResetInterval(RSRecoveryMetrics& metrics);

private:
    void OnMediaPacketOfAnotherStream(uint32_t ssrc, uint16_t seq, uint32_t call);
    // The record of a stream, or null; inline for the stream found last.
    CStreamRecord* Find(uint32_t ssrc) { return m_last != nullptr && m_last->Ssrc() == ssrc ? m_last : Search(ssrc); }
    const CStreamRecord* Find(uint32_t ssrc) const
    {
        return m_last != nullptr && m_last->Ssrc() == ssrc ? m_last : Search(ssrc);
    }
    CStreamRecord* Search(uint32_t ssrc);
    const CStreamRecord* Search(uint32_t ssrc) const;
    // The stream's record, made now if it has none.
    CStreamRecord& Record(uint32_t ssrc, uint32_t call);
    void CountMissing(uint32_t symbols, uint32_t packets);
    uint8_t MissingAtNinetyPercent(uint32_t media, uint32_t expected) const;

    std::vector<CStreamRecord> m_streams;  // in the order they came
    CStreamRecord* m_last = nullptr;       // the record found last; none after an erase
    uint32_t m_followCalls = 0;
    uint32_t m_retiredReceived = 0;  // media packets of streams no longer followed
    SsrcSeqStats m_repair;
    // Damaged blocks of the interval, by the number of source symbols they missed, and
    // the media packets those blocks missed, by the same key: the losses are counted
    // in packets, the repair a block needs in symbols.
    std::array<uint32_t, 256> m_missingHistogram{};
    std::array<uint32_t, 256> m_missingPackets{};
    uint32_t m_histogramBlocks = 0;
};

// Loss from the share of expected packets that arrived: 0 (none lost) to 255.
uint8_t LossByte(float receivedShare);

}  // namespace DALKVURO
