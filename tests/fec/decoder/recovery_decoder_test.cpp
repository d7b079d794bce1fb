#include "fec/decoder/recovery_decoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fec/decoder/decoder_limits.h"
#include "fec/decoder/repair_block.h"
#include "frame/log.h"

namespace DALKVURO {
namespace {

using testing_support::Media;

using testing_support::Bytes;
using testing_support::MediaRun;
using testing_support::RepairPackets;

class RecoveryDecoder : public testing::Test {
protected:
    RecoveryDecoder() { decoder.registerProtectionStatusCBs(&OnUnrecoverable, &OnNewBlock); }

    static void OnRecovered(void* ctx, const uint8_t* packet, size_t length)
    {
        auto* self = static_cast<RecoveryDecoder*>(ctx);
        self->delivered.emplace_back(packet, packet + length);
        if (self->onDelivery) {
            self->onDelivery(Bytes(packet, packet + length));
        }
    }
    static void OnUnrecoverable(void* ctx, uint32_t lost)
    {
        static_cast<RecoveryDecoder*>(ctx)->unrecoverable.push_back(lost);
    }
    static void OnNewBlock(void* ctx, uint8_t k) { static_cast<RecoveryDecoder*>(ctx)->newBlocks.push_back(k); }

    int Give(const Media& m) { return decoder.receiveInd(m.ssrc, m.seq, m.payload.data(), m.payload.size(), false); }
    int Repair(const Bytes& packet, uint16_t seq = 0)
    {
        return decoder.receiveInd(0, seq, packet.data(), packet.size(), true);
    }

