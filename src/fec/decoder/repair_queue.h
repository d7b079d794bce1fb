// The repair packets kept until their block is rebuilt or given up, in arrival order.
//
// Packets whose headers describe the same block in the same way (equal in all but the
// symbol index) and whose symbols have one length form one block entry, which holds
// that header once. Only the symbols of one entry are ever combined, so a sender that
// restarted, or a truncated packet, cannot mix its symbols with those of another. An
// entry holds each symbol index once.
//
// Invariants: at most REPAIR_QUEUE_LIMIT packets; every packet belongs to a block
// entry with at least one packet; one spare entry is always free to parse into.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "fec/decoder/block_id.h"
#include "fec/decoder/decoder_limits.h"
#include "fec/header/rs_fec_header.h"
#include "frame/cache_line.h"

namespace DALKVURO {

class CRepairQueue {
public:
    // A block entry; it stays valid until the entry's last packet leaves the queue.
    struct BlockRef {
        uint16_t entry = 0;
        uint32_t generation = 0;

        bool operator==(const BlockRef&) const = default;
    };

    CRepairQueue();

    // The header that the next repair packet is parsed into, without a copy.
    CRsFecHeader& Incoming() { return m_blocks[m_spare].header; }

    // Queues the symbol of the packet just parsed into Incoming(), its header the first
    // headerLength bytes and id its block, making room first when the queue is full.
    // Sets duplicate, and stores nothing, when its block entry holds that symbol index
    // already.
    BlockRef Add(const uint8_t* packet, size_t headerLength, uint16_t length, const BlockId& id, uint32_t call,
                 bool& duplicate);

    // The entry that Add gave the packet queued last, when this packet repeats that
    // packet's header byte for byte but for the symbol index, and its symbol has the
    // entry's length: parsed, it would give the entry's header but for that index, and
    // Add would pick that entry without making room. None otherwise, and when the queue
    // is full.
    std::optional<BlockRef> EntryRepeatedBy(const uint8_t* packet, size_t size) const;
    // Add for a packet that EntryRepeatedBy gave this entry: the same, without a parse.
    void AddRepeated(BlockRef block, const uint8_t* packet, uint32_t call, bool& duplicate);

    bool IsValid(BlockRef block) const;
    const CRsFecHeader& Header(BlockRef block) const { return m_blocks[block.entry].header; }
    const BlockId& Id(BlockRef block) const { return m_blocks[block.entry].id; }
    uint16_t SymbolLength(BlockRef block) const { return m_blocks[block.entry].symbolLength; }
    uint32_t SymbolCount(BlockRef block) const { return m_blocks[block.entry].symbols; }

    // Whether a queued packet is of this block: its number and its first listed packet.
    bool HoldsBlock(const BlockId& block) const;
    // The version of the first queued packet, in arrival order, of this block number
    // whose header has a version other than this one.
    std::optional<uint8_t> OtherVersionOf(uint16_t blockNumber, uint8_t version) const;
    // The block entry of the packet of this block number that arrived last.
    std::optional<BlockRef> LatestOf(uint16_t blockNumber) const;
    // Whether a queued packet's header lists this media packet; block is then the entry
    // of the first such packet in arrival order. (Asked for every media packet: a
    // plain flag returns cheaper than an optional.)
    bool FirstListing(uint32_t ssrc, uint16_t seq, BlockRef* block) const
    {
        return !m_packets.empty() && SearchListing(ssrc, seq, block);
    }

    // Calls visit(symbol, length, index) for the symbols of a block entry, in arrival order.
    template <typename Visit>
    void ForEachSymbol(BlockRef block, Visit visit) const
    {
        for (const Packet& packet : m_packets) {
            if (packet.entry == block.entry) {
                visit(packet.symbol, packet.length, packet.index);
            }
        }
    }

    // Calls visit(length, index, header) for every queued packet, in arrival order.
    template <typename Visit>
    void ForEachPacket(Visit visit) const
    {
        for (const Packet& packet : m_packets) {
            visit(packet.length, packet.index, m_blocks[packet.entry].header);
        }
    }

    // Removes every packet of this block number or of one before it, the shorter way
    // round the block numbers.
    void DropUpTo(uint16_t blockNumber);
    // Removes the oldest packets until at most limit are left.
    void Trim(size_t limit);
    // Removes the packets stored too many receive calls ago. (Asked at every receive
    // call: the test whether any has expired is inline.)
    void Expire(uint32_t call)
    {
        if (!m_packets.empty() && HasExpired(m_packets.front().storedAtCall, call)) {
            RemoveExpired(call);
        }
    }
    void Clear();

    size_t Size() const { return m_packets.size(); }

private:
    struct Packet {
        uint8_t* symbol;
        uint16_t length;
        uint16_t entry;
        uint8_t index;
        uint32_t storedAtCall;
    };
    struct Block {
        CRsFecHeader header;
        BlockId id;
        uint16_t symbolLength = 0;
        uint32_t symbols = 0;  // 0: the entry is free
        uint32_t generation = 0;
        std::bitset<256> indexes;
    };

    void Store(uint16_t entry, uint8_t index, const uint8_t* symbol, uint16_t length, uint32_t call);
    bool SearchListing(uint32_t ssrc, uint16_t seq, BlockRef* block) const;
    void RemoveExpired(uint32_t call);
    void Release(const Packet& packet);
    // Calls stop = visit(entry) for the block entries in use, by ascending number, until
    // one answers true. The entries in use are those of the queued packets, which are few.
    template <typename Visit>
    void ForEachEntryInUse(Visit visit) const;
    template <typename Drop>
    void RemoveIf(Drop drop);

    std::vector<Block> m_blocks;  // one more than packets can be queued: the spare
    uint16_t m_spare = 0;
    std::vector<Packet> m_packets;
    // Symbol buffers: each allocated once and handed back when its packet leaves.
    std::vector<AlignedBytes> m_buffers;
    std::vector<uint8_t*> m_freeBuffers;
    // The header of the packet queued last, when it is no longer than this, and its entry.
    static constexpr size_t REMEMBERED_HEADER_BYTES = 64;
    std::array<uint8_t, REMEMBERED_HEADER_BYTES> m_lastHeader{};
    size_t m_lastHeaderLength = 0;  // 0: none remembered
    BlockRef m_lastBlock;
    bool m_queuedHeaderWithoutStreams = false;  // for good: headers are no longer remembered
};

}  // namespace DALKVURO
