// What a host sees of the decoder, through the plain-named functions, where a packet or
// a block known by its number alone would lead it astray: a sender that restarts, jumps
// or makes its encoder anew under the same SSRC, a stray number, a block given up and
// its late repair packets, the loss after recovery wherever the host polls, and what
// comes in that no block can hold. A real encoder makes the repair packets and the test
// decides which packets arrive; each case is judged by what was sent (the bytes that
// went in come out, and nothing else does) and by figures worked by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "support/decoder_link.h"
#include "vuro/fec_decoder.h"

namespace {

using vuro_test::Bytes;
using vuro_test::Link;
using vuro_test::SharedLink;

// The places in a block that are lost, by the block's index in its run.
using LostPlaces = std::vector<size_t> (*)(uint32_t block);

// Plays `blocks` blocks of the link's encoder: every packet but the lost ones arrives,
// then every repair packet. Returns the lost packets, in the order sent.
std::vector<Bytes> PlayLossy(Link& link, uint32_t blocks, LostPlaces lost)
{
    std::vector<Bytes> lostPackets;
    for (uint32_t b = 0; b < blocks; ++b) {
        const Link::Block block = link.Next();
        const std::vector<size_t> places = lost(b);
        for (size_t i = 0; i < block.media.size(); ++i) {
            if (std::find(places.begin(), places.end(), i) == places.end()) {
                link.Media(block, i);
            } else {
                lostPackets.push_back(block.media[i]);
            }
        }
        link.Repairs(block, 0, block.repairs.size());
    }
    return lostPackets;
}

std::vector<size_t> OneLostInTurn(uint32_t block)
{
    return {block % 4};
}

std::vector<size_t> FirstAndThirdLost(uint32_t)
{
    return {0, 2};
}

void PlayWhole(Link& link, uint32_t blocks)
{
    for (uint32_t b = 0; b < blocks; ++b) {
        link.Whole(link.Next());
    }
}

TEST(FecDecoderRestart, AnEncoderMadeAnewIsProtectedFromItsFirstBlock)
{
    // K 4, R 1. The first encoder sends whole blocks; the one made anew goes on with the
    // stream's numbers, numbers its blocks from 0 again, and loses packet 1 of each of
    // its first three blocks. Its block numbers are those of blocks the decoder
    // remembers as done unless the first encoder sent more than five; only their first
    // packets tell them apart. Ten blocks before guard that case, which passes already.
    for (const uint32_t before : {1U, 3U, 10U}) {
        SCOPED_TRACE(before);
        Link link(4, 1, 16);
        PlayWhole(link, before);
        link.Restart(static_cast<uint16_t>(1000 + 4 * before), 1);
        const std::vector<Bytes> lost = PlayLossy(link, 3, [](uint32_t) { return std::vector<size_t>{1}; });
        EXPECT_EQ(link.recovered, lost);
        EXPECT_EQ(link.newBlocks, std::vector<uint8_t>(before + 3, 4));
        EXPECT_TRUE(link.unrecoverable.empty());
    }
}

TEST(FecDecoderRestart, APacketOfTheSendersEarlierRunNeverEntersARebuild)
{
    // K 4, R 2. The sender sends 5000..5159 whole, then restarts under the same SSRC,
    // `back` numbers below its next one, with an encoder made anew and new bytes. Its
    // new packets whose numbers the earlier run used must come back as the new run sent
    // them, and all of them must: the decoder sees the restart by a number the ring holds
    // with other bytes, or by a number far behind followed by the next one. A restart
    // that reuses no number the ring still holds and stays near is seen by no decoder:
    // the host that learns of it flushes.
    struct Row {
        const char* name;
        uint32_t ring;
        uint16_t back;
        uint32_t blocks;  // of the new run
        LostPlaces lost;
        bool flush;
    };
    const std::vector<Row> rows = {
        {"2 back, new 5158 and 5160 lost", 128, 2, 1, &FirstAndThirdLost, false},
        {"50 back, ring 128", 128, 50, 50, &OneLostInTurn, false},
        {"150 back, ring 2", 2, 150, 50, &OneLostInTurn, false},
        {"50 back, ring 2, the host flushes at the restart", 2, 50, 50, &OneLostInTurn, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Link link(4, 2, row.ring, 5000);
        PlayWhole(link, 40);
        link.Restart(static_cast<uint16_t>(5160 - row.back), 1);
        if (row.flush) {
            link.FlushAll();
        }
        const std::vector<Bytes> lost = PlayLossy(link, row.blocks, row.lost);
        EXPECT_EQ(link.recovered, lost);
    }
}

TEST(FecDecoderRestart, AfterAJumpTheDecoderStillKnowsWhatArrived)
{
    // The guide's example: a ring of 2, K 4, R 2, packet 0 of each block lost; packet 3
    // pushes packet 1 out, both are rebuilt, and only packet 0 may come back. Ten whole
    // blocks from 1000, then the numbers jump by `jump` and fifty blocks follow. The
    // interval after the first two of them reads the stream's own loss, 48 of 192 before
    // repair and none after. Jumps of 1024 (in order) and 3001 (a stray number that the
    // next one confirms) guard what passes already.
    for (const int32_t jump : {1024, 3001, 32767, 32768, 40000, -2000}) {
        SCOPED_TRACE(jump);
        Link link(4, 2, 2);
        PlayWhole(link, 10);
        link.Metrics();
        link.JumpTo(static_cast<uint16_t>(1040 + jump));
        const auto lostFirst = [](uint32_t) { return std::vector<size_t>{0}; };
        std::vector<Bytes> lost = PlayLossy(link, 2, lostFirst);
        link.Metrics();
        const std::vector<Bytes> later = PlayLossy(link, 48, lostFirst);
        lost.insert(lost.end(), later.begin(), later.end());
        EXPECT_EQ(link.recovered, lost);
        const RSRecoveryMetrics metrics = link.Metrics();
        EXPECT_EQ(metrics.mediaPackets, 190U);  // since the first, 40 + 6 + 144
        EXPECT_EQ(metrics.lossBeforeRecovery, 64);
        EXPECT_EQ(metrics.lossAfterRecovery, 0);
    }
}

TEST(FecDecoderRestart, TheIntervalOfARestartCountsEachRunAgainstItsOwnRange)
{
    // K 4, R 2, one interval: 100..199, then the sender restarts at `second` and sends
    // 100 packets more. Each run counts against its own range: nothing lost at the
    // restart, nothing counted twice. With one packet of each run lost and rebuilt,
    // lossBefore reads 2 of 200 (3); without, 0 (which passes already).
    struct Row {
        const char* name;
        uint16_t second;
        LostPlaces lost;
        uint32_t mediaPackets;
        uint8_t before;
    };
    const LostPlaces none = [](uint32_t) { return std::vector<size_t>{}; };
    const LostPlaces oneInEach = [](uint32_t block) {
        return block == 12 ? std::vector<size_t>{2} : std::vector<size_t>{};
    };
    const std::vector<Row> rows = {
        {"to 40000", 40000, none, 200, 0},
        {"to 40000, one lost in each run", 40000, oneInEach, 198, 3},
        {"2000 back, one lost in each run", 63636, oneInEach, 198, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Link link(4, 2, 16, 100);
        std::vector<Bytes> expected = PlayLossy(link, 25, row.lost);
        link.Restart(row.second, 1);
        const std::vector<Bytes> second = PlayLossy(link, 25, row.lost);
        expected.insert(expected.end(), second.begin(), second.end());
        EXPECT_EQ(link.recovered, expected);
        const RSRecoveryMetrics metrics = link.Metrics();
        EXPECT_EQ(metrics.mediaPackets, row.mediaPackets);
        EXPECT_EQ(metrics.lossBeforeRecovery, row.before);
        EXPECT_EQ(metrics.lossAfterRecovery, 0);
    }
}

TEST(FecDecoderRestart, AStrayNumberChangesNothingInItsStream)
{
    // K 2, R 2, a ring of 1. Block 0 (100, 101) loses 101 and its repair packets come
    // late: 102 has pushed 100 out by then, so 100 is rebuilt with 101, and of block 0
    // only 101 may come back, the host holds 100. Before 102, one stray number 30000
    // ahead of the stream arrives: a media packet, or block 2's repair packets with a
    // header that lists 30104 in place of 104 (forged, or damaged alike on the way),
    // which rebuild block 2 under those numbers. Without a stray, the case passes
    // already.
    enum class Stray { NONE, MEDIA, REPAIR_HEADER };
    for (const Stray stray : {Stray::NONE, Stray::MEDIA, Stray::REPAIR_HEADER}) {
        SCOPED_TRACE(static_cast<int>(stray));
        Link link(2, 2, 1, 100);
        const Link::Block block = link.Next();
        const Link::Block next = link.Next();
        const Link::Block third = link.Next();
        link.Media(block, 0);
        if (stray == Stray::MEDIA) {
            link.Receive(Bytes{0x75, 0x94, 0x00, 0x11, 0x22}, false, 30100);
        }
        if (stray == Stray::REPAIR_HEADER) {
            for (Bytes damaged : third.repairs) {
                // Version 0: the first sequence number of entry 0 stands in bytes 12 and 13.
                constexpr uint16_t FAR = 104 + 30000;
                damaged[12] = static_cast<uint8_t>(FAR >> 8);
                damaged[13] = static_cast<uint8_t>(FAR);
                link.Receive(damaged, true);
            }
        }
        link.Media(next, 0);
        link.Repairs(block, 0, 2);
        std::vector<Bytes> ofBlock;
        for (const Bytes& packet : link.recovered) {
            if (std::find(block.media.begin(), block.media.end(), packet) != block.media.end()) {
                ofBlock.push_back(packet);
            }
        }
        EXPECT_EQ(ofBlock, std::vector<Bytes>{block.media[1]});
    }
}

TEST(FecDecoderRestart, ALostBlockIsReportedOnceWhicheverPassFindsIt)
{
    // K 4, R 1, version 1, a ring of 64. Block 0's media packets arrive, none of its
    // repair packets. Block 1 is lost but for its first `arrivedOfBlock1` packets and its
    // repair packet; block 2 arrives complete with one of its two repair packets and
    // waits for the check of the codec (its first packet, of 1490 bytes, travels in two
    // halves), giving block 1 up; block 3 is lost but for packet 0 and its repair
    // packet; block 4 loses packet 3 and is rebuilt, which gives block 3 up and ends
    // block 2's wait. Of the 20 packets, 13 + arrivedOfBlock1 arrived. The histogram
    // counts blocks 1, 3 and 4 once each: 90 % (18) of the packets come through with
    // blocks missing up to 3 packets rebuilt, not with fewer (in the second row, block 1
    // counted twice would make that 2).
    struct Row {
        const char* name;
        size_t arrivedOfBlock1;
        std::vector<uint32_t> unrecoverable;
    };
    const std::vector<Row> rows = {
        {"block 1 misses 3", 1, {3, 3}},
        {"block 1 misses 2", 2, {2, 3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Link link(4, 1, 64, 1000, 1);
        link.AllMedia(link.Next());
        const Link::Block first = link.Next();
        const Link::Block waiting = link.Next({1490, 100, 100, 100});
        const Link::Block third = link.Next();
        const Link::Block rebuilt = link.Next();
        ASSERT_EQ(waiting.repairs.size(), 2U);
        for (size_t i = 0; i < row.arrivedOfBlock1; ++i) {
            link.Media(first, i);
        }
        link.Repair(first, 0);
        link.AllMedia(waiting);
        link.Repair(waiting, 0);
        link.Media(third, 0);
        link.Repair(third, 0);
        for (size_t i = 0; i < 3; ++i) {
            link.Media(rebuilt, i);
        }
        link.Repair(rebuilt, 0);
        EXPECT_EQ(link.recovered, std::vector<Bytes>{rebuilt.media[3]});
        EXPECT_EQ(link.unrecoverable, row.unrecoverable);
        const RSRecoveryMetrics metrics = link.Metrics();
        EXPECT_EQ(metrics.maxMissingPerBlock, 3);
        EXPECT_EQ(metrics.missingPerBlock90, 3);
    }
}

TEST(FecDecoderRestart, AGivenUpBlockWhosePacketsAllCameIsFinished)
{
    // K 4, R 2. Block 1 loses packets 1 and 2 and has its first repair packet only;
    // block 2, complete, gives it up. Packets 1 and 2 then arrive late, and `later`
    // whole blocks after block 2 block 1's second repair packet comes: the block is
    // finished, so that packet calls nothing. While it still misses packets, it is
    // announced again and judged anew (which passes already).
    struct Row {
        const char* name;
        uint32_t later;
        bool lateArrive;
    };
    const std::vector<Row> rows = {
        {"one block later", 1, true},
        {"seven blocks later", 7, true},
        {"seven blocks later, still missing packets", 7, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Link link(4, 2, 64);
        link.Whole(link.Next());
        const Link::Block block = link.Next();
        link.Media(block, 0);
        link.Media(block, 3);
        link.Repair(block, 0);
        link.Whole(link.Next());
        if (row.lateArrive) {
            link.Media(block, 1);
            link.Media(block, 2);
        }
        PlayWhole(link, row.later);
        link.Repair(block, 1);
        EXPECT_TRUE(link.recovered.empty());
        EXPECT_EQ(link.unrecoverable, std::vector<uint32_t>{2});
        EXPECT_EQ(link.newBlocks, std::vector<uint8_t>(row.later + (row.lateArrive ? 3 : 4), 4));
    }
}

TEST(FecDecoderRestart, TheLossAfterRecoveryCountsWhatCameThroughWhereverTheHostPolls)
{
    // K 4, R 2: 100..107, 103 lost and rebuilt by block 0's repair packets. The host
    // polls right after it came back, or only at the end. Before repair, the second
    // interval misses 103 of 103..107 (51); after repair, 103 came through in the first,
    // which expects it. The interval unpolled passes already.
    struct Figures {
        uint8_t before;
        uint8_t after;
    };
    struct Row {
        const char* name;
        bool pollAfterRebuild;
        std::vector<Figures> intervals;
    };
    const std::vector<Row> rows = {
        {"polled after 103 came back", true, {{0, 0}, {51, 0}}},
        {"polled at the end", false, {{32, 0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Link link(4, 2, 16, 100);
        const Link::Block block = link.Next();
        const Link::Block next = link.Next();
        for (size_t i = 0; i < 3; ++i) {
            link.Media(block, i);
        }
        link.Repairs(block, 0, 2);
        ASSERT_EQ(link.recovered, std::vector<Bytes>{block.media[3]});
        std::vector<RSRecoveryMetrics> intervals;
        if (row.pollAfterRebuild) {
            intervals.push_back(link.Metrics());
        }
        link.Whole(next);
        intervals.push_back(link.Metrics());
        ASSERT_EQ(intervals.size(), row.intervals.size());
        for (size_t i = 0; i < intervals.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(intervals[i].lossBeforeRecovery, row.intervals[i].before);
            EXPECT_EQ(intervals[i].lossAfterRecovery, row.intervals[i].after);
        }
    }
}

TEST(FecDecoderRestart, OneStreamsRebuiltPacketsHideNothingOfAnothersLoss)
{
    // One block for two streams, K 8, R 1: A (1000..1079) and B (2000..2079) in turns,
    // 20 blocks. Block 5 loses B's 2020 and 2021 for good; block 19 loses A's last
    // packet, 1079, which comes back above A's highest received number. After repair
    // 2 of 160 are lost (3); before, 2 of 159 expected (3).
    constexpr uint32_t A = 0xA;
    constexpr uint32_t B = 0xB;
    SharedLink link(8, 1, 0);
    Bytes lastOfA;
    for (uint16_t i = 0; i < 80; ++i) {
        for (const uint32_t ssrc : {A, B}) {
            const auto seq = static_cast<uint16_t>((ssrc == A ? 1000 : 2000) + i);
            const Bytes payload{static_cast<uint8_t>(ssrc), static_cast<uint8_t>(seq >> 8), static_cast<uint8_t>(seq)};
            const bool lost = seq == 2020 || seq == 2021 || seq == 1079;
            if (seq == 1079) {
                lastOfA = payload;
            }
            link.Send(ssrc, seq, payload, !lost);
        }
        if (i % 4 == 3) {
            link.DeliverRepairs();
        }
    }
    EXPECT_EQ(link.recovered, std::vector<Bytes>{lastOfA});
    const RSRecoveryMetrics metrics = link.Metrics();
    EXPECT_EQ(metrics.lossBeforeRecovery, 3);
    EXPECT_EQ(metrics.lossAfterRecovery, 3);
}

TEST(FecDecoderRestart, EveryIntervalWhosePacketsAllCameThroughReadsNoLossAfterRecovery)
{
    // K 4, R 2, one stream in order from 60000, across the wrap: each block loses up to
    // two packets, all rebuilt at its second repair packet. The host polls after about
    // one packet in three, chosen by a seeded generator. Every interval polled when no
    // lost packet is still to come back reads lossAfterRecovery 0.
    Link link(4, 2, 16, 60000);
    std::mt19937 random(36);
    std::set<uint16_t> pending;  // lost and not yet handed back
    link.onRecovered = [&pending](const Bytes& packet) {
        pending.erase(static_cast<uint16_t>(packet[0] << 8 | packet[1]));
    };
    uint32_t judged = 0;
    uint32_t lossy = 0;
    const auto maybePoll = [&] {
        if (random() % 3 != 0) {
            return;
        }
        const RSRecoveryMetrics metrics = link.Metrics();
        if (pending.empty()) {
            ++judged;
            lossy += metrics.lossAfterRecovery != 0 ? 1 : 0;
        }
    };
    for (uint32_t b = 0; b < 4000; ++b) {
        const Link::Block block = link.Next();
        uint32_t lost = 0;
        for (size_t i = 0; i < 4; ++i) {
            if (lost < 2 && random() % 4 == 0) {
                ++lost;
                pending.insert(block.seqs[i]);
            } else {
                link.Media(block, i);
            }
            maybePoll();
        }
        for (size_t r = 0; r < 2; ++r) {
            link.Repair(block, r);
            maybePoll();
        }
        ASSERT_TRUE(pending.empty()) << b;
    }
    EXPECT_GT(judged, 1000U);
    EXPECT_EQ(lossy, 0U) << "of " << judged << " intervals";
}

// A version 0 repair packet of block 1 of the link's stream, carrying the first repair
// symbol, whose header lists `packets` packets from 1004 (at most 64 to an entry), all
// of them in two halves when `halves`.
Bytes ForgedRepair(uint32_t packets, bool halves)
{
    const uint32_t sourceSymbols = halves ? 2 * packets : packets;
    const auto symbols = static_cast<uint8_t>(sourceSymbols);
    Bytes header{0x00, 0x00, 0x00, 0x01, symbols, static_cast<uint8_t>(symbols + 1), symbols, 0};
    uint16_t first = 1004;
    for (uint32_t left = packets; left != 0;) {
        const uint32_t run = left < 64 ? left : 64;
        // The flag of offset d is bit 63 - d of the entry's map: two words beyond 32.
        const uint64_t flags = halves ? ~uint64_t{0} << (64 - run) : 0;
        const uint8_t words = flags == 0 ? 0 : (flags & 0xFFFFFFFFU) != 0 ? 2 : 1;
        const uint32_t ssrc = Link::SSRC;
        const Bytes entry{static_cast<uint8_t>(ssrc >> 24),
                          static_cast<uint8_t>(ssrc >> 16),
                          static_cast<uint8_t>(ssrc >> 8),
                          static_cast<uint8_t>(ssrc),
                          static_cast<uint8_t>(first >> 8),
                          static_cast<uint8_t>(first),
                          static_cast<uint8_t>((run - 1) << 2 | words),
                          0};
        header.insert(header.end(), entry.begin(), entry.end());
        for (uint8_t w = 0; w < words; ++w) {
            const auto word = static_cast<uint32_t>(flags >> (32 * (1 - w)));
            header.insert(header.end(), {static_cast<uint8_t>(word >> 24), static_cast<uint8_t>(word >> 16),
                                         static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)});
        }
        ++header[7];
        first = static_cast<uint16_t>(first + run);
        left -= run;
    }
    header.resize(header.size() + 20, 0x5D);
    return header;
}

TEST(FecDecoderRestart, ARepairPacketOfMoreThan64SourceSymbolsIsRefused)
{
    // K 4, R 1. Block 0 arrives whole; block 1 never does, but a forged repair packet of
    // it lists more source symbols than a block can hold; block 2 then loses packet 0
    // and is rebuilt, which would give block 1 up. The forged packet is refused as it
    // arrives: never announced, given up or counted.
    struct Row {
        const char* name;
        uint32_t packets;
        bool halves;
    };
    const std::vector<Row> rows = {
        {"40 packets in two halves, 80 symbols", 40, true},
        {"65 packets in two entries", 65, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Link link(4, 1, 64);
        link.Whole(link.Next());
        link.Next();
        link.JumpTo(static_cast<uint16_t>(1004 + row.packets));
        EXPECT_EQ(link.Receive(ForgedRepair(row.packets, row.halves), true), 0);
        const Link::Block block = link.Next();
        for (size_t i = 1; i < 4; ++i) {
            link.Media(block, i);
        }
        link.Repair(block, 0);
        EXPECT_EQ(link.recovered, std::vector<Bytes>{block.media[0]});
        EXPECT_EQ(link.newBlocks, (std::vector<uint8_t>{4, 4}));
        EXPECT_TRUE(link.unrecoverable.empty());
        const RSRecoveryMetrics metrics = link.Metrics();
        EXPECT_EQ(metrics.fecPackets, 2U);
        EXPECT_EQ(metrics.maxMissingPerBlock, 1);
    }
}

TEST(FecDecoderRestart, APacketPassedInDuringTheCallbackIsNotHandedBackAfterIt)
{
    // K 4, R 2: packets 1 and 2 lost. As packet 1 comes back, the host passes in a media
    // packet it has just received: packet 2, late, which then must not come back too, or
    // packet 1 itself, which changes nothing (that passes already).
    for (const size_t passedIn : {size_t{2}, size_t{1}}) {
        SCOPED_TRACE(passedIn);
        Link link(4, 2, 16);
        const Link::Block block = link.Next();
        bool passed = false;
        link.onRecovered = [&](const Bytes&) {
            if (!passed) {
                passed = true;
                link.Media(block, passedIn);
            }
        };
        link.Media(block, 0);
        link.Media(block, 3);
        link.Repairs(block, 0, 2);
        std::vector<Bytes> expected{block.media[1]};
        if (passedIn == 1) {
            expected.push_back(block.media[2]);
        }
        EXPECT_EQ(link.recovered, expected);
    }
}

}  // namespace