    std::vector<Bytes> delivered;
    std::vector<uint32_t> unrecoverable;
    std::vector<uint8_t> newBlocks;
    std::function<void(const Bytes&)> onDelivery;
    CVuroRSRecoveryDecoder decoder{this, &OnRecovered, 64, 1};
};

TEST_F(RecoveryDecoder, RebuildsTheLostPacketOnceAndCountsIt)
{
    const std::vector<Media> block = MediaRun(7, 100, 4, 30);
    const std::vector<Bytes> repairs = RepairPackets(block, 0, 2);
    Give(block[0]);
    Give(block[1]);
    Give(block[3]);
    EXPECT_EQ(Repair(repairs[0]), 1);
    ASSERT_EQ(delivered.size(), 1U);
    EXPECT_EQ(delivered[0], block[2].payload);
    EXPECT_EQ(decoder.getLastBlockRecoveryCount(), 1);
    EXPECT_EQ(newBlocks, std::vector<uint8_t>{4});

    EXPECT_EQ(Repair(repairs[1]), 0);  // the block is done
    EXPECT_EQ(delivered.size(), 1U);
    EXPECT_EQ(newBlocks.size(), 1U);
}

TEST_F(RecoveryDecoder, WaitsUntilTheBlockHoldsEnoughSymbols)
{
    const std::vector<Media> block = MediaRun(7, 100, 4, 30);
    const std::vector<Bytes> repairs = RepairPackets(block, 3, 2);
    EXPECT_EQ(Repair(repairs[0]), 0);
    Give(block[0]);
    EXPECT_EQ(Give(block[3]), 0);
    EXPECT_TRUE(delivered.empty());
    // The second repair packet makes the block recoverable; delivery is in symbol order.
    EXPECT_EQ(Repair(repairs[1]), 1);
    EXPECT_EQ(delivered, (std::vector<Bytes>{block[1].payload, block[2].payload}));
}

TEST_F(RecoveryDecoder, AMediaPacketCanCompleteTheRecovery)
{
    const std::vector<Media> block = MediaRun(1, 10, 3, 5);
    const std::vector<Bytes> repairs = RepairPackets(block, 1, 1);
    EXPECT_EQ(Repair(repairs[0]), 0);
    EXPECT_EQ(Give(block[2]), 0);
    EXPECT_EQ(Give(block[0]), 1);
    EXPECT_EQ(delivered, std::vector<Bytes>{block[1].payload});
}

TEST_F(RecoveryDecoder, APacketSentInTwoHalvesComesBackWhole)
{
    std::vector<Media> block = MediaRun(9, 500, 3, 41);
    block[1].fragmented = true;
    const std::vector<Bytes> repairs = RepairPackets(block, 0, 2);
    Give(block[0]);
    Give(block[2]);
    EXPECT_EQ(Repair(repairs[0]), 0);
    EXPECT_EQ(Repair(repairs[1]), 1);
    EXPECT_EQ(delivered, std::vector<Bytes>{block[1].payload});
    EXPECT_EQ(decoder.getLastBlockRecoveryCount(), 2);
}

TEST_F(RecoveryDecoder, HalvesOfAOneBytePacketEnterTheDecodeLikeAnyOther)
{
    // A present packet of one byte has an empty second half; leaving it out would
    // leave the block one symbol short.
    std::vector<Media> block = MediaRun(9, 500, 3, 20);
    block[0].payload = {0x5A};
    block[0].fragmented = true;
    const std::vector<Bytes> repairs = RepairPackets(block, 0, 1);
    Give(block[0]);
    Give(block[2]);
    EXPECT_EQ(Repair(repairs[0]), 1);
    EXPECT_EQ(delivered, std::vector<Bytes>{block[1].payload});
}

TEST_F(RecoveryDecoder, AnEmptyRebuiltPacketIsPassedOverAndTheOthersStillCome)
{
    std::vector<Media> block = MediaRun(2, 0, 4, 12);
    block[1].payload.clear();
    const std::vector<Bytes> repairs = RepairPackets(block, 0, 2);
    Give(block[0]);
    Give(block[3]);
    Repair(repairs[0]);
    EXPECT_EQ(Repair(repairs[1]), 1);
    EXPECT_EQ(delivered, std::vector<Bytes>{block[2].payload});
}

TEST_F(RecoveryDecoder, KeepsMediaPacketsOfUpTo1502Bytes)
{
    const std::vector<Media> block = MediaRun(2, 7, 2, 1502);
    const std::vector<Bytes> repairs = RepairPackets(block, 0, 1);
    Media tooLong = block[0];
    tooLong.payload.push_back(0);
    Give(tooLong);  // not kept, so the block still misses its first packet
    Give(block[1]);
    EXPECT_EQ(Repair(repairs[0]), 1);
    EXPECT_EQ(delivered, std::vector<Bytes>{block[0].payload});
}

TEST_F(RecoveryDecoder, WorksForVersionOneHeadersAndSsrcZero)
{
    std::vector<Media> block = MediaRun(0, 0, 5, 17);
    block[2].fragmented = true;
    const std::vector<Bytes> repairs = RepairPackets(block, 0, 4, 1);
    Give(block[0]);
    Give(block[4]);
    Repair(repairs[0]);
    Repair(repairs[1]);
    Repair(repairs[3]);
    EXPECT_EQ(Repair(repairs[2]), 1);
    EXPECT_EQ(delivered, (std::vector<Bytes>{block[1].payload, block[2].payload, block[3].payload}));
}

TEST_F(RecoveryDecoder, DuplicatedMediaAndRepairPacketsCountOnce)
{
    const std::vector<Media> block = MediaRun(4, 40, 4, 25);
    const std::vector<Bytes> repairs = RepairPackets(block, 0, 2);
    Give(block[0]);
    Give(block[0]);
    Give(block[1]);
    // Two copies of one packet and of one repair symbol are still two symbols short of four.
    EXPECT_EQ(Repair(repairs[0]), 0);
    EXPECT_EQ(Repair(repairs[0]), 0);
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(Repair(repairs[1]), 1);
    EXPECT_EQ(delivered, (std::vector<Bytes>{block[2].payload, block[3].payload}));
}

TEST_F(RecoveryDecoder, OfTwoMediaPacketsWithOneNumberTheNewerServes)
{
    const std::vector<Media> block = MediaRun(4, 40, 3, 25);
    const std::vector<Bytes> repairs = RepairPackets(block, 0, 1);
    Media stale = block[0];
    stale.payload.assign(25, 0xEE);
    Give(stale);
    Give(block[0]);
    Give(block[1]);
    EXPECT_EQ(Repair(repairs[0]), 1);
    EXPECT_EQ(delivered, std::vector<Bytes>{block[2].payload});
}

TEST_F(RecoveryDecoder, SymbolsOfDifferentBlockDescriptionsAreNeverCombined)
{
    // Block 0 of a sender that restarted lists other packets; a truncated repair packet
    // has a shorter symbol. Neither may join the two symbols of the block.
    const std::vector<Media> block = MediaRun(4, 40, 4, 25);
    const std::vector<Bytes> repairs = RepairPackets(block, 0, 3);
    const std::vector<Bytes> restarted = RepairPackets(MediaRun(4, 900, 4, 25), 0, 3);
    Bytes truncated = repairs[2];
    truncated.pop_back();
    Give(block[0]);
    Give(block[1]);
    EXPECT_EQ(Repair(repairs[0]), 0);
    EXPECT_EQ(Repair(restarted[1]), 0);
    EXPECT_EQ(Repair(truncated), 0);
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(Repair(repairs[1]), 1);
    EXPECT_EQ(delivered, (std::vector<Bytes>{block[2].payload, block[3].payload}));
}

TEST_F(RecoveryDecoder, ARepairPacketWhoseIndexIsNoRepairSymbolIsRefused)
{
    const std::vector<Media> block = MediaRun(4, 40, 2, 25);
    const std::vector<Bytes> repairs = RepairPackets(block, 0, 1);
    for (const uint8_t index : {uint8_t{0}, uint8_t{1}, uint8_t{3}, uint8_t{200}}) {
        Bytes forged = repairs[0];
        CRsFecHeader::SetEncSymIdxOnHeader(index, forged.data());
        EXPECT_EQ(Repair(forged), 0);
    }
    EXPECT_TRUE(newBlocks.empty());  // nothing was stored
    EXPECT_EQ(Give(block[0]), 0);
    EXPECT_EQ(Repair(repairs[0]), 1);
    EXPECT_EQ(delivered, std::vector<Bytes>{block[1].payload});
}

TEST_F(RecoveryDecoder, AStaleMediaPacketOfAnEarlierRoundIsNotUsed)
{
    // The stream's number 5 came by long ago with other bytes; after the sequence
    // space came round, block 9 lists 5 and 6 again.
    Media old{3, 5, Bytes(10, 0x11)};
    Give(old);
    const Bytes junk(3, 0);
    for (uint32_t i = 0; i < STORED_PACKET_LIFETIME_CALLS; ++i) {
        decoder.receiveInd(0, 0, junk.data(), junk.size(), true);
    }
    const std::vector<Media> block = MediaRun(3, 5, 2, 10);
    const std::vector<Bytes> repairs = RepairPackets(block, 9, 2);
    EXPECT_EQ(Repair(repairs[0]), 0);
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(Give(block[0]), 1);
    EXPECT_EQ(delivered, std::vector<Bytes>{block[1].payload});
}

TEST_F(RecoveryDecoder, ARepairPacketQueuedLongAgoIsForgotten)
{
    const std::vector<Media> block = MediaRun(3, 5, 2, 10);
    const std::vector<Bytes> repairs = RepairPackets(block, 9, 1);
    Repair(repairs[0]);
    const Bytes junk(3, 0);
    for (uint32_t i = 0; i < STORED_PACKET_LIFETIME_CALLS; ++i) {
        decoder.receiveInd(0, 0, junk.data(), junk.size(), true);
    }
    EXPECT_EQ(Give(block[0]), 0);
    EXPECT_TRUE(delivered.empty());
}

TEST_F(RecoveryDecoder, PacketsThatGrowTooOldBetweenTwoRepairPacketsOfTheirBlockAreNotUsed)
{
    const std::vector<Media> block = MediaRun(3, 5, 3, 10);
    const std::vector<Bytes> repairs = RepairPackets(block, 9, 2);
    Give(block[0]);
    EXPECT_EQ(Repair(repairs[0]), 0);  // two packets are missing; wait for one more symbol
    // Calls that change nothing stored, until the media packet is too old and the
    // first repair packet just young enough still.
    const Bytes junk(3, 0);
    for (uint32_t i = 0; i < STORED_PACKET_LIFETIME_CALLS - 2; ++i) {
        decoder.receiveInd(0, 0, junk.data(), junk.size(), true);
    }
    EXPECT_EQ(Repair(repairs[1]), 0);
    EXPECT_TRUE(delivered.empty());
}

TEST_F(RecoveryDecoder, TheFlushOfABlockDropsQueuedBlocksJustBeforeItAcrossTheWrap)
{
    // Block 65535 waits for a second symbol; block 1 completes and is flushed, which
    // drops 65535's queued symbol, so one more symbol of 65535 is not enough.
    const std::vector<Media> before = MediaRun(1, 65000, 3, 8);
    const std::vector<Bytes> beforeRepairs = RepairPackets(before, 65535, 2);
    Give(before[0]);
    Repair(beforeRepairs[0]);
    const std::vector<Media> block = MediaRun(1, 65003, 2, 8);
    const std::vector<Bytes> repairs = RepairPackets(block, 1, 1);
    Give(block[0]);
    Give(block[1]);
    Repair(repairs[0]);
    EXPECT_EQ(Repair(beforeRepairs[1]), 0);
    EXPECT_TRUE(delivered.empty());
}

TEST_F(RecoveryDecoder, ABlockThatCanNoLongerBeRebuiltIsReportedOnce)
{
    const std::vector<Media> first = MediaRun(1, 0, 4, 8);
    const std::vector<Bytes> firstRepairs = RepairPackets(first, 1, 1);
    Give(first[0]);
    Repair(firstRepairs[0]);  // block 1 lacks three symbols and has one
    const std::vector<Media> second = MediaRun(1, 4, 3, 8);
    const std::vector<Bytes> secondRepairs = RepairPackets(second, 2, 2);
    Give(second[0]);
    Give(second[1]);
    Give(second[2]);
    Repair(secondRepairs[0]);
    Repair(secondRepairs[1]);
    EXPECT_EQ(unrecoverable, std::vector<uint32_t>{3});
    RSRecoveryMetrics metrics{};
    decoder.getMetricsAndResetInterval(&metrics);
    EXPECT_EQ(metrics.maxMissingPerBlock, 3);
}

TEST_F(RecoveryDecoder, ACompleteBlockChecksTheCodecOnAPacketItHolds)
{
    const std::vector<Media> block = MediaRun(6, 60, 4, 33);
    const std::vector<Bytes> repairs = RepairPackets(block, 1, 1);
    for (const auto& m : block) {
        Give(m);
    }
    EXPECT_FALSE(decoder.dryRunSuccess());
    EXPECT_EQ(Repair(repairs[0]), 0);
    EXPECT_TRUE(decoder.dryRunSuccess());
    EXPECT_TRUE(delivered.empty());
}

TEST_F(RecoveryDecoder, TheCodecIsCheckedAgainAfterAThousandCompleteBlocks)
{
    std::vector<bool> verified;
    for (uint16_t b = 0; b < 1002; ++b) {
        const std::vector<Media> block = MediaRun(5, b, 1, 12);
        Give(block[0]);
        EXPECT_EQ(Repair(RepairPackets(block, b, 1)[0]), 0);
        verified.push_back(decoder.dryRunSuccess());
    }
    EXPECT_TRUE(verified[0]);
    EXPECT_TRUE(verified[999]);
    EXPECT_FALSE(verified[1000]);  // the countdown ran out
    EXPECT_TRUE(verified[1001]);
    EXPECT_TRUE(delivered.empty());
}

TEST_F(RecoveryDecoder, ACompleteBlockThatCannotSpareItsFirstPacketWaitsForTheCheck)
{
    // The first packet travels in two halves: leaving it out takes two symbols.
    std::vector<Media> block = MediaRun(6, 70, 3, 25);
    block[0].fragmented = true;
    const std::vector<Bytes> repairs = RepairPackets(block, 1, 2);
    for (const auto& m : block) {
        Give(m);
    }
    EXPECT_EQ(Repair(repairs[0]), 0);
    EXPECT_FALSE(decoder.dryRunSuccess());
    EXPECT_EQ(Repair(repairs[1]), 0);
    EXPECT_TRUE(decoder.dryRunSuccess());
    EXPECT_TRUE(delivered.empty());
}

TEST_F(RecoveryDecoder, TheWaitingBlockOfAnEarlierRoundHoldsNoBlockBack)
{
    // Block 1 waits for the check; block 2 is done, and block 1's wait ends with it.
    // When the numbers come round, a new block 1 is done as it completes: left queued,
    // its repair packet would make the next block 2, whose 8 packets fill this ring,
    // report it lost.
    CVuroRSRecoveryDecoder small(this, &OnRecovered, 8, 1);
    small.registerProtectionStatusCBs(&OnUnrecoverable, &OnNewBlock);
    const auto whole = [&small](const std::vector<Media>& block, uint16_t number) {
        for (const auto& m : block) {
            small.receiveInd(m.ssrc, m.seq, m.payload.data(), m.payload.size(), false);
        }
        const Bytes repair = RepairPackets(block, number, 1)[0];
        small.receiveInd(0, 0, repair.data(), repair.size(), true);
    };
    std::vector<Media> waiting = MediaRun(6, 100, 4, 25);
    waiting[0].fragmented = true;
    whole(waiting, 1);
    EXPECT_FALSE(small.dryRunSuccess());
    whole(MediaRun(6, 104, 4, 25), 2);
    EXPECT_TRUE(small.dryRunSuccess());
    whole(MediaRun(6, 200, 4, 25), 1);
    whole(MediaRun(6, 204, 8, 25), 2);
    EXPECT_TRUE(unrecoverable.empty());
    EXPECT_TRUE(delivered.empty());
}

TEST_F(RecoveryDecoder, AReportOfAnEarlierRoundSilencesNoLaterLoss)
{
    // Block 2, from sequence number 100, gives up block 1; block 3 is done. When block
    // and sequence numbers have come round, a new block 2 from 100 gives up a new
    // block 1: that is a loss of its own.
    const auto lossy = [this](uint16_t firstSeq) {
        const std::vector<Media> block = MediaRun(4, firstSeq, 4, 20);
        Give(block[0]);
        Give(block[3]);
        Repair(RepairPackets(block, 1, 1)[0]);
    };
    const auto whole = [this](uint16_t firstSeq, uint16_t number) {
        const std::vector<Media> block = MediaRun(4, firstSeq, 4, 20);
        for (const auto& m : block) {
            Give(m);
        }
        Repair(RepairPackets(block, number, 1)[0]);
    };
    lossy(90);
    whole(100, 2);
    whole(104, 3);
    EXPECT_EQ(unrecoverable, std::vector<uint32_t>{2});
    lossy(300);
    whole(100, 2);
    EXPECT_EQ(unrecoverable, (std::vector<uint32_t>{2, 2}));
}

TEST_F(RecoveryDecoder, RebuiltLengthsThatCannotBeTrueDeliverNothing)
{
    // A forged repair symbol whose rebuilt packet claims more bytes than its symbol has,
    // and a forged pair of halves that are not the halves of one packet.
    struct Forgery {
        const char* what;
        std::vector<Media> block;
    };
    std::vector<Media> longer = MediaRun(5, 1, 2, 6);
    std::vector<Media> halves = MediaRun(5, 1, 2, 6);
    halves[1].fragmented = true;
    for (const Forgery& forgery : {Forgery{"length", longer}, Forgery{"halves", halves}}) {
        SCOPED_TRACE(forgery.what);
        CVuroRSRecoveryDecoder fresh(this, &OnRecovered, 8, 1);
        std::vector<Media> sent = forgery.block;
        // The symbols that the repair packet is made of carry false length prefixes.
        std::vector<Bytes> repairs = RepairPackets(sent, 0, 2);
        CRsFecHeader header(0);
        const size_t headerLength = header.Read(repairs[0].data(), repairs[0].size());
        std::vector<FecSymbol> src;
        std::vector<Bytes> symbols = testing_support::SourceSymbols(header, sent);
        // "length": the second packet claims 3 bytes more than it has; "halves": its
        // first half claims 2 more than the second.
        symbols[1][1] = static_cast<uint8_t>(symbols[1][1] + (forgery.what[0] == 'l' ? 3 : 2));
        for (size_t j = 0; j < symbols.size(); ++j) {
            src.push_back({symbols[j].data(), static_cast<uint16_t>(symbols[j].size()), static_cast<uint16_t>(j)});
        }
        CRsFecScheme scheme;
        const FecParams params{header.GetSrcSymCount(), header.GetEncSymCount()};
        std::vector<Bytes> out(2, Bytes(1504));
        FecSymbol rep[2] = {{out[0].data(), 0, 0}, {out[1].data(), 0, 0}};
        ASSERT_EQ(scheme.Encode(&params, src.data(), rep), FEC_OK);
        for (int r = 0; r < 2; ++r) {
            repairs[r].resize(headerLength);
            repairs[r].insert(repairs[r].end(), out[r].begin(), out[r].begin() + rep[r].size);
        }
        delivered.clear();
        fresh.receiveInd(sent[0].ssrc, sent[0].seq, sent[0].payload.data(), sent[0].payload.size(), false);
        fresh.receiveInd(0, 0, repairs[0].data(), repairs[0].size(), true);
        EXPECT_EQ(fresh.receiveInd(0, 0, repairs[1].data(), repairs[1].size(), true), 0);
        EXPECT_TRUE(delivered.empty());
    }
}

TEST_F(RecoveryDecoder, ACallbackMayHandThePacketBackAndFlushWithoutHarm)
{
    const std::vector<Media> block = MediaRun(8, 80, 5, 40);
    const std::vector<Bytes> repairs = RepairPackets(block, 0, 3);
    uint32_t calls = 0;
    onDelivery = [&](const Bytes& packet) {
        const uint16_t seq = static_cast<uint16_t>(80 + (calls == 0 ? 1 : (calls == 1 ? 2 : 3)));
        ++calls;
        EXPECT_EQ(decoder.receiveInd(8, seq, packet.data(), packet.size(), false), 0);
        if (calls == 2) {
            decoder.flushSrcPacketsWithoutRsFecHeader();
        }
        decoder.flushSrcPacketsWithRsFecHeader(nullptr);
    };
    Give(block[0]);
    Give(block[4]);
    Repair(repairs[0]);
    Repair(repairs[1]);
    EXPECT_EQ(Repair(repairs[2]), 1);
    EXPECT_EQ(delivered, (std::vector<Bytes>{block[1].payload, block[2].payload, block[3].payload}));
}

TEST_F(RecoveryDecoder, ANestedRecoveryLeavesThePacketsStillToComeAlone)
{
    // While the first block's packets are handed out, the host passes in the last
    // repair packet of a second block, which is rebuilt inside the callback.
    const std::vector<Media> first = MediaRun(8, 80, 3, 40);
    const std::vector<Bytes> firstRepairs = RepairPackets(first, 0, 2);
    const std::vector<Media> second = MediaRun(9, 90, 2, 50);
    const std::vector<Bytes> secondRepairs = RepairPackets(second, 1, 1);
    Give(second[0]);
    Give(first[0]);
    Repair(firstRepairs[0]);
    bool nested = false;
    onDelivery = [&](const Bytes&) {
        if (!nested) {
            nested = true;
            EXPECT_EQ(Repair(secondRepairs[0]), 1);
        }
    };
    EXPECT_EQ(Repair(firstRepairs[1]), 1);
    EXPECT_EQ(delivered, (std::vector<Bytes>{first[1].payload, second[1].payload, first[2].payload}));
}

TEST(RecoveryDecoderCallbacks, NullCallbacksAndARingOfZeroWork)
{
    CVuroRSRecoveryDecoder decoder(nullptr, nullptr, 0, 1);
    const std::vector<Media> block = MediaRun(1, 1, 2, 9);
    const std::vector<Bytes> repairs = RepairPackets(block, 0, 1);
    decoder.receiveInd(1, 1, block[0].payload.data(), block[0].payload.size(), false);
    EXPECT_EQ(decoder.receiveInd(0, 0, repairs[0].data(), repairs[0].size(), true), 1);
}

std::vector<std::string> g_lines;
bool AcceptAll(int32_t)
{
    return true;
}
void Keep(int32_t level, const char* text)
{
    g_lines.push_back(std::to_string(level) + ":" + text);
}

TEST(RecoveryDecoderIntake, RefusesHeadersItCannotUse)
{
    g_lines.clear();
    SetHostIsLogging(&AcceptAll);
    SetHostTrace(&Keep);
    CVuroRSRecoveryDecoder decoder(nullptr, nullptr, 8, 0);
    const std::vector<Bytes> v1 = RepairPackets(MediaRun(1, 1, 2, 9), 0, 1, 1);
    EXPECT_EQ(decoder.receiveInd(0, 0, v1[0].data(), v1[0].size(), true), 0);
    ASSERT_FALSE(g_lines.empty());
    EXPECT_EQ(g_lines.back(),
              "3:CVuroRSRecoveryDecoder::receiveInd The received header version is not support, "
              "rsrp.GetVersion()=1, m_version=0");
    const uint8_t noHeader[] = {0xC0, 0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(decoder.receiveInd(0, 0, noHeader, sizeof noHeader, true), 0);
    EXPECT_EQ(g_lines.back(), "3:CVuroRSRecoveryDecoder::receiveInd hdrLen is 0");
    const std::vector<Bytes> v0 = RepairPackets(MediaRun(1, 1, 2, 9), 0, 1, 0);
    const size_t lines = g_lines.size();
    const size_t headerLength = v0[0].size() - 11;
    EXPECT_EQ(decoder.receiveInd(0, 0, v0[0].data(), headerLength, true), 0);  // no symbol behind the header
    EXPECT_EQ(g_lines.size(), lines);
    EXPECT_EQ(decoder.receiveInd(0, 0, nullptr, 5, true), 0);
}

TEST(RecoveryDecoderIntake, EveryCopyOfAHeaderWithoutStreamsLogsItsLinesOnceQueued)
{
    // A block of no source symbols and no streams is queued all the same; each copy of
    // its header is asked for a first stream, once for itself and once more for each
    // queued entry of its block number, and logs the refusal each time.
    SetHostIsLogging(&AcceptAll);
    SetHostTrace(&Keep);
    CVuroRSRecoveryDecoder decoder(nullptr, nullptr, 8, 1);
    const std::string refusal =
        "4:DALKVURO::CRsFecHeader::GetStreamNoSSRC:1241 The current index is bigger than the number of registered "
        "ssrcs (index=0, m_RefCount=0)\n";
    for (const uint8_t version : {uint8_t{0x00}, uint8_t{0x40}}) {
        for (uint8_t index = 0; index < 3; ++index) {
            Bytes packet(18, 0);
            packet[0] = version;
            packet[3] = 7;  // block 7
            packet[4] = index;
            packet[5] = 3;  // three encoding symbols, none of them a source symbol
            g_lines.clear();
            EXPECT_EQ(decoder.receiveInd(0, index, packet.data(), packet.size(), true), 0);
            const size_t expected = version == 0x00 && index == 0 ? 1 : 2;
            EXPECT_EQ(g_lines, std::vector<std::string>(expected, refusal))
                << "version byte " << unsigned{version} << ", index " << unsigned{index};
        }
    }
}

TEST(RecoveryDecoderIntake, RepairPacketsOfMixedVersionsInOneBlockGiveItUp)
{
    SetHostIsLogging(&AcceptAll);
    SetHostTrace(&Keep);
    CVuroRSRecoveryDecoder decoder(nullptr, nullptr, 8, 1);
    const std::vector<Media> block = MediaRun(1, 1, 3, 9);
    const std::vector<Bytes> v0 = RepairPackets(block, 4, 3, 0);
    const std::vector<Bytes> v1 = RepairPackets(block, 4, 3, 1);
    decoder.receiveInd(1, 1, block[0].payload.data(), block[0].payload.size(), false);
    decoder.receiveInd(0, 0, v0[0].data(), v0[0].size(), true);
    decoder.receiveInd(0, 0, v1[1].data(), v1[1].size(), true);
    g_lines.clear();
    EXPECT_EQ(decoder.receiveInd(0, 0, v1[2].data(), v1[2].size(), true), 0);
    ASSERT_EQ(g_lines.size(), 1U);
    EXPECT_EQ(g_lines.back(),
              "3:CVuroRSRecoveryEncoder::doRsRecovery Fec header versions are inconsistent within the same source "
              "block, rsrp.GetVersion()=1, fecPkt.header.GetVersion()=0");
}

}  // namespace
}  // namespace DALKVURO
