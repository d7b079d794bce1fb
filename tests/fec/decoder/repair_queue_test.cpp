/*
 * These tests check how CRepairQueue files repair packets by block, and when it lets them go: at
 * the size limit, by block number or by age. RepairPacket builds real header bytes, and Queue
 * parses them into the queue's own incoming header before adding them. The returned BlockRef then
 * serves to look at the entry. Nothing here decodes a symbol.
 */
#include "fec/decoder/repair_queue.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

namespace DALKVURO {
namespace {

constexpr uint8_t SYMBOL[3] = {0, 1, 9};

// A repair packet of a one-packet block with this number: header, then SYMBOL.
std::vector<uint8_t> RepairPacket(uint16_t blockNumber, uint8_t index, size_t* headerLength)
{
    CRsFecHeader built(0);
    built.AddSourceSymbol(7, 100, false);
    built.SetSourceBlockNumber(blockNumber);
    built.SetNumRepairSymbols(4);
    // The block has one source symbol, so index 0 belongs to that and the four repair symbols have
    // indices 1 to 4.
    built.SetEncSymIdx(index);
    std::vector<uint8_t> bytes(64);
    *headerLength = built.Generate(bytes.data(), bytes.size());
    bytes.resize(*headerLength);
    bytes.insert(bytes.end(), std::begin(SYMBOL), std::end(SYMBOL));
    return bytes;
}

// Parses a one-packet block with this number into the queue's incoming header and queues it.
CRepairQueue::BlockRef Queue(CRepairQueue& queue, uint16_t blockNumber, uint8_t index = 1, uint32_t call = 0)
{
    size_t length = 0;
    const std::vector<uint8_t> bytes = RepairPacket(blockNumber, index, &length);
    // The incoming header is reused from call to call, and the block's identity is taken from it,
    // so it must be cleared and read before Add.
    queue.Incoming().Clear();
    queue.Incoming().Read(bytes.data(), length);
    bool duplicate = false;
    return queue.Add(bytes.data(), length, sizeof SYMBOL, BlockIdOf(queue.Incoming()), call, duplicate);
}

TEST(RepairQueue, HoldsAtMost128PacketsWhateverArrives)
{
    CRepairQueue queue;
    for (uint16_t block = 0; block < 300; ++block) {
        Queue(queue, block);
        EXPECT_LE(queue.Size(), REPAIR_QUEUE_LIMIT);
    }
    // With one packet per block, the 128 that remain of 300 are blocks 172 to 299.
    EXPECT_FALSE(queue.LatestOf(171));  // the oldest went first
    EXPECT_TRUE(queue.LatestOf(172));
}

TEST(RepairQueue, CopiesOfOneBlockShareAnEntryAndEachIndexIsKeptOnce)
{
    CRepairQueue queue;
    const CRepairQueue::BlockRef first = Queue(queue, 3, 1);
    const CRepairQueue::BlockRef second = Queue(queue, 3, 2);
    // Index 2 is already stored for block 3, so this copy changes neither the symbol count nor the
    // size.
    Queue(queue, 3, 2);
    EXPECT_EQ(first.entry, second.entry);
    EXPECT_EQ(queue.SymbolCount(first), 2U);
    EXPECT_EQ(queue.Size(), 2U);
}

TEST(RepairQueue, KnowsThePacketThatRepeatsTheLastHeaderButForItsIndex)
{
    CRepairQueue queue;
    const CRepairQueue::BlockRef block = Queue(queue, 3, 1);
    size_t length = 0;
    std::vector<uint8_t> packet = RepairPacket(3, 2, &length);
    const auto repeated = queue.EntryRepeatedBy(packet.data(), packet.size());
    ASSERT_TRUE(repeated);
    EXPECT_EQ(repeated->entry, block.entry);
    // Starts as true, so the check below shows that AddRepeated writes the flag for a new index as
    // well.
    bool duplicate = true;
    queue.AddRepeated(*repeated, packet.data(), 0, duplicate);
    EXPECT_FALSE(duplicate);
    queue.AddRepeated(*repeated, packet.data(), 0, duplicate);
    EXPECT_TRUE(duplicate);
    EXPECT_EQ(queue.SymbolCount(block), 2U);

    // Another header byte, or a symbol of another length, needs a parse.
    EXPECT_FALSE(queue.EntryRepeatedBy(packet.data(), packet.size() - 1));
    packet[2] ^= 1;
    EXPECT_FALSE(queue.EntryRepeatedBy(packet.data(), packet.size()));
    // So does every packet once the entry is gone.
    packet[2] ^= 1;
    // The bound is inclusive, so block 3 goes. The packet's bytes match the last header again
    // here, which leaves the missing entry as the reason for the refusal.
    queue.DropUpTo(3);
    EXPECT_FALSE(queue.EntryRepeatedBy(packet.data(), packet.size()));
}

TEST(RepairQueue, DropsBlocksUpToANumberTheShorterWayRound)
{
    CRepairQueue queue;
    for (const uint16_t block : {uint16_t{65534}, uint16_t{65535}, uint16_t{0}, uint16_t{1}, uint16_t{20000}}) {
        Queue(queue, block);
    }
    // Distance is taken modulo 65536: 65534 and 65535 are 2 and 1 behind 0, while 20000 is less
    // than half the range ahead.
    queue.DropUpTo(0);
    EXPECT_FALSE(queue.LatestOf(65534));
    EXPECT_FALSE(queue.LatestOf(65535));
    EXPECT_FALSE(queue.LatestOf(0));
    EXPECT_TRUE(queue.LatestOf(1));
    EXPECT_TRUE(queue.LatestOf(20000));  // ahead of 0, not behind it
}

TEST(RepairQueue, ForgetsPacketsStoredTooManyCallsAgo)
{
    CRepairQueue queue;
    const CRepairQueue::BlockRef old = Queue(queue, 1, 1, 10);
    Queue(queue, 2, 1, 20);
    // The first packet's age is now exactly the lifetime, which already counts as too old. The
    // second is 10 calls younger and stays.
    queue.Expire(10 + STORED_PACKET_LIFETIME_CALLS);
    EXPECT_FALSE(queue.IsValid(old));
    EXPECT_EQ(queue.Size(), 1U);
}

}  // namespace
}  // namespace DALKVURO
