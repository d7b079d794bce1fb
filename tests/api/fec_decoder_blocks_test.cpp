// What a host sees of the decoder's judgement of whole blocks, through the plain-named
// functions: a real encoder makes the repair packets, the test decides which packets
// arrive and in which order. Block number 0 and a block that starts at sequence
// number 0 are judged like any other, at the start and after the numbers come round,
// and a block whose sequence numbers cross 65535 -> 0 like the same block elsewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "support/decoder_link.h"
#include "vuro/fec_decoder.h"

namespace {

using vuro_test::Bytes;
using vuro_test::Link;
using vuro_test::SharedLink;

TEST(FecDecoderBlocks, ALosslessStreamGivesNothingUpFromItsFirstBlockOn)
{
    Link link(4, 1, 4);
    for (int b = 0; b < 3; ++b) {
        link.Whole(link.Next());
    }
    EXPECT_TRUE(link.unrecoverable.empty());
    EXPECT_TRUE(link.recovered.empty());
    EXPECT_EQ(link.Metrics().maxMissingPerBlock, 0);
}

TEST(FecDecoderBlocks, ALossyBlockZeroIsRebuiltAtTheFirstRepairPacketThatSuffices)
{
    for (const size_t lost : {size_t{1}, size_t{2}}) {
        SCOPED_TRACE(lost);
        Link link(4, 3, 4);
        const Link::Block block = link.Next();
        for (size_t i = lost; i < 4; ++i) {
            link.Media(block, i);
        }
        for (size_t r = 0; r + 1 < lost; ++r) {
            link.Repair(block, r);
        }
        EXPECT_TRUE(link.recovered.empty());
        link.Repair(block, lost - 1);
        EXPECT_EQ(link.recovered, std::vector<Bytes>(block.media.begin(), block.media.begin() + lost));
    }
}

TEST(FecDecoderBlocks, ACompleteBlockIsDoneAtOnceSoItsLateRepairPacketsRebuildNothing)
{
    // Block B arrives whole with its first repair packet, the ring then fills with
    // block B + 1, and B's other repair packets come late: B was complete, so nothing
    // may come back. Block 0 is judged as block 5 is.
    for (const int first : {0, 5}) {
        SCOPED_TRACE(first);
        Link link(4, 3, 4);
        for (int b = 0; b < first; ++b) {
            link.Whole(link.Next());
        }
        const Link::Block block = link.Next();
        const Link::Block next = link.Next();
        for (size_t i = 0; i < 4; ++i) {
            link.Media(block, i);
        }
        link.Repair(block, 0);
        for (size_t i = 0; i < 3; ++i) {
            link.Media(next, i);
        }
        link.Repair(block, 1);
        link.Repair(block, 2);
        EXPECT_TRUE(link.recovered.empty());
        EXPECT_TRUE(link.unrecoverable.empty());
    }
}

TEST(FecDecoderBlocks, ALateRepairPacketOfADoneBlockGivesUpTheBlockBelow)
{
    // K 4, R 3. Block 1 arrives whole with its first repair packet and is done while
    // block 0 has no repair packet queued; then block 0's first repair packet comes,
    // too few for the two packets it lost. Only block 1's late repair packets judge
    // block 0 now, and the first of them gives it up.
    Link link(4, 3, 16);
    const Link::Block lost = link.Next();
    const Link::Block done = link.Next();
    link.Media(lost, 0);
    link.Media(lost, 3);
    link.AllMedia(done);
    link.Repairs(done, 0, 1);
    link.Repair(lost, 0);
    EXPECT_TRUE(link.unrecoverable.empty());
    link.Repair(done, 1);
    link.Repair(done, 2);
    EXPECT_EQ(link.unrecoverable, std::vector<uint32_t>{2});
    EXPECT_EQ(link.newBlocks, (std::vector<uint8_t>{4, 4}));
    EXPECT_TRUE(link.recovered.empty());
    EXPECT_EQ(link.Metrics().maxMissingPerBlock, 2);
}

TEST(FecDecoderBlocks, AfterEveryWrapOfTheBlockNumbersOnlyTheLostBlocksAreGivenUp)
{
    // Two rounds of the 16-bit block numbers; in each, one block loses two of its five
    // media packets and has one repair packet, too few to rebuild them.
    Link link(5, 1, 5);
    const uint32_t blocks = 2 * 65536 + 3;
    for (uint32_t b = 0; b < blocks; ++b) {
        const Link::Block block = link.Next();
        if (b % 65536 != 1000) {
            link.Whole(block);
            continue;
        }
        link.Media(block, 0);
        link.Media(block, 2);
        link.Media(block, 4);
        link.Repair(block, 0);
    }
    // Two reports; each counts all five symbols, since a ring of one block holds none
    // of the lost block's packets by the time the next block gives it up.
    EXPECT_EQ(link.unrecoverable, (std::vector<uint32_t>{5, 5}));
    EXPECT_TRUE(link.recovered.empty());
}

TEST(FecDecoderBlocks, ALossIsReportedWhenTheBlockThatGivesItUpStartsAtSequenceNumberZero)
{
    // The first block loses two media packets and one of its two repair packets; the
    // second, which loses one packet and is rebuilt, gives the first up.
    for (const uint16_t firstSeq : {uint16_t{65532}, uint16_t{100}}) {
        SCOPED_TRACE(firstSeq);
        Link link(4, 2, 16, firstSeq);
        const Link::Block lost = link.Next();
        const Link::Block rebuilt = link.Next();
        link.Media(lost, 0);
        link.Media(lost, 3);
        link.Repair(lost, 1);
        link.Media(rebuilt, 0);
        link.Media(rebuilt, 1);
        link.Media(rebuilt, 3);
        link.Repair(rebuilt, 0);
        EXPECT_EQ(link.recovered, std::vector<Bytes>{rebuilt.media[2]});
        EXPECT_EQ(link.unrecoverable, std::vector<uint32_t>{2});
        EXPECT_EQ(link.Metrics().maxMissingPerBlock, 2);
    }
}

TEST(FecDecoderBlocks, ALostBlockIsGivenUpWhetherOrNotTheNextBlockWaitsForTheCheckOfTheCode)
{
    // K = 2, R = 1. Block 0 (two packets of 100 bytes) is lost but for its repair
    // packet; block 1 arrives whole with its repair packets; block 2 arrives whole.
    // When block 1's first packet travels in two halves, block 1 cannot spare it for
    // the check of the erasure code and waits: it gives block 0 up all the same, at
    // once or, when block 0's repair packet comes only after it, as its wait ends.
    struct Row {
        const char* name;
        size_t firstOfNext;  // bytes of block 1's first packet
        bool lateRepair;     // block 0's repair packet comes after block 1's packets
    };
    const std::vector<Row> rows = {
        {"next block checked at once", 100, false},
        {"next block waits", 1500, false},
        {"next block waits, repair packet after it", 1500, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const uint8_t version : {uint8_t{0}, uint8_t{1}}) {
            SCOPED_TRACE(int{version});
            Link link(2, 1, 16, 0, version);
            const Link::Block lost = link.Next({100, 100});
            const Link::Block next = link.Next({row.firstOfNext, 100});
            const Link::Block last = link.Next({100, 100});
            if (!row.lateRepair) {
                link.Repairs(lost, 0, lost.repairs.size());
            }
            link.Whole(next);
            if (row.lateRepair) {
                link.Repairs(lost, 0, lost.repairs.size());
            }
            link.Whole(last);
            EXPECT_EQ(link.unrecoverable, std::vector<uint32_t>{2});
            EXPECT_TRUE(link.recovered.empty());
            const RSRecoveryMetrics metrics = link.Metrics();
            EXPECT_EQ(metrics.maxMissingPerBlock, 2);
            EXPECT_EQ(metrics.missingPerBlock90, 2);
        }
    }
}

TEST(FecDecoderBlocks, ALostBlockOfTwoStreamsIsGivenUpWhicheverStreamIsListedFirst)
{
    // As above with two streams in each block, A's packet and B's: block 1's packet of
    // 1500 bytes is listed first (the lower number) or second.
    constexpr uint32_t A = 0xA;
    constexpr uint32_t B = 0xB;
    struct Row {
        const char* name;
        uint16_t firstOfA;
        uint16_t firstOfB;
    };
    const std::vector<Row> rows = {
        {"split packet listed first", 100, 200},
        {"split packet listed second", 200, 100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const uint8_t version : {uint8_t{0}, uint8_t{1}}) {
            SCOPED_TRACE(int{version});
            SharedLink link(2, 1, version);
            for (uint16_t b = 0; b < 3; ++b) {
                for (const auto& [ssrc, first] : {std::pair{A, row.firstOfA}, std::pair{B, row.firstOfB}}) {
                    const auto seq = static_cast<uint16_t>(first + b);
                    Bytes payload(ssrc == A && b == 1 ? 1500 : 100, static_cast<uint8_t>(ssrc));
                    payload[1] = static_cast<uint8_t>(seq);
                    link.Send(ssrc, seq, payload, b != 0);
                }
                link.DeliverRepairs();
            }
            EXPECT_EQ(link.unrecoverable, std::vector<uint32_t>{2});
            EXPECT_TRUE(link.recovered.empty());
            EXPECT_EQ(link.Metrics().maxMissingPerBlock, 2);
        }
    }
}

// 20 packets of K = 4: block 0 loses its second packet (two halves) and has the given
// number of its repair packets, block 1 loses three and is rebuilt, blocks 2 to 4
// arrive whole. With a repair count of 2 per block, 17 of the 20 packets would come
// through (85 %); with 3, all.
void PlayTwentyPackets(Link& link, size_t repairsOfFirst)
{
    const Link::Block first = link.Next({100, 1500, 100, 100});
    const Link::Block second = link.Next();
    for (const size_t i : {0, 2, 3}) {
        link.Media(first, i);
    }
    link.Repairs(first, 0, std::min(repairsOfFirst, first.repairs.size()));
    link.Media(second, 3);
    link.Repairs(second, 0, second.repairs.size());
    for (int b = 0; b < 3; ++b) {
        link.Whole(link.Next());
    }
}

TEST(FecDecoderBlocks, TheLossFiguresCountPacketsAndTheHistogramKeysSourceSymbols)
{
    // A packet of 1500 bytes travels in two halves: rebuilt or lost, it is one packet of
    // the losses and of the 90-percent point's share, but two symbols of the histogram's
    // keys (the repair symbols a block needs). A script plays the blocks.
    using Script = void (*)(Link&);
    struct Figures {
        uint8_t before;
        uint8_t after;
        uint8_t maxMissing;
        uint8_t missing90;
    };
    struct Row {
        const char* name;
        uint8_t k;
        uint8_t r;
        std::vector<uint32_t> unrecoverable;
        Figures figures;
        Script script;
    };
    const std::vector<Row> rows = {
        // 0 and 1 (two halves, rebuilt); 3; 2 lost: 3 of 4 packets after repair.
        {"a rebuilt packet in halves",
         2,
         1,
         {},
         {128, 64, 2, 2},
         [](Link& link) {
             const Link::Block first = link.Next({100, 1500});
             const Link::Block second = link.Next({100, 100});
             link.Media(first, 0);
             link.Repairs(first, 0, first.repairs.size());
             link.Media(second, 1);
         }},
        {"the 90-percent point over a rebuilt packet in halves",
         4,
         3,
         {},
         {51, 0, 3, 3},
         [](Link& link) { PlayTwentyPackets(link, 64); }},
        // Block 0 has one repair packet only and is given up by block 1.
        {"the 90-percent point over a lost packet in halves",
         4,
         3,
         {2},
         {51, 13, 3, 3},
         [](Link& link) { PlayTwentyPackets(link, 1); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const uint8_t version : {uint8_t{0}, uint8_t{1}}) {
            SCOPED_TRACE(int{version});
            Link link(row.k, row.r, 64, 0, version);
            row.script(link);
            EXPECT_EQ(link.unrecoverable, row.unrecoverable);
            const RSRecoveryMetrics metrics = link.Metrics();
            EXPECT_EQ(metrics.lossBeforeRecovery, row.figures.before);
            EXPECT_EQ(metrics.lossAfterRecovery, row.figures.after);
            EXPECT_EQ(metrics.maxMissingPerBlock, row.figures.maxMissing);
            EXPECT_EQ(metrics.missingPerBlock90, row.figures.missing90);
        }
    }
}

TEST(FecDecoderBlocks, ABlockAcrossTheSequenceWrapIsTheSameBlockAsAnywhereElse)
{
    // One block of four packets, from 1000 and across 65535 -> 0, handed to the encoder
    // in `given` order; the decoder gets all but the lost ones, then every repair packet.
    struct Row {
        const char* name;
        uint8_t version;
        uint8_t r;
        size_t size;                // bytes of each packet
        uint16_t acrossFrom;        // the first number of the block across the wrap
        std::vector<size_t> given;  // places in the block, in the order handed over
        std::vector<size_t> lost;
        size_t repairLength;  // of each repair packet, from 1000
        // Version 1 counts offsets without the wrap, so the block across it takes a
        // second entry of 8 bytes; version 0 goes on from 65535 to 0 in one entry.
        size_t extraHeader;
        bool rebuilt;
    };
    const std::vector<Row> rows = {
        {"version 0", 0, 2, 20, 65534, {0, 1, 2, 3}, {1, 2}, 38, 0, true},
        {"version 1", 1, 2, 20, 65534, {0, 1, 2, 3}, {1, 2}, 38, 8, true},
        {"version 0, handed over out of order", 0, 2, 20, 65534, {1, 0, 3, 2}, {1, 2}, 38, 0, true},
        {"version 1, handed over out of order", 1, 2, 20, 65534, {1, 0, 3, 2}, {1, 2}, 38, 8, true},
        {"version 0, 0 handed over before 65535", 0, 2, 20, 65535, {1, 0, 2, 3}, {0, 1}, 38, 0, true},
        {"version 1, 0 handed over before 65535", 1, 2, 20, 65535, {1, 0, 2, 3}, {0, 1}, 38, 8, true},
        // Whole, a 1470-byte packet still fits one repair packet, which cannot bring back two.
        {"version 0, 1470-byte packets", 0, 1, 1470, 65534, {0, 1, 2, 3}, {1, 2}, 1488, 0, false},
        {"version 0, 1460-byte packets", 0, 1, 1460, 65534, {0, 1, 2, 3}, {2}, 1478, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::vector<size_t>> lengths;
        for (const uint16_t first : {uint16_t{1000}, row.acrossFrom}) {
            SCOPED_TRACE(first);
            Link link(4, row.r, 16, first, row.version);
            const Link::Block block = link.Next(std::vector<size_t>(4, row.size), row.given);
            for (size_t i = 0; i < 4; ++i) {
                if (std::find(row.lost.begin(), row.lost.end(), i) == row.lost.end()) {
                    link.Media(block, i);
                }
            }
            for (size_t i = 0; i < block.repairs.size(); ++i) {
                link.Repair(block, i);
            }
            std::vector<Bytes> expected;
            for (const size_t i : row.lost) {
                if (row.rebuilt) {
                    expected.push_back(block.media[i]);
                }
            }
            EXPECT_EQ(link.recovered, expected);
            lengths.emplace_back();
            for (const Bytes& repair : block.repairs) {
                lengths.back().push_back(repair.size());
            }
        }
        EXPECT_EQ(lengths[0], std::vector<size_t>(row.r, row.repairLength));
        EXPECT_EQ(lengths[1], std::vector<size_t>(row.r, row.repairLength + row.extraHeader));
    }
}

TEST(FecDecoderBlocks, EachStreamOfASharedBlockComesBackInTheOrderItWasSent)
{
    // One block for two streams: A crosses the wrap, B does not. A loses 65535 and 0,
    // B loses 701.
    constexpr uint32_t A = 0xA;
    constexpr uint32_t B = 0xB;
    const std::vector<std::pair<uint32_t, uint16_t>> sent = {{A, 65534}, {B, 700}, {A, 65535}, {B, 701},
                                                             {A, 0},     {B, 702}, {A, 1},     {B, 703}};
    for (const uint8_t version : {uint8_t{0}, uint8_t{1}}) {
        SCOPED_TRACE(int{version});
        SharedLink link(8, 3, version);
        std::vector<Bytes> lostOfA;
        std::vector<Bytes> lostOfB;
        for (const auto& [ssrc, seq] : sent) {
            const Bytes payload{static_cast<uint8_t>(ssrc), static_cast<uint8_t>(seq >> 8), static_cast<uint8_t>(seq)};
            const bool lost = seq == 65535 || seq == 0 || seq == 701;
            if (lost) {
                (ssrc == A ? lostOfA : lostOfB).push_back(payload);
            }
            link.Send(ssrc, seq, payload, !lost);
        }
        link.DeliverRepairs();
        std::vector<Bytes> ofA;
        std::vector<Bytes> ofB;
        for (const Bytes& packet : link.recovered) {
            (packet[0] == A ? ofA : ofB).push_back(packet);
        }
        EXPECT_EQ(ofA, lostOfA);
        EXPECT_EQ(ofB, lostOfB);
    }
}

TEST(FecDecoderBlocks, TheStreamsOfASharedBlockComeBackInOneOrderWhereverTheirNumbersStart)
{
    // One block for two streams, handed over in turns from A; B's numbers are A's
    // + 40000, above A's from 1000 and come round below them from 31000. Each stream
    // loses two packets; they come back A's first, as A's first packet came first.
    constexpr uint32_t A = 0xA;
    constexpr uint32_t B = 0xB;
    for (const uint8_t version : {uint8_t{0}, uint8_t{1}}) {
        SCOPED_TRACE(int{version});
        for (const uint16_t a : {uint16_t{1000}, uint16_t{31000}}) {
            SCOPED_TRACE(a);
            SharedLink link(8, 4, version);
            for (uint8_t i = 0; i < 8; ++i) {
                const uint32_t ssrc = i % 2 == 0 ? A : B;
                const auto seq = static_cast<uint16_t>(a + (ssrc == B ? 40000 : 0) + i / 2);
                // Named by its stream and place, not by its number.
                link.Send(ssrc, seq, Bytes{static_cast<uint8_t>(ssrc), i}, i != 2 && i != 3 && i != 4 && i != 7);
            }
            link.DeliverRepairs();
            const std::vector<Bytes> expected = {{A, 2}, {A, 4}, {B, 3}, {B, 7}};
            EXPECT_EQ(link.recovered, expected);
        }
    }
}

TEST(FecDecoderBlocks, ACompleteBlockIsNeverGivenUpAtAnyRingSize)
{
    // K = 5, R = 1, version 1, nothing lost. Block 0 has one packet of 1490 bytes, sent
    // in two halves (6 symbols, 2 repair packets); listed first, that packet cannot be
    // spared for the decoder's check of the codec, so block 0 waits for it. Block 1
    // then pushes block 0's packets out of a small ring before judging it. From 65532
    // the last packet is number 0, which a listing by plain numbers would put first.
    struct Row {
        const char* name;
        size_t split;  // place of the 1490-byte packet in block 0
        uint16_t firstSeq;
    };
    const std::vector<Row> rows = {
        {"split packet first", 0, 1000},
        {"split packet first, across the wrap", 0, 65534},
        {"split packet last", 4, 1000},
        {"split packet last, across the wrap", 4, 65532},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (uint32_t ring = 5; ring <= 9; ++ring) {
            SCOPED_TRACE(ring);
            Link link(5, 1, ring, row.firstSeq, 1);
            std::vector<size_t> sizes(5, 100);
            sizes[row.split] = 1490;
            const Link::Block block = link.Next(sizes);
            const Link::Block next = link.Next(std::vector<size_t>(5, 100));
            ASSERT_EQ(block.repairs.size(), 2U);
            link.Whole(block);
            link.Whole(next);
            EXPECT_TRUE(link.unrecoverable.empty());
            EXPECT_TRUE(link.recovered.empty());
            EXPECT_EQ(link.newBlocks, (std::vector<uint8_t>{6, 5}));
            const RSRecoveryMetrics metrics = link.Metrics();
            EXPECT_EQ(metrics.maxMissingPerBlock, 0);
            EXPECT_EQ(metrics.missingPerBlock90, 0);
        }
    }
}

TEST(FecDecoderBlocks, TheLateRepairPacketsOfAWaitingCompleteBlockBringNothingBack)
{
    // Block 0 arrives whole with its first repair packet and waits for the check of the
    // codec, as above; its other five repair packets come late: after block 1's media
    // packets have pushed four of its five packets out of the ring, before or after
    // block 1's repair packets (they would be enough to rebuild those four, which had
    // arrived), or after block 1, rebuilt before block 0 came, had a late repair packet
    // of its own, which drops block 0's queued one. A script returns the packets that
    // must come back.
    using Script = std::vector<Bytes> (*)(Link&, const Link::Block& block, const Link::Block& next);
    struct Row {
        const char* name;
        Script script;
        std::vector<uint8_t> announced;  // source symbols of each block announced
    };
    const std::vector<Row> rows = {
        {"after block 1 is done",
         [](Link& link, const Link::Block& block, const Link::Block& next) {
             link.AllMedia(block);
             link.Repairs(block, 0, 1);
             link.Whole(next);
             link.Repairs(block, 1, 6);
             return std::vector<Bytes>{};
         },
         {6, 5}},
        {"before block 1 is done",
         [](Link& link, const Link::Block& block, const Link::Block& next) {
             link.AllMedia(block);
             link.Repairs(block, 0, 1);
             link.AllMedia(next);
             link.Repairs(block, 1, 6);
             link.Repairs(next, 0, 5);
             return std::vector<Bytes>{};
         },
         {6, 5}},
        {"after a late repair packet of block 1, rebuilt before",
         [](Link& link, const Link::Block& block, const Link::Block& next) {
             for (const size_t i : {0, 1, 3, 4}) {
                 link.Media(next, i);
             }
             link.Repairs(next, 0, 1);
             link.AllMedia(block);
             link.Repairs(block, 0, 1);
             link.Repairs(next, 1, 2);
             link.Repairs(block, 1, 6);
             return std::vector<Bytes>{next.media[2]};
         },
         {5, 6}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Link link(5, 5, 6, 1000, 1);
        const Link::Block block = link.Next({1490, 100, 100, 100, 100});
        const Link::Block next = link.Next(std::vector<size_t>(5, 100));
        ASSERT_EQ(block.repairs.size(), 6U);
        ASSERT_EQ(next.repairs.size(), 5U);
        EXPECT_EQ(link.recovered, row.script(link, block, next));
        EXPECT_TRUE(link.unrecoverable.empty());
        EXPECT_EQ(link.newBlocks, row.announced);
    }
}

TEST(FecDecoderBlocks, AFinishedBlockNeverComesBackHoweverLateItsRepairPackets)
{
    // K 2, R 3, one stream. Block 0 is rebuilt from packet 1 and its first repair packet,
    // or arrives whole with it; `later` whole blocks follow, then block 0's other two
    // repair packets. They count as repair packets and do nothing else, beyond the five
    // blocks the decoder remembers as within. The block after them still loses its
    // first packet and is rebuilt.
    struct Row {
        const char* name;
        bool lost;  // packet 0 of block 0
    };
    const std::vector<Row> rows = {{"rebuilt", true}, {"complete", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const uint8_t version : {uint8_t{0}, uint8_t{1}}) {
            SCOPED_TRACE(int{version});
            for (uint32_t later = 1; later <= 8; ++later) {
                SCOPED_TRACE(later);
                Link link(2, 3, 16, 1000, version);
                const Link::Block block = link.Next();
                link.Media(block, 1);
                if (!row.lost) {
                    link.Media(block, 0);
                }
                link.Repair(block, 0);
                for (uint32_t b = 0; b < later; ++b) {
                    link.Whole(link.Next());
                }
                link.Repairs(block, 1, 3);
                std::vector<Bytes> expected;
                if (row.lost) {
                    expected.push_back(block.media[0]);
                }
                EXPECT_EQ(link.recovered, expected);
                EXPECT_EQ(link.newBlocks, std::vector<uint8_t>(later + 1, 2));
                const RSRecoveryMetrics metrics = link.Metrics();
                EXPECT_EQ(metrics.fecPackets, 3 * later + 3);
                EXPECT_EQ(metrics.maxMissingPerBlock, row.lost ? 1 : 0);
                EXPECT_EQ(metrics.lossAfterRecovery, 0);

                const Link::Block after = link.Next();
                link.Media(after, 1);
                link.Repair(after, 0);
                expected.push_back(after.media[0]);
                EXPECT_EQ(link.recovered, expected);
                EXPECT_TRUE(link.unrecoverable.empty());
            }
        }
    }
}

TEST(FecDecoderBlocks, ABlockReorderedOrNumberedAgainIsStillRebuilt)
{
    // K 2, R 1. Block 0 loses packet 0 and its repair packet comes after block 1, or
    // after 7 blocks whose packets were handed over whole; or a sender whose encoder
    // starts again numbers its next block 0 once more, beyond the five blocks the
    // decoder remembers, and that block too loses packet 0.
    struct Row {
        const char* name;
        uint32_t between;  // whole blocks
        bool restart;
    };
    const std::vector<Row> rows = {
        {"behind the next block", 1, false},
        {"behind seven blocks", 7, false},
        {"numbered 0 again after seven blocks", 7, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const uint8_t version : {uint8_t{0}, uint8_t{1}}) {
            SCOPED_TRACE(int{version});
            Link first(2, 1, 32, 1000, version);
            const Link::Block block = first.Next();
            std::vector<Link::Block> between;
            for (uint32_t b = 0; b < row.between; ++b) {
                between.push_back(first.Next());
            }
            if (!row.restart) {
                first.Media(block, 1);
                for (const Link::Block& b : between) {
                    first.Whole(b);
                }
                first.Repair(block, 0);
                EXPECT_EQ(first.recovered, std::vector<Bytes>{block.media[0]});
                continue;
            }
            first.Whole(block);
            for (const Link::Block& b : between) {
                first.Whole(b);
            }
            // The restarted encoder goes on with the stream's numbers.
            const auto next = static_cast<uint16_t>(1000 + 2 * (row.between + 1));
            Link restarted(2, 1, 32, next, version);
            const Link::Block again = restarted.Next();
            first.Media(again, 1);
            first.Repair(again, 0);
            EXPECT_EQ(first.recovered, std::vector<Bytes>{again.media[0]});
        }
    }
}

TEST(FecDecoderBlocks, APacketPushedOutOfTheRingIsNotHandedBack)
{
    // A ring of 2, K 4: the packets that arrived and were pushed out are rebuilt with
    // the lost ones, but only the lost ones come back, and the count of the block's
    // rebuilt symbols is theirs. Packet 0 may travel in two halves.
    struct Row {
        const char* name;
        std::vector<size_t> sizes;
        uint8_t r;
        std::vector<size_t> lost;
        uint8_t handedBackSymbols;
    };
    const std::vector<Row> rows = {
        {"one lost, one pushed out", {100, 100, 100, 100}, 2, {0}, 1},
        {"none lost, two pushed out", {100, 100, 100, 100}, 2, {}, 0},
        {"the last lost, the first in halves pushed out", {1490, 100, 100, 100}, 3, {3}, 1},
        {"the first in halves lost, one pushed out", {1490, 100, 100, 100}, 3, {0}, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const uint8_t version : {uint8_t{0}, uint8_t{1}}) {
            SCOPED_TRACE(int{version});
            Link link(4, row.r, 2, 1000, version);
            const Link::Block block = link.Next(row.sizes);
            std::vector<Bytes> expected;
            for (size_t i = 0; i < 4; ++i) {
                if (std::find(row.lost.begin(), row.lost.end(), i) == row.lost.end()) {
                    link.Media(block, i);
                } else {
                    expected.push_back(block.media[i]);
                }
            }
            link.Repairs(block, 0, block.repairs.size());
            EXPECT_EQ(link.recovered, expected);
            EXPECT_EQ(link.LastRecoveryCount(), row.handedBackSymbols);
            EXPECT_EQ(link.Metrics().lossAfterRecovery, 0);
        }
    }
}

}  // namespace
