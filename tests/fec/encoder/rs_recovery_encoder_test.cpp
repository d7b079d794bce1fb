/*
 * These tests feed media packets to the encoder and judge it by the repair packets it sends. Make
 * builds an encoder, Add hands it a packet and remembers the payload in media, and the fixture's
 * callbacks fill sent and take the level answers from answers. ExpectBlockRebuilds then recovers
 * source symbols from the repair packets and compares them with media. A test that calls Make
 * again for a new round has to clear sent and media itself.
 */
#include "fec/encoder/rs_recovery_encoder.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "fec/encoder/encoder_fixture.h"
#include "fec/header/log_capture.h"

namespace DALKVURO {
namespace {

using testing::Bytes;
using testing::CaptureLog;
using testing::CountLines;

class RsRecoveryEncoder : public testing::EncoderFixture {};

TEST_F(RsRecoveryEncoder, SendsTheWorkedRepairPackets)
{
    Make(2, 2);
    // These two packets go straight to the encoder and so are missing from media. The first block
    // is therefore compared byte by byte, and the rebuild check is kept for the second.
    const Bytes a = {0x41, 0x42, 0x43};
    const Bytes b = {0x44};
    EXPECT_EQ(encoder->addMediaPacket(7, 100, a.data(), a.size(), false), 1);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(encoder->addMediaPacket(7, 101, b.data(), b.size(), false), 1);
    ASSERT_EQ(sent.size(), 2U);
    const Bytes header = {0x00, 0x00, 0x00, 0x00, 0x02, 0x04, 0x02, 0x01,
                          0x00, 0x00, 0x00, 0x07, 0x00, 0x64, 0x04, 0x00};
    Bytes first = header;
    // The symbol has 5 bytes: the 2-byte length field and the 3 bytes of the longer payload.
    first.insert(first.end(), {0x00, 0x07, 0x4B, 0xC6, 0xC5});
    Bytes second = header;
    // The headers of one block differ in the symbol index alone: with two source symbols the
    // repair symbols are numbered 2 and 3.
    second[4] = 0x03;
    second.insert(second.end(), {0x00, 0x0B, 0x55, 0x57, 0x52});
    EXPECT_EQ(sent[0].bytes, first);
    EXPECT_EQ(sent[1].bytes, second);
    EXPECT_EQ(sent[1].seq, sent[0].seq + 1);
    // The first sequence number is not fixed, so the test bounds it and otherwise checks steps of
    // one, which run on from block to block.
    EXPECT_LE(sent[0].seq, 32768U);
    EXPECT_EQ(sent[0].timestamp, 0U);
    EXPECT_EQ(sent[1].timestamp, 0U);
    EXPECT_TRUE(encoder->takeBlockDone());
    // Reading the flag clears it, so one finished block is reported once.
    EXPECT_FALSE(encoder->takeBlockDone());

    Add(7, 102, 5);
    Add(7, 103, 9);
    ASSERT_EQ(sent.size(), 4U);
    EXPECT_EQ(CRsFecHeader::GetSourceBlockNumberFromHeader(sent[2].bytes.data()), 1);
    // Both packets of the first block carry 0, and the next block is 160 further on.
    EXPECT_EQ(sent[2].timestamp, 160U);
    EXPECT_EQ(sent[2].seq, sent[1].seq + 1);
    ExpectBlockRebuilds(2, 2);
}

// The answers are used up in order, one per callback. repairsPerBlock lists the blocks that send
// something; a dropped block has no entry.
struct ClosingCase {
    const char* name;
    uint8_t k;
    uint8_t r;
    bool withLevel;
    std::vector<int> answers;
    std::vector<bool> endOfFrame;  // one per packet
    std::vector<size_t> repairsPerBlock;
};

TEST_F(RsRecoveryEncoder, ClosesBlocksAtKOrWhenTheLevelCallbackAsks)
{
    // An answer of 0 means different things: at the end of a frame it leaves the block open, at K
    // it drops it. With {0, 4} the second packet does both, so the frame end gets 0, K then asks
    // again and gets 4. Cut to 8 bits, 300 would become 44 and 256 would become 0.
    const std::vector<ClosingCase> cases = {
        {"K packets close with R", 4, 2, false, {}, {false, false, false, false}, {2}},
        {"R 0 drops every block", 2, 0, false, {}, {false, false, false, false}, {}},
        {"K 0 closes at every packet", 0, 5, false, {}, {false, false}, {5, 5}},
        {"end of frame closes early", 8, 2, true, {3}, {false, true}, {3}},
        {"the level answer replaces R at K", 2, 2, true, {0, 4}, {false, true}, {4}},
        {"a level answer of 0 at K drops the block", 2, 2, true, {0}, {false, false}, {}},
        // Counts past a block's 64 repair packets mean 64; they do not wrap at 8 bits.
        {"an answer of 300 gives 64", 8, 2, true, {300}, {true}, {64}},
        {"an answer of 256 gives 64", 8, 2, true, {256}, {true}, {64}},
    };
    for (const ClosingCase& c : cases) {
        sent.clear();
        media.clear();
        Make(c.k, c.r, 0, c.withLevel);
        answers = c.answers;
        for (size_t i = 0; i < c.endOfFrame.size(); ++i) {
            EXPECT_EQ(Add(3, static_cast<uint16_t>(500 + i), 20, c.endOfFrame[i]), 1) << c.name;
        }
        size_t first = 0;
        for (const size_t repairs : c.repairsPerBlock) {
            ASSERT_GE(sent.size(), first + repairs) << c.name;
            ExpectBlockRebuilds(first, repairs);
            first += repairs;
        }
        // The total must match exactly, which also shows that dropped blocks sent nothing.
        EXPECT_EQ(sent.size(), first) << c.name;
    }
}

TEST_F(RsRecoveryEncoder, ANegativeAnswerDropsTheBlockWithThePacketThatEndedTheFrame)
{
    Make(3, 1, 0, true);
    answers = {-1};
    Add(3, 10, 20);
    EXPECT_EQ(Add(3, 11, 30, true), 1);
    ASSERT_EQ(asked.size(), 1U);
    // The callback is asked once, at the end of the frame, and is told of 2 packets with a largest
    // payload of 30 bytes.
    EXPECT_EQ(asked[0].packets, 2U);
    EXPECT_EQ(asked[0].largest, 30U);
    Add(3, 12, 20);
    Add(3, 13, 20);
    // An answer is needed before the third packet: the fixture returns 0 when it has none, and 0
    // at K would drop the block.
    answers = {1};
    Add(3, 14, 20);
    ASSERT_EQ(sent.size(), 1U);
    CRsFecHeader header;
    ASSERT_GT(header.Read(sent[0].bytes.data(), sent[0].bytes.size()), 0U);
    EXPECT_EQ(header.GetNumPackets(), 3);
    // Packets 10 and 11 went with the dropped block, so the new one starts at 12 and needs three
    // packets of its own.
    EXPECT_EQ(header.GetStrSeqStart(0), 12);
}

TEST_F(RsRecoveryEncoder, CapsKAndRAndRefusesOversizePayloads)
{
    CaptureLog();
    // Both values are held to 64, so the 64th packet closes the block with 64 repair packets. The
    // rebuild then treats all 64 source symbols as lost.
    Make(100, 80);
    for (uint16_t seq = 0; seq < 64; seq = static_cast<uint16_t>(seq + 1)) {
        ASSERT_EQ(Add(1, seq, 10), 1);
    }
    ASSERT_EQ(sent.size(), 64U);
    ExpectBlockRebuilds(0, 64);

    // 1502 bytes is the largest payload accepted. One byte more returns 0 and logs one line.
    EXPECT_EQ(Add(1, 100, 1502), 1);
    EXPECT_EQ(Add(1, 101, 1503), 0);
    EXPECT_EQ(CountLines("Source media packet is too big. data_size=1503, max_size=1502"), 1U);
}

TEST_F(RsRecoveryEncoder, KeepsOneBlockPerStreamUnlessMultiSsrc)
{
    Make(2, 1);
    Add(1, 10, 10);
    Add(2, 10, 10);
    // Two packets are in, but each stream has its own block with one of the two it needs. The
    // second packet of stream 1 closes that block alone.
    EXPECT_TRUE(sent.empty());
    Add(1, 11, 10);
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(CRsFecHeader::GetRefCountFromHeader(sent[0].bytes.data()), 1);

    sent.clear();
    media.clear();
    Make(2, 1, 1, false, true);
    Add(1, 10, 10);
    // With multiSsrc set both streams share a block, so this second packet closes it and the
    // header refers to two streams.
    Add(2, 10, 12);
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(CRsFecHeader::GetRefCountFromHeader(sent[0].bytes.data()), 2);
    ExpectBlockRebuilds(0, 1);
}

TEST_F(RsRecoveryEncoder, SplitsPacketsWhoseRepairPacketWouldBeTooLarge)
{
    // 16 header bytes + 1490 + 14 passes 1504: split. The largest half so far
    // (745 + 30) then splits the 800-byte packet too, but not the 700-byte one.
    Make(3, 1);
    Add(9, 1, 1490);
    Add(9, 2, 800);
    Add(9, 3, 700);
    ASSERT_EQ(sent.size(), 3U);  // one repair packet requested, one per split packet
    CRsFecHeader header;
    ASSERT_GT(header.Read(sent[0].bytes.data(), sent[0].bytes.size()), 0U);
    EXPECT_TRUE(header.GetFragmentationSSRCSeq(9, 1));
    EXPECT_TRUE(header.GetFragmentationSSRCSeq(9, 2));
    EXPECT_FALSE(header.GetFragmentationSSRCSeq(9, 3));
    // Two packets in halves and one whole: 2 + 2 + 1 symbols.
    EXPECT_EQ(header.GetSrcSymCount(), 5);
    // A repair symbol is as long as the longest source symbol, here the 745-byte half with its
    // 2-byte length; the whole 700-byte packet is shorter.
    EXPECT_EQ(sent[0].bytes.size(), 16U + 2 + 745);
    ExpectBlockRebuilds(0, 3);
}

// 40 packets of 1490 bytes need 80 symbols. The block keeps the first 32 by
// arrival (64 symbols), its header lists exactly those, and the other 8 wait,
// whole, for the next block.
TEST_F(RsRecoveryEncoder, ABlockPastSixtyFourSymbolsHoldsBackThePacketsThatArrivedLast)
{
    for (const uint8_t version : std::vector<uint8_t>{0, 1}) {
        sent.clear();
        media.clear();
        Make(40, 4, version);
        // Arrival order differs from sequence order: pairs arrive swapped.
        std::vector<uint16_t> arrival(40);
        std::iota(arrival.begin(), arrival.end(), uint16_t{1000});
        for (size_t i = 0; i + 1 < arrival.size(); i += 2) {
            std::swap(arrival[i], arrival[i + 1]);
        }
        for (const uint16_t seq : arrival) {
            ASSERT_EQ(Add(5, seq, 1490), 1);
        }
        // The 8 waiting packets add no repair packets here, as the extra ones are counted for the
        // 32 split packets inside the block.
        ASSERT_EQ(sent.size(), 36U);  // 4 requested + one per split packet
        CRsFecHeader header;
        ASSERT_GT(header.Read(sent[0].bytes.data(), sent[0].bytes.size()), 0U);
        EXPECT_EQ(header.GetNumPackets(), 32);
        EXPECT_EQ(header.GetSrcSymCount(), 64);
        for (size_t i = 0; i < arrival.size(); ++i) {
            EXPECT_EQ(header.GetPositionSSRCSeq(5, arrival[i]) >= 0, i < 32) << arrival[i];
        }
        ExpectBlockRebuilds(0, 36);

        // The 8 held back come first in the next block, split afresh.
        for (uint16_t seq = 2000; seq < 2032; seq = static_cast<uint16_t>(seq + 1)) {
            ASSERT_EQ(Add(5, seq, 1490), 1);
        }
        // The 8 waiting packets and 32 new ones make 40 again. The second block overflows in the
        // same way, so it also sends 36, starting at sent[36].
        ASSERT_EQ(sent.size(), 72U);
        ASSERT_GT(header.Read(sent[36].bytes.data(), sent[36].bytes.size()), 0U);
        EXPECT_EQ(header.GetSourceBlockNumber(), 1);
        for (size_t i = 32; i < arrival.size(); ++i) {
            EXPECT_TRUE(header.GetFragmentationSSRCSeq(5, arrival[i])) << arrival[i];
        }
        ExpectBlockRebuilds(36, 36);
    }
}

// A second packet with the same number is left out of the header and must not
// touch the flags of the first.
TEST_F(RsRecoveryEncoder, ASecondCopyOfAPacketTakesNoPartInTheBlock)
{
    CaptureLog();
    Make(3, 2);
    Add(7, 100, 10);
    const Bytes big = Payload(7, 100, 1490);
    // Bypasses Add so that media keeps the first copy's 10 bytes, which the rebuild must give
    // back. The 1490-byte copy would be split if it took part.
    encoder->addMediaPacket(7, 100, big.data(), big.size(), false);
    media[{7, 100}] = Payload(7, 100, 10);
    // The refused copy still counts towards K, so this third packet closes the block.
    Add(7, 101, 20);
    // Exactly the two requested: an extra one would mean the copy had been split.
    ASSERT_EQ(sent.size(), 2U);
    EXPECT_EQ(CountLines("CVuroRSRecoveryEncoder::generateHeader AddSourceSymbol failed, ssrc=7, seqNum=100, frag=0"),
              1U);
    CRsFecHeader header;
    ASSERT_GT(header.Read(sent[0].bytes.data(), sent[0].bytes.size()), 0U);
    EXPECT_EQ(header.GetNumPackets(), 1);  // registration stops at the refused copy
    EXPECT_FALSE(header.GetFragmentationSSRCSeq(7, 100));
    ExpectBlockRebuilds(0, 2);
}

TEST_F(RsRecoveryEncoder, RepairPacketsThatCannotFitAreSentEmpty)
{
    Make(2, 2);
    // With this limit the 1500-byte packets are not split, yet 16 header bytes + 2 + 1500 = 1518
    // is more than a packet of 1504 holds.
    encoder->setMaxRepairSize(2000);
    Add(1, 1, 1500);
    Add(1, 2, 1500);
    ASSERT_EQ(sent.size(), 2U);
    EXPECT_TRUE(sent[0].bytes.empty());
    EXPECT_TRUE(sent[1].bytes.empty());
    // An empty repair packet still goes through the send callback and uses up a sequence number.
    EXPECT_EQ(sent[1].seq, sent[0].seq + 1);

    // Too small a limit is raised to 31 instead of being refused.
    encoder->setMaxRepairSize(10);
    EXPECT_EQ(encoder->getMaxRepairSize(), 31);
}

TEST_F(RsRecoveryEncoder, HeaderVersionCanOnlyBeLowered)
{
    CaptureLog();
    Make(2, 1, 0);
    EXPECT_FALSE(encoder->setHeaderVersion(1));
    EXPECT_EQ(CountLines("CVuroRSRecoveryEncoder::setHeaderVersion The new header version is not supported, "
                         "newHeaderVersion=1, m_current_header_version=0, m_version=0"),
              1U);
    Make(2, 1, 1);
    EXPECT_TRUE(encoder->setHeaderVersion(0));
    EXPECT_EQ(encoder->getHeaderVersion(), 0);
    Add(1, 1, 10);
    Add(1, 2, 10);
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(CRsFecHeader::GetVersionFromHeader(sent[0].bytes.data()), 0);
    // The ceiling is the version given at construction, 1 here, and not the current one, so going
    // back up after lowering is allowed.
    EXPECT_TRUE(encoder->setHeaderVersion(1));
}

}  // namespace
}  // namespace DALKVURO
