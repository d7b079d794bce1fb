/*
 * Checks a fixed-size packet store through its public calls alone. Packets go in under a stream
 * number and a sequence number together with a call count that serves as the clock, and a lookup
 * with the same pair and a later count gives back a slot. That slot then leads to the stored
 * symbol, which is the payload behind a two-byte length. The cases cover overwriting, repeats,
 * ageing and removal, and a long mixed run at the end checks that lookups and slots still agree.
 */
#include "fec/decoder/media_ring.h"

#include <gtest/gtest.h>

#include <bitset>
#include <vector>

#include "fec/decoder/decoder_limits.h"

namespace DALKVURO {
namespace {

// The slot must hold a packet: Length() counts the two prefix bytes, so a length of 0 would put
// the end of the range before its start.
std::vector<uint8_t> PayloadOf(const CMediaRing& ring, int slot)
{
    const uint8_t* symbol = ring.Symbol(slot);
    return {symbol + 2, symbol + ring.Length(slot)};
}

TEST(MediaRing, KeepsEachPacketAsItsSourceSymbol)
{
    CMediaRing ring(4);
    const uint8_t payload[] = {0x41, 0x42, 0x43};
    ring.Store(7, 100, payload, sizeof payload, 0);
    const int slot = ring.Find(7, 100, 0);
    ASSERT_NE(slot, CMediaRing::NOT_FOUND);
    // Three payload bytes and the two-byte prefix make 5; the prefix itself counts the payload
    // only, high byte first.
    EXPECT_EQ(ring.Length(slot), 5);
    EXPECT_EQ(ring.Symbol(slot)[0], 0);
    EXPECT_EQ(ring.Symbol(slot)[1], 3);
    EXPECT_EQ(PayloadOf(ring, slot), (std::vector<uint8_t>{0x41, 0x42, 0x43}));
    EXPECT_EQ(ring.Find(7, 101, 0), CMediaRing::NOT_FOUND);
    EXPECT_EQ(ring.Find(8, 100, 0), CMediaRing::NOT_FOUND);
}

TEST(MediaRing, SizesOutsideOneTo128AreBroughtIntoRange)
{
    EXPECT_EQ(CMediaRing(0).Size(), 1U);
    EXPECT_EQ(CMediaRing(129).Size(), 128U);
    EXPECT_EQ(CMediaRing(1000).Size(), 128U);
}

TEST(MediaRing, TheFifthPacketOfFourSlotsPushesOutTheFirst)
{
    CMediaRing ring(4);
    for (uint16_t seq = 0; seq < 5; ++seq) {
        ring.Store(1, seq, nullptr, 0, 0);
    }
    EXPECT_EQ(ring.Find(1, 0, 0), CMediaRing::NOT_FOUND);
    // Numbers 0 to 3 fill slots 0 to 3, then the write index wraps and number 4 takes slot 0.
    EXPECT_EQ(ring.Find(1, 4, 0), 0);
    for (uint16_t seq = 1; seq < 4; ++seq) {
        EXPECT_EQ(ring.Find(1, seq, 0), seq);
    }
}

TEST(MediaRing, ARepeatedPacketReplacesItsCopyAndTakesNoSecondSlot)
{
    CMediaRing ring(4);
    const uint8_t first[] = {1, 2};
    const uint8_t second[] = {9};
    ring.Store(3, 10, first, sizeof first, 0);
    ring.Store(3, 10, second, sizeof second, 1);
    EXPECT_EQ(ring.WriteIndex(), 1U);
    EXPECT_EQ(PayloadOf(ring, ring.Find(3, 10, 1)), std::vector<uint8_t>{9});
}

TEST(MediaRing, SsrcZeroAndNumberZeroAreAPacketLikeAnyOther)
{
    CMediaRing ring(2);
    // An empty slot must not pass for the pair 0/0. Once stored, even an empty payload has length
    // 2, which sets it apart from an unused slot.
    EXPECT_EQ(ring.Find(0, 0, 0), CMediaRing::NOT_FOUND);
    ring.Store(0, 0, nullptr, 0, 0);
    EXPECT_EQ(ring.Find(0, 0, 0), 0);
    EXPECT_EQ(ring.Length(0), 2);
}

TEST(MediaRing, APacketStoredLongAgoIsForgotten)
{
    CMediaRing ring(8);
    ring.Store(5, 1, nullptr, 0, 100);
    // The age must stay below the lifetime: one call less is still found, the exact lifetime is
    // not. A count from before the store finds nothing either.
    EXPECT_EQ(ring.Find(5, 1, 100 + STORED_PACKET_LIFETIME_CALLS - 1), 0);
    EXPECT_EQ(ring.Find(5, 1, 100 + STORED_PACKET_LIFETIME_CALLS), CMediaRing::NOT_FOUND);
    EXPECT_EQ(ring.Find(5, 1, 0), CMediaRing::NOT_FOUND);
}

TEST(MediaRing, DroppingPacketsBelowTheWriteIndexClosesTheGapsInOrder)
{
    CMediaRing ring(8);
    for (uint16_t seq = 0; seq < 5; ++seq) {
        const uint8_t payload[] = {static_cast<uint8_t>(seq)};
        ring.Store(1, seq, payload, 1, 0);
    }
    std::bitset<MAX_RING_SIZE> marked;
    marked[1] = true;
    marked[3] = true;
    marked[6] = true;  // beyond the write index: not looked at
    // Slots 0 to 4 hold numbers 0 to 4. Without slots 1 and 3, number 2 moves to slot 1 and number
    // 4 to slot 2, so writing goes on at 3.
    ring.DropBelowWriteIndex(marked);
    EXPECT_EQ(ring.WriteIndex(), 3U);
    EXPECT_EQ(ring.Find(1, 1, 0), CMediaRing::NOT_FOUND);
    EXPECT_EQ(ring.Find(1, 3, 0), CMediaRing::NOT_FOUND);
    EXPECT_EQ(ring.Find(1, 0, 0), 0);
    EXPECT_EQ(ring.Find(1, 2, 0), 1);
    EXPECT_EQ(ring.Find(1, 4, 0), 2);
    EXPECT_EQ(PayloadOf(ring, 2), std::vector<uint8_t>{4});
}

TEST(MediaRing, DroppingEveryPacketHeldEmptiesTheRingButPacketsBeyondTheWriteIndexStay)
{
    const uint8_t payload[] = {7};
    std::bitset<MAX_RING_SIZE> marked;
    marked[0] = true;
    marked[1] = true;

    CMediaRing all(8);
    for (uint16_t seq = 0; seq < 3; ++seq) {
        all.Store(1, seq, payload, 1, 0);
    }
    all.Store(1, 1, payload, 1, 0);                                                  // a copy replaces its packet
    EXPECT_EQ(all.Find(1, 2, STORED_PACKET_LIFETIME_CALLS), CMediaRing::NOT_FOUND);  // expired
    // Only slots 0 and 1 are marked, yet the ring ends up empty, because the expired lookup has
    // already removed number 2 for good.
    all.DropBelowWriteIndex(marked);
    EXPECT_EQ(all.WriteIndex(), 0U);
    for (uint16_t seq = 0; seq < 3; ++seq) {
        EXPECT_EQ(all.Find(1, seq, 0), CMediaRing::NOT_FOUND);
    }
    all.Store(1, 9, payload, 1, 0);
    EXPECT_EQ(all.Find(1, 9, 0), 0);

    CMediaRing some(4);
    for (uint16_t seq = 0; seq < 6; ++seq) {  // 4 and 5 push out 0 and 1
        some.Store(1, seq, payload, 1, 0);
    }
    some.Store(1, 5, payload, 1, 0);
    // The write index is 2 here, with 4 and 5 below it. Numbers 2 and 3 lie beyond it and keep
    // their slots.
    some.DropBelowWriteIndex(marked);
    EXPECT_EQ(some.WriteIndex(), 0U);
    EXPECT_EQ(some.Find(1, 4, 0), CMediaRing::NOT_FOUND);
    EXPECT_EQ(some.Find(1, 2, 0), 2);
    EXPECT_EQ(some.Find(1, 3, 0), 3);
}

TEST(MediaRing, IndexStaysExactThroughManyOverwritesAndDrops)
{
    // Whatever the hash collisions, over many laps of a full ring with drops in
    // between, every held packet is found in its own slot and nothing else is found.
    CMediaRing ring(128);
    for (uint32_t i = 0; i < 5000; ++i) {
        ring.Store(i % 13U, static_cast<uint16_t>(i * 31U), nullptr, 0, 0);
        if (i % 97 == 0) {
            std::bitset<MAX_RING_SIZE> marked;
            // Just after a wrap the write index is 0, so the marked slot 0 is not below it and
            // nothing is dropped.
            marked[ring.WriteIndex() / 2] = true;
            ring.DropBelowWriteIndex(marked);
        }
    }
    uint32_t held = 0;
    for (int slot = 0; slot < 128; ++slot) {
        if (ring.Length(slot) != 0) {
            ++held;
            EXPECT_EQ(ring.Find(ring.Ssrc(slot), ring.Seq(slot), 0), slot);
        }
    }
    uint32_t found = 0;
    for (uint32_t i = 0; i < 5000; ++i) {
        // 31 is odd, so the 5000 sequence numbers stay distinct in 16 bits and no held packet is
        // counted twice.
        found += ring.Find(i % 13U, static_cast<uint16_t>(i * 31U), 0) != CMediaRing::NOT_FOUND ? 1U : 0U;
    }
    EXPECT_EQ(found, held);
    // Keeps the equality above from passing on a nearly empty ring.
    EXPECT_GT(held, 100U);
    ring.Clear();
    // This is the last pair stored, with no drop after it, so only Clear() can have removed it.
    EXPECT_EQ(ring.Find(4999 % 13U, static_cast<uint16_t>(4999 * 31U), 0), CMediaRing::NOT_FOUND);
}

}  // namespace
}  // namespace DALKVURO
