// Closing a source block: its header, the split of oversize packets, the source
// symbols, the repair symbols and the repair packets (layouts in
// rs_recovery_encoder.h).
#include <algorithm>
#include <array>
#include <cstring>

#include "fec/encoder/rs_recovery_encoder.h"
#include "frame/byte_order.h"
#include "frame/log.h"
#include "frame/wrap.h"

namespace DALKVURO {

namespace {

// What a repair packet carries besides the header and a payload's bytes: the
// 2-byte length of its symbol and the host's 12-byte RTP header.
constexpr size_t REPAIR_PACKET_OVERHEAD_BYTES = 14;
constexpr size_t BLOCK_NUMBER_MODULUS_MASK = 0xFFFF;
// Sequence numbers come round after this many.
constexpr int32_t SEQUENCE_SPACE = 0x10000;
// Shifts a stream's rank in a block past two rounds of its numbers.
constexpr int32_t STREAM_RANK_SHIFT = 17;

using SlotOrder = std::array<uint8_t, SOURCE_BLOCK_MAX_PACKETS>;

// Sorts the slots order[0 .. count) by key(slot), ascending. Stable: slots of one key
// keep their order.
template <typename Key>
void InsertionSort(SlotOrder& order, uint32_t count, Key key)
{
    for (uint32_t i = 1; i < count; ++i) {
        const uint8_t slot = order[i];
        uint32_t j = i;
        for (; j > 0 && key(order[j - 1]) > key(slot); --j) {
            order[j] = order[j - 1];
        }
        order[j] = slot;
    }
}

// The streams in the order of their first packet in the block, and each stream's
// packets in the order they were sent, so that a block lists, splits and rebuilds its
// packets alike wherever each stream's numbers start; packets with one number keep
// their order of arrival. A stream that does not cross the wrap keeps the order by
// plain number. In one that does (65534, 65535, 0, 1), the packets before the wrap
// come first. A stream whose numbers spread over more than half the space has no
// order of sending, and keeps the plain one.
void SortBySendingOrder(const SourceBlock& block, SlotOrder& order)
{
    for (uint32_t i = 0; i < block.count; ++i) {
        order[i] = static_cast<uint8_t>(i);
    }
    if (block.oneRun) {
        return;
    }
    struct Stream {
        uint32_t ssrc;
        int32_t firstBeforeWrap;  // its lowest number sent before the wrap, or -1
    };
    std::array<Stream, SOURCE_BLOCK_MAX_PACKETS> streams;  // written before it is read
    std::array<uint8_t, SOURCE_BLOCK_MAX_PACKETS> streamOf;
    uint32_t streamCount = 0;
    for (uint32_t slot = 0; slot < block.count; ++slot) {
        const uint32_t ssrc = block.slots[slot].ssrc;
        uint32_t s = 0;
        while (s < streamCount && streams[s].ssrc != ssrc) {
            ++s;
        }
        if (s == streamCount) {
            streams[streamCount++] = {ssrc, -1};
        }
        streamOf[slot] = static_cast<uint8_t>(s);
    }
    // A stream's rank weighs more than any of its numbers: its packets lie together.
    const auto plain = [&block, &streamOf](uint8_t slot) {
        return (int32_t{streamOf[slot]} << STREAM_RANK_SHIFT) + block.slots[slot].seq;
    };
    InsertionSort(order, block.count, plain);

    bool crosses = false;
    for (uint32_t i = 1; i < block.count; ++i) {
        const uint8_t slot = order[i];
        const uint8_t before = order[i - 1];
        // A number above the one before it in its stream, and yet older by RTP's rule,
        // lies more than half the space above it: across the wrap, sent before it. A
        // stream has at most one such gap.
        if (streamOf[slot] == streamOf[before] && IsNewer16(block.slots[before].seq, block.slots[slot].seq)) {
            streams[streamOf[slot]].firstBeforeWrap = block.slots[slot].seq;
            crosses = true;
        }
    }
    if (!crosses) {
        return;
    }
    // A number sent after the wrap counts as one round higher.
    std::array<int32_t, SOURCE_BLOCK_MAX_PACKETS> key;
    for (uint32_t slot = 0; slot < block.count; ++slot) {
        const int32_t seq = block.slots[slot].seq;
        const int32_t firstBeforeWrap = streams[streamOf[slot]].firstBeforeWrap;
        const int32_t round = firstBeforeWrap >= 0 && seq >= firstBeforeWrap ? 0 : SEQUENCE_SPACE;
        key[slot] = (int32_t{streamOf[slot]} << STREAM_RANK_SHIFT) + round + seq;
    }
    InsertionSort(order, block.count, [&key](uint8_t slot) { return key[slot]; });
}

uint32_t SymbolsOf(const SrcPacket& packet)
{
    return packet.fragmented != 0 ? 2U : 1U;
}

}  // namespace

void CVuroRSRecoveryEncoder::generateHeader(uint32_t requested, uint32_t ssrc)
{
    SourceBlock& block = m_blocks[getSourceBlockIndex(ssrc)];
    SortBySendingOrder(block, m_order);
    m_listed = block.count;
    RegisterListed(block, requested);
}

// Registers m_order[0 .. m_listed) and stops at the first packet the header
// refuses (a second copy of a packet, or a limit of the header), which with
// every packet after it is then not listed.
void CVuroRSRecoveryEncoder::RegisterListed(SourceBlock& block, uint32_t requested)
{
    m_header.ClearRegistered();
    m_header.SetVersion(m_current_header_version);
    // Mostly the block is one stream's packets numbered one after another, none split:
    // one entry, registered at once.
    const bool run = IsOneRun(block) &&
                     m_header.AddSourceSymbolRun(block.slots[m_order[0]].ssrc, block.slots[m_order[0]].seq, m_listed);
    for (uint32_t i = 0; i < m_listed && !run; ++i) {
        const SrcPacket& packet = block.slots[m_order[i]];
        if (!m_header.AddSourceSymbol(packet.ssrc, packet.seq, packet.fragmented != 0)) {
            VURO_LOG(WARNING, "CVuroRSRecoveryEncoder::generateHeader AddSourceSymbol failed, ssrc="
                                  << packet.ssrc << ", seqNum=" << packet.seq
                                  << ", frag=" << unsigned{packet.fragmented});
            m_listed = i;
            break;
        }
    }
    m_header.SetEncSymIdx(block.count);
    m_header.SetSourceBlockNumber(static_cast<uint16_t>(m_blockNumber & BLOCK_NUMBER_MODULUS_MASK));
    m_header.SetNumRepairSymbols(static_cast<uint8_t>(requested));
}

bool CVuroRSRecoveryEncoder::IsOneRun(const SourceBlock& block) const
{
    if (m_listed == 0) {
        return false;
    }
    if (block.oneRun && m_listed == block.count) {
        // Every packet is listed, in the order of its slot.
        for (uint32_t slot = 0; slot < block.count; ++slot) {
            if (block.slots[slot].fragmented != 0) {
                return false;
            }
        }
        return true;
    }
    const SrcPacket& first = block.slots[m_order[0]];
    for (uint32_t i = 0; i < m_listed; ++i) {
        const SrcPacket& packet = block.slots[m_order[i]];
        if (packet.ssrc != first.ssrc || packet.seq != static_cast<uint16_t>(first.seq + i) || packet.fragmented != 0) {
            return false;
        }
    }
    return true;
}

size_t CVuroRSRecoveryEncoder::fragmentOversizePackets(uint32_t ssrc)
{
    SourceBlock& block = m_blocks[getSourceBlockIndex(ssrc)];
    // Once one packet is split, the equal-size rule splits every packet longer
    // than the largest half so far, so that the repair symbols stay short.
    size_t threshold = 0;
    size_t headerLength = m_header.GetCurrentHeaderLen();
    if (FitsWhole(block, headerLength)) {
        return headerLength;
    }
    bool changed = true;
    while (changed) {
        changed = false;
        headerLength = m_header.GetCurrentHeaderLen();
        // Only listed packets take part: a second copy of a packet would set its twin's flag.
        for (uint32_t i = 0; i < m_listed; ++i) {
            SrcPacket& packet = block.slots[m_order[i]];
            if (packet.fragmented != 0) {
                continue;
            }
            const size_t payload = packet.PayloadLength();
            const size_t packetLength = headerLength + payload + REPAIR_PACKET_OVERHEAD_BYTES;
            if (packetLength > m_maxRepairSize || (m_equalSize && threshold != 0 && packetLength > threshold)) {
                packet.fragmented = 1;
                m_header.SetFragToResgisteredSymbol(packet.ssrc, packet.seq, true);
                headerLength = m_header.GetCurrentHeaderLen();
                threshold = std::max(threshold, payload / 2 + headerLength + REPAIR_PACKET_OVERHEAD_BYTES);
                changed = true;
            }
        }
    }
    return headerLength;
}

bool CVuroRSRecoveryEncoder::FitsWhole(const SourceBlock& block, size_t headerLength) const
{
    return block.longestHeld + headerLength + REPAIR_PACKET_OVERHEAD_BYTES <= m_maxRepairSize;
}

uint32_t CVuroRSRecoveryEncoder::HoldBackOverflow(SourceBlock& block, uint32_t requested)
{
    uint32_t kept = block.count;
    for (;;) {
        const size_t headerLength = fragmentOversizePackets(block.ssrc);
        if (FitsWhole(block, headerLength)) {
            return kept;  // one symbol per packet, at most 64
        }
        uint32_t symbols = 0;
        for (uint32_t i = 0; i < m_listed; ++i) {
            symbols += SymbolsOf(block.slots[m_order[i]]);
        }
        if (symbols <= ENCODER_MAX_SYMBOLS) {
            return kept;
        }
        // Too many symbols: the packets that arrived last wait for the next
        // block, whole again, and the header is made anew without them, so that
        // it lists exactly the symbols encoded.
        std::array<bool, SOURCE_BLOCK_MAX_PACKETS> listed{};
        for (uint32_t i = 0; i < m_listed; ++i) {
            listed[m_order[i]] = true;
        }
        symbols = 0;
        uint32_t cut = 0;
        for (; cut < kept; ++cut) {
            const uint32_t needed = listed[cut] ? SymbolsOf(block.slots[cut]) : 0U;
            if (symbols + needed > ENCODER_MAX_SYMBOLS) {
                break;
            }
            symbols += needed;
        }
        for (uint32_t slot = cut; slot < kept; ++slot) {
            block.slots[slot].fragmented = 0;
        }
        kept = cut;
        uint32_t stay = 0;
        for (uint32_t i = 0; i < m_listed; ++i) {
            if (m_order[i] < kept) {
                m_order[stay++] = m_order[i];
            }
        }
        m_listed = stay;
        RegisterListed(block, requested);
    }
}

uint32_t CVuroRSRecoveryEncoder::LayOutSourceSymbols(SourceBlock& block)
{
    // With one entry the header lists the packets in the order they were registered,
    // each at the symbols of those before it.
    const bool inOrder = m_header.GetRefCount() == 1;
    if (inOrder && block.oneRun && m_listed == block.count && FitsWhole(block, m_header.GetCurrentHeaderLen())) {
        // Every packet is listed, whole, in the order of its slot: the symbols are the
        // block's own.
        m_blockSymbols = block.symbols.data();
        m_blockSourceCount = block.count;
        return 0;
    }
    m_blockSymbols = m_sourceSymbols.data();
    uint32_t fragments = 0;
    uint32_t written = 0;
    for (uint32_t i = 0; i < m_listed; ++i) {
        SrcPacket& packet = block.slots[m_order[i]];
        const auto position =
            inOrder ? written : static_cast<uint32_t>(m_header.GetPositionSSRCSeq(packet.ssrc, packet.seq));
        if (packet.fragmented == 0) {
            // The slot is laid out as a whole symbol already.
            m_sourceSymbols[position] = {packet.symbol, packet.storedLength, static_cast<uint16_t>(position)};
            ++written;
            continue;
        }
        const size_t payload = packet.PayloadLength();
        const size_t first = (payload + 1) / 2;
        const size_t second = payload / 2;
        uint8_t* a = m_sourceArea.data() + position * ENCODER_SYMBOL_BYTES;
        uint8_t* b = a + ENCODER_SYMBOL_BYTES;
        StoreBE16(a, static_cast<uint16_t>(first));
        std::memcpy(a + SRC_PACKET_LENGTH_PREFIX_BYTES, packet.Payload(), first);
        StoreBE16(b, static_cast<uint16_t>(second));
        std::memcpy(b + SRC_PACKET_LENGTH_PREFIX_BYTES, packet.Payload() + first, second);
        m_sourceSymbols[position] = {a, static_cast<uint16_t>(first + SRC_PACKET_LENGTH_PREFIX_BYTES),
                                     static_cast<uint16_t>(position)};
        m_sourceSymbols[position + 1] = {b, static_cast<uint16_t>(second + SRC_PACKET_LENGTH_PREFIX_BYTES),
                                         static_cast<uint16_t>(position + 1)};
        written += 2;
        ++fragments;
    }
    m_blockSourceCount = static_cast<uint8_t>(written);
    return fragments;
}

uint32_t CVuroRSRecoveryEncoder::generateRepairPackets(uint32_t requested, uint32_t ssrc)
{
    SourceBlock& block = m_blocks[getSourceBlockIndex(ssrc)];
    // Counts above 64 mean as many as a block can have; they must not wrap.
    requested = std::min(requested, ENCODER_MAX_REPAIRS);
    generateHeader(requested, ssrc);
    const uint32_t kept = HoldBackOverflow(block, requested);
    const uint32_t fragments = LayOutSourceSymbols(block);

    const uint32_t k = m_blockSourceCount;
    const uint32_t repairs = std::min(requested + fragments, ENCODER_MAX_REPAIRS);
    m_blockRepairCount = static_cast<uint8_t>(repairs);
    m_header.SetNumRepairSymbols(m_blockRepairCount);
    const size_t headerLength = m_header.GetCurrentHeaderLen();

    // Each repair symbol is encoded where it travels, behind its header copy,
    // when the two fit into one packet.
    uint16_t longest = 0;
    for (uint32_t j = 0; j < k; ++j) {
        longest = std::max(longest, m_blockSymbols[j].size);
    }
    const bool inPlace =
        longest + FEC_HEADER_COMMON_BYTES <= ENCODER_SYMBOL_BYTES && headerLength + longest <= ENCODER_SYMBOL_BYTES;
    for (uint32_t r = 0; r < repairs; ++r) {
        m_repairSymbols[r] = {m_repairArea.data() + r * ENCODER_SYMBOL_BYTES + (inPlace ? headerLength : 0), 0, 0};
    }
    DumpSymbols(repairs, requested, fragments);

    const FecParams params{static_cast<uint8_t>(k), static_cast<uint8_t>(k + repairs)};
    if (fecScheme == nullptr || fecScheme->Encode(&params, m_blockSymbols, m_repairSymbols.data()) != FEC_OK) {
        return kept;
    }
    SendRepairPackets(repairs, inPlace);
    m_blockDone = true;
    m_repairIndex = 0;
    ++m_blockNumber;
    m_timestamp += REPAIR_TIMESTAMP_STEP;
    return kept;
}

void CVuroRSRecoveryEncoder::SendRepairPackets(uint32_t repairs, bool inPlace)
{
    std::array<uint8_t, ENCODER_SYMBOL_BYTES> header;  // written before it is read
    const size_t headerLength = m_header.Generate(header.data(), header.size());
    for (uint32_t r = 0; r < repairs; ++r) {
        uint8_t* packet = m_repairArea.data() + r * ENCODER_SYMBOL_BYTES;
        if (inPlace) {
            std::memcpy(packet, header.data(), headerLength);
        }
        const size_t length = assembleRepairPacket(packet, headerLength, ENCODER_SYMBOL_BYTES, m_repairSymbols[r].data,
                                                   m_repairSymbols[r].size);
        ++m_sequenceNumber;
        if (m_send != nullptr) {
            m_send(m_ctx, packet, length, m_sequenceNumber, m_timestamp);
        }
    }
}

size_t CVuroRSRecoveryEncoder::assembleRepairPacket(uint8_t* buffer, size_t headerLength, size_t bufferSize,
                                                    const uint8_t* data, size_t symbolLength)
{
    if (buffer == nullptr || data == nullptr || bufferSize < FEC_HEADER_COMMON_BYTES ||
        symbolLength + FEC_HEADER_COMMON_BYTES > bufferSize || headerLength + symbolLength > bufferSize) {
        return 0;
    }
    CRsFecHeader::SetEncSymIdxOnHeader(static_cast<uint8_t>(m_blockSourceCount + m_repairIndex), buffer);
    ++m_repairIndex;
    if (headerLength == 0) {
        return 0;
    }
    // A symbol encoded in place is behind its header already.
    if (data != buffer + headerLength) {
        std::memmove(buffer + headerLength, data, symbolLength);
    }
    return headerLength + symbolLength;
}

}  // namespace DALKVURO
