/*
 * Queues repair symbols in arrival order, grouped into block entries. A header is parsed into the
 * spare entry; Add then finds a matching entry in use or turns the spare into a new one, and Store
 * copies the symbol into a recycled buffer. Packets repeating the last header take the shorter
 * path through EntryRepeatedBy and AddRepeated. Removals go through RemoveIf and Release, which
 * hand buffers back and advance an entry's generation when its last packet goes, so that older
 * BlockRefs stop matching.
 */
#include "fec/decoder/repair_queue.h"

#include <array>
#include <bit>
#include <cstring>

namespace DALKVURO {

namespace {
constexpr uint16_t NO_ENTRY = 0xFFFF;
constexpr uint16_t HALF_BLOCK_NUMBER_SPACE = 0x8000;

// The distance is taken modulo 65536: from reference 2, block 65534 is 4 behind and counts, while
// block 3 gives 65535 and does not.
bool IsAtOrBefore(uint16_t blockNumber, uint16_t reference)
{
    return static_cast<uint16_t>(reference - blockNumber) < HALF_BLOCK_NUMBER_SPACE;
}
}  // namespace

CRepairQueue::CRepairQueue() : m_blocks(REPAIR_QUEUE_LIMIT + 1)
{
    m_packets.reserve(REPAIR_QUEUE_LIMIT + 1);
    m_buffers.reserve(REPAIR_QUEUE_LIMIT + 1);
    m_freeBuffers.reserve(REPAIR_QUEUE_LIMIT + 1);
}

bool CRepairQueue::IsValid(BlockRef block) const
{
    const Block& entry = m_blocks[block.entry];
    // The count rejects a free entry; the generation rejects one that was emptied and has since
    // been taken by another block.
    return entry.symbols != 0 && entry.generation == block.generation;
}

CRepairQueue::BlockRef CRepairQueue::Add(const uint8_t* packet, size_t headerLength, uint16_t length, const BlockId& id,
                                         uint32_t call, bool& duplicate)
{
    duplicate = false;
    // Room is made before the search, since trimming may free the very entry this packet would
    // join. The spare holds no packets, so the header parsed into it survives.
    if (m_packets.size() >= REPAIR_QUEUE_LIMIT) {
        Trim(REPAIR_QUEUE_LIMIT - 1);
    }
    CRsFecHeader& incoming = m_blocks[m_spare].header;
    const uint8_t index = incoming.GetEncSymIdx();
    uint16_t entry = NO_ENTRY;
    ForEachEntryInUse([&](uint16_t i) {
        Block& candidate = m_blocks[i];
        if (candidate.symbolLength != length ||
            candidate.header.GetSourceBlockNumber() != incoming.GetSourceBlockNumber()) {
            return false;
        }
        // Headers compare with their symbol index; the copies of one block differ in that alone.
        incoming.SetEncSymIdx(candidate.header.GetEncSymIdx());
        if (candidate.header == incoming) {
            entry = i;
        }
        // Put back after each comparison, because this header becomes the entry's own when none
        // matches.
        incoming.SetEncSymIdx(index);
        return entry != NO_ENTRY;
    });

    if (entry == NO_ENTRY) {
        entry = m_spare;
        Block& fresh = m_blocks[entry];
        fresh.id = id;
        fresh.symbolLength = length;
        fresh.indexes.reset();
        for (size_t i = 0; i < m_blocks.size(); ++i) {
            // The fresh entry still counts no symbols, so it is excluded by number. Another is
            // free: at most REPAIR_QUEUE_LIMIT - 1 were in use.
            if (i != entry && m_blocks[i].symbols == 0) {
                m_spare = static_cast<uint16_t>(i);
                break;
            }
        }
    } else if (m_blocks[entry].indexes[index]) {
        duplicate = true;
    }
    if (!duplicate) {
        Store(entry, index, packet + headerLength, length, call);
    }
    const BlockRef block{entry, m_blocks[entry].generation};
    // The full path asks the queued headers of a block for their first stream, and a
    // header without streams answers with a logged error: once one has been queued,
    // no header is remembered, so that every packet takes that path and logs its lines.
    if (m_blocks[entry].header.GetRefCount() == 0) {
        m_queuedHeaderWithoutStreams = true;
    }
    m_lastHeaderLength = !m_queuedHeaderWithoutStreams && headerLength <= m_lastHeader.size() ? headerLength : 0;
    std::memcpy(m_lastHeader.data(), packet, m_lastHeaderLength);
    m_lastBlock = block;
    return block;
}

std::optional<CRepairQueue::BlockRef> CRepairQueue::EntryRepeatedBy(const uint8_t* packet, size_t size) const
{
    const size_t length = m_lastHeaderLength;
    // The size test keeps the subtraction from wrapping, and a full queue is left to Add, which
    // trims. After a 20-byte header with a 1000-byte symbol, only packets of 1020 bytes pass.
    if (length == 0 || size <= length || m_packets.size() >= REPAIR_QUEUE_LIMIT || !IsValid(m_lastBlock) ||
        size - length != m_blocks[m_lastBlock.entry].symbolLength) {
        return std::nullopt;
    }
    // Byte 4, the symbol index, is the only one the copies of a block's header differ in.
    constexpr size_t INDEX_BYTE = 4;
    static_assert(INDEX_BYTE < FEC_HEADER_COMMON_BYTES, "a remembered header holds the common part");
    const uint8_t* last = m_lastHeader.data();
    if (std::memcmp(packet, last, INDEX_BYTE) != 0 ||
        std::memcmp(packet + INDEX_BYTE + 1, last + INDEX_BYTE + 1, length - INDEX_BYTE - 1) != 0) {
        return std::nullopt;
    }
    return m_lastBlock;
}

// Must directly follow EntryRepeatedBy for the same packet: the header length comes from the
// remembered header, and room in the queue was checked there.
void CRepairQueue::AddRepeated(BlockRef block, const uint8_t* packet, uint32_t call, bool& duplicate)
{
    const uint8_t index = CRsFecHeader::GetEncSymIdxFromHeader(packet);
    duplicate = m_blocks[block.entry].indexes[index];
    if (!duplicate) {
        const size_t headerLength = m_lastHeaderLength;
        Store(block.entry, index, packet + headerLength, m_blocks[block.entry].symbolLength, call);
    }
}

// Allocates only when no buffer is free, so the buffers number no more than the most packets ever
// queued at once. Callers have ruled out a full queue and a repeated index; length must fit
// PACKET_BUFFER_BYTES.
void CRepairQueue::Store(uint16_t entry, uint8_t index, const uint8_t* symbol, uint16_t length, uint32_t call)
{
    if (m_freeBuffers.empty()) {
        m_buffers.push_back(NewAlignedBytes(PACKET_BUFFER_BYTES));
        m_freeBuffers.push_back(m_buffers.back().get());
    }
    uint8_t* buffer = m_freeBuffers.back();
    m_freeBuffers.pop_back();
    std::memcpy(buffer, symbol, length);
    m_packets.push_back({buffer, length, entry, index, call});
    Block& block = m_blocks[entry];
    ++block.symbols;
    block.indexes[index] = true;
}

template <typename Visit>
void CRepairQueue::ForEachEntryInUse(Visit visit) const
{
    constexpr size_t WORD_BITS = 64;
    std::array<uint64_t, (REPAIR_QUEUE_LIMIT + WORD_BITS) / WORD_BITS> inUse{};
    for (const Packet& packet : m_packets) {
        inUse[packet.entry / WORD_BITS] |= uint64_t{1} << (packet.entry % WORD_BITS);
    }
    for (size_t w = 0; w < inUse.size(); ++w) {
        // Each round clears the lowest set bit: binary 1010 in word 1 visits entries 65 and 67.
        for (uint64_t bits = inUse[w]; bits != 0; bits &= bits - 1) {
            if (visit(static_cast<uint16_t>(w * WORD_BITS + static_cast<size_t>(std::countr_zero(bits))))) {
                return;
            }
        }
    }
}

// Leaves the packet in m_packets for RemoveIf to close the gap. Clearing its index lets the same
// symbol be queued again.
void CRepairQueue::Release(const Packet& packet)
{
    m_freeBuffers.push_back(packet.symbol);
    Block& block = m_blocks[packet.entry];
    block.indexes[packet.index] = false;
    if (--block.symbols == 0) {
        ++block.generation;
    }
}

template <typename Drop>
void CRepairQueue::RemoveIf(Drop drop)
{
    size_t kept = 0;
    for (size_t i = 0; i < m_packets.size(); ++i) {
        if (drop(i, m_packets[i])) {
            Release(m_packets[i]);
        } else {
            // kept never passes i, so no packet is overwritten before it is read. Dropping 1 and 3
            // of packets 0 to 4 leaves 0, 2, 4 in order.
            m_packets[kept++] = m_packets[i];
        }
    }
    m_packets.resize(kept);
}

bool CRepairQueue::HoldsBlock(const BlockId& block) const
{
    bool holds = false;
    ForEachEntryInUse([&](uint16_t i) {
        // The number is compared first, so only headers with this block number are asked for a
        // stream.
        const CRsFecHeader& header = m_blocks[i].header;
        // The header is asked for its first stream as every reader asks it: one without
        // streams logs that it has none.
        holds = header.GetSourceBlockNumber() == block.number && header.GetStreamNoSSRC(0) == block.firstSsrc &&
                m_blocks[i].id == block;
        return holds;
    });
    return holds;
}

std::optional<uint8_t> CRepairQueue::OtherVersionOf(uint16_t blockNumber, uint8_t version) const
{
    for (const Packet& packet : m_packets) {
        const CRsFecHeader& header = m_blocks[packet.entry].header;
        if (header.GetSourceBlockNumber() == blockNumber && header.GetVersion() != version) {
            return header.GetVersion();
        }
    }
    return std::nullopt;
}

std::optional<CRepairQueue::BlockRef> CRepairQueue::LatestOf(uint16_t blockNumber) const
{
    // Testing before the decrement stops the unsigned index at 0 and skips an empty queue.
    for (size_t i = m_packets.size(); i-- > 0;) {
        const Block& block = m_blocks[m_packets[i].entry];
        if (block.header.GetSourceBlockNumber() == blockNumber) {
            return BlockRef{m_packets[i].entry, block.generation};
        }
    }
    return std::nullopt;
}

bool CRepairQueue::SearchListing(uint32_t ssrc, uint16_t seq, BlockRef* block) const
{
    // Packets share entries; these bits keep a header from being searched twice.
    std::bitset<REPAIR_QUEUE_LIMIT + 1> asked;
    for (const Packet& packet : m_packets) {
        if (asked[packet.entry]) {
            continue;
        }
        asked[packet.entry] = true;
        const Block& candidate = m_blocks[packet.entry];
        if (candidate.header.GetPositionSSRCSeq(ssrc, seq) >= 0) {
            *block = BlockRef{packet.entry, candidate.generation};
            return true;
        }
    }
    return false;
}

void CRepairQueue::DropUpTo(uint16_t blockNumber)
{
    // With blockNumber 1, packets of 65535, 0 and 1 go, and those of 2 stay.
    RemoveIf([this, blockNumber](size_t, const Packet& packet) {
        return IsAtOrBefore(m_blocks[packet.entry].header.GetSourceBlockNumber(), blockNumber);
    });
}

void CRepairQueue::Trim(size_t limit)
{
    if (m_packets.size() <= limit) {
        return;
    }
    const size_t excess = m_packets.size() - limit;
    RemoveIf([excess](size_t i, const Packet&) { return i < excess; });
}

void CRepairQueue::RemoveExpired(uint32_t call)
{
    // Packets are queued in call order, so the expired ones lead.
    size_t expired = 0;
    while (expired < m_packets.size() && HasExpired(m_packets[expired].storedAtCall, call)) {
        ++expired;
    }
    if (expired != 0) {
        RemoveIf([expired](size_t i, const Packet&) { return i < expired; });
    }
}

void CRepairQueue::Clear()
{
    // RemoveIf also returns the buffers and advances the generations, so earlier BlockRefs fail
    // IsValid.
    RemoveIf([](size_t, const Packet&) { return true; });
}

}  // namespace DALKVURO
