/*
 * Exercises the RS FEC header in both wire versions by registering packets, writing the result
 * with Generate, parsing it with Read and comparing headers, positions and flags. Build and
 * Generate carry the common path, while the malformed and forged cases hand raw bytes straight to
 * Read. A packet is found by SSRC and sequence number, and its position counts symbols rather than
 * packets, because a fragmented packet takes two. Refusals are checked through their log text as
 * well as their return values. The captured lines live in one shared list, so a test that counts
 * them calls CaptureLog first to empty it.
 */
#include "fec/header/rs_fec_header.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "fec/header/log_capture.h"

namespace DALKVURO {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::CapturedLines;
using testing::CaptureLog;
using testing::CountLines;

// One registration as the tests list it. A packet with fragmented set takes two consecutive symbol
// positions, so three packets with one fragmented make four source symbols.
struct Packet {
    uint32_t ssrc;
    uint16_t seq;
    bool fragmented;
};

// Registers the packets in the order given, which matters because entry order fixes the positions.
// A refused packet marks the test as failed but does not stop the build, so later checks still run
// on what was accepted.
CRsFecHeader Build(uint8_t version, const std::vector<Packet>& packets, uint16_t block, uint8_t index, uint8_t repairs)
{
    CRsFecHeader header(version);
    for (const Packet& p : packets) {
        EXPECT_TRUE(header.AddSourceSymbol(p.ssrc, p.seq, p.fragmented)) << p.seq;
    }
    header.SetSourceBlockNumber(block);
    header.SetEncSymIdx(index);
    header.SetNumRepairSymbols(repairs);
    return header;
}

// Writes into a roomy buffer and trims it to the length that Generate returns. A failed write
// returns 0 and so yields an empty vector, which callers see as a size or content mismatch.
Bytes Generate(const CRsFecHeader& header)
{
    Bytes out(1504);
    out.resize(header.Generate(out.data(), out.size()));
    return out;
}

// The two worked examples of the wire formats, byte for byte.
const Bytes V0_EXAMPLE = {0x00, 0x00, 0x00, 0x05, 0x04, 0x06, 0x04, 0x01,
                          0x11, 0x22, 0x33, 0x44, 0x03, 0xE8, 0x08, 0x40};
// The first byte holds the version in its top two bits, and the second the number of fragmentation
// map words. In the entry, 0x68 is binary 01 101000: one extra present word, then present bits for
// offsets 1 and 3 from sequence number 200. The last bit of 68 00 00 01 is offset 30, hence 230.
// The closing word 0x40000000 flags the second packet in entry order, 201.
const Bytes V1_EXAMPLE = {0x40, 0x01, 0x01, 0x02, 0x05, 0x07, 0x05, 0x01, 0xA1, 0xB2, 0xC3, 0xD4,
                          0x00, 0xC8, 0x68, 0x00, 0x00, 0x01, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00};

// In the entry's last two bytes, 0x08 holds the packet count minus one in its upper six bits (2,
// so 3 packets) and the number of flag words in its lower two (0). With no words, 0x40 carries the
// flags itself, and its second bit marks 1001.
TEST(RsFecHeader, WritesAndReadsTheWorkedVersionZeroHeader)
{
    const CRsFecHeader built =
        Build(0, {{0x11223344, 1000, false}, {0x11223344, 1001, true}, {0x11223344, 1002, false}}, 5, 4, 2);
    EXPECT_EQ(built.GetCurrentHeaderLen(), V0_EXAMPLE.size());
    EXPECT_EQ(Generate(built), V0_EXAMPLE);

    // Constructed as version 1 on purpose: Read has to take the version from the bytes and not
    // from the object.
    CRsFecHeader read(1);
    EXPECT_EQ(read.Read(V0_EXAMPLE.data(), V0_EXAMPLE.size() + 0), 16U);
    EXPECT_EQ(read.GetNumPackets(), 3);
    EXPECT_EQ(read.GetNumRepairSymbols(), 2);
    EXPECT_EQ(read.GetCheckSum(), 544033201076ULL);
    EXPECT_TRUE(read == built);
    // Sequence number 1000 is at 0 and the fragmented 1001 takes 1 and 2, so 1002 lands at 3
    // although it is the third packet.
    EXPECT_EQ(read.GetPositionSSRCSeq(0x11223344, 1002), 3);
}

TEST(RsFecHeader, WritesTheWorkedVersionOneHeaderWhateverTheRegistrationOrder)
{
    // Flags follow entry order, so a packet that joins the entry late still
    // keeps its own flag and leaves the others' alone.
    const uint32_t ssrc = 0xA1B2C3D4;
    // In the second order 201 arrives last yet belongs second in the entry, so the packets after
    // it move up one place and their flags must move with them.
    const std::vector<std::vector<Packet>> orders = {
        {{ssrc, 200, false}, {ssrc, 201, true}, {ssrc, 203, false}, {ssrc, 230, false}},
        {{ssrc, 200, false}, {ssrc, 230, false}, {ssrc, 203, false}, {ssrc, 201, true}},
    };
    for (const auto& order : orders) {
        const CRsFecHeader built = Build(1, order, 0x0102, 5, 2);
        EXPECT_EQ(built.GetCurrentHeaderLen(), V1_EXAMPLE.size());
        EXPECT_EQ(Generate(built), V1_EXAMPLE);
        EXPECT_TRUE(built.GetFragmentationSSRCSeq(ssrc, 201));
        EXPECT_FALSE(built.GetFragmentationSSRCSeq(ssrc, 230));
    }

    CRsFecHeader read(0);
    // 24 bytes are 8 for the common part, 12 for the entry (SSRC, start, 2 map bytes and one
    // 4-byte word) and 4 for the fragmentation map.
    ASSERT_EQ(read.Read(V1_EXAMPLE.data(), V1_EXAMPLE.size()), 24U);
    EXPECT_EQ(read.GetNumPackets(), 4);
    EXPECT_EQ(read.GetNumRepairSymbols(), 2);
    EXPECT_EQ(read.GetCheckSum(), 1319804517227ULL);
    const std::vector<int16_t> positions = {0, 1, 3, 4};
    const std::vector<uint16_t> seqs = {200, 201, 203, 230};
    for (size_t i = 0; i < seqs.size(); ++i) {
        EXPECT_EQ(read.GetPositionSSRCSeq(ssrc, seqs[i]), positions[i]);
    }
    // Position 2 is the second half of 201, which reports as fragmented just like the first half.
    // The block has 5 symbols at positions 0 to 4, so position 5 is past the end and answers
    // false.
    EXPECT_TRUE(read.GetFragmentationByPosition(2));
    EXPECT_FALSE(read.GetFragmentationByPosition(5));
}

// Zero entries is a valid header, not an error: Read consumes the 8 common bytes and stops there.
TEST(RsFecHeader, AnEmptyHeaderReadsWithTheChecksumOfItsCommonPart)
{
    const Bytes empty(8, 0);
    CRsFecHeader header;
    EXPECT_EQ(header.Read(empty.data(), empty.size()), 8U);
    EXPECT_EQ(header.GetCheckSum(), 86439U);
    EXPECT_EQ(header.GetNumPackets(), 0);
}

// A version 0 entry is an unbroken run, so 103 after 101 opens a second entry. The break is
// logged, but the packet is still accepted.
TEST(RsFecHeader, VersionZeroRunsSplitAtGapsAndContinueAcrossTheWrap)
{
    CaptureLog();
    CRsFecHeader header(0);
    for (const uint16_t seq : std::vector<uint16_t>{100, 101, 103}) {
        ASSERT_TRUE(header.AddSourceSymbol(7, seq, false));
    }
    EXPECT_EQ(header.GetRefCount(), 2);
    // GetSeqCount gives the number of packets in the entry minus one: 1 here for 100 and 101.
    EXPECT_EQ(header.GetSeqCount(0), 1);
    EXPECT_EQ(header.GetStrSeqStart(1), 103);
    EXPECT_EQ(CountLines("AddSourceSymbolV0:524 The new sequence number is not consecutive"), 1U);
    EXPECT_EQ(header.GetPositionSSRCSeq(7, 103), 2);

    // Flagging a packet after registration gives it a second symbol and shifts what follows: 101
    // stays at 1, 103 moves from 2 to 3, and the source symbols go from 3 to 4. A number that was
    // skipped, such as 102, cannot be flagged.
    EXPECT_TRUE(header.SetFragToResgisteredSymbol(7, 101, true));
    EXPECT_EQ(header.GetPositionSSRCSeq(7, 101), 1);
    EXPECT_EQ(header.GetPositionSSRCSeq(7, 103), 3);
    EXPECT_EQ(header.GetSrcSymCount(), 4);
    EXPECT_FALSE(header.SetFragToResgisteredSymbol(7, 102, true));

    // Consecutive is judged modulo 65536 in version 0, so 0 continues a run that ends at 65535.
    CRsFecHeader wrap(0);
    EXPECT_TRUE(wrap.AddSourceSymbol(9, 65535, false));
    EXPECT_TRUE(wrap.AddSourceSymbol(9, 0, false));
    EXPECT_EQ(wrap.GetRefCount(), 1);
}

TEST(RsFecHeader, VersionOneEntriesTakeLaterNumbersInAnyOrder)
{
    CRsFecHeader header(1);
    for (const uint16_t seq : std::vector<uint16_t>{100, 101, 103}) {
        ASSERT_TRUE(header.AddSourceSymbol(7, seq, false));
    }
    // Present bits let a version 1 entry contain gaps, so 103 stays in the same entry. The count
    // leaves out the gap: three packets give 2.
    EXPECT_EQ(header.GetRefCount(), 1);
    EXPECT_EQ(header.GetSeqCount(0), 2);
    ASSERT_TRUE(header.AddSourceSymbol(7, 102, false));
    EXPECT_EQ(header.GetPositionSSRCSeq(7, 102), 2);
    EXPECT_EQ(header.GetPositionSSRCSeq(7, 103), 3);

    // Below the first number, past offset 110 or past the wrap: a new entry.
    CRsFecHeader other(1);
    // 211 is offset 110 from 101 and still joins the first entry, whereas 212 is offset 111 and
    // needs its own. 100 lies below 101, and 0 does not continue 65535 in this version, so the
    // entries start at 101, 100, 212, 65535 and 0.
    for (const uint16_t seq : std::vector<uint16_t>{101, 100, 211, 212, 65535, 0}) {
        ASSERT_TRUE(other.AddSourceSymbol(5, seq, false));
    }
    EXPECT_EQ(other.GetRefCount(), 5);
    // Positions run through the entries in the order they were opened and by offset inside each,
    // so 211 comes before 100 although it was registered later.
    const std::vector<uint16_t> entryOrder = {101, 211, 100, 212, 65535, 0};
    for (size_t i = 0; i < entryOrder.size(); ++i) {
        EXPECT_EQ(other.GetPositionSSRCSeq(5, entryOrder[i]), static_cast<int16_t>(i));
    }

    // The flag of a later entry's first packet is that packet's own.
    EXPECT_TRUE(other.SetFragToResgisteredSymbol(5, 0, true));
    EXPECT_TRUE(other.GetFragmentationSSRCSeq(5, 0));
    EXPECT_FALSE(other.GetFragmentationSSRCSeq(5, 65535));
}

TEST(RsFecHeader, RefusesDuplicatesAndTheSixtyFifthPacket)
{
    CaptureLog();
    CRsFecHeader header(0);
    ASSERT_TRUE(header.AddSourceSymbol(1, 100, false));
    // This copy is compared after the duplicate is refused, to show that the refusal changes
    // nothing in the header.
    const CRsFecHeader before = header;
    EXPECT_FALSE(header.AddSourceSymbol(1, 100, false));
    EXPECT_TRUE(header == before);
    EXPECT_EQ(CapturedLines().back().second,
              "DALKVURO::CRsFecHeader::AddSourceSymbol:494 The current ssrc and seqnum already existed in the "
              "header (p_NoSSRC=1, p_SeqNum=100)\n");
    EXPECT_EQ(CapturedLines().back().first, VURO_LOG_LEVEL_ERROR);

    // Adds 62 packets to the first one, leaving 63 symbols in use and room for exactly one more.
    for (uint16_t seq = 101; seq < 163; seq = static_cast<uint16_t>(seq + 1)) {
        ASSERT_TRUE(header.AddSourceSymbol(1, seq, false));
    }
    EXPECT_FALSE(header.AddSourceSymbol(1, 163, true));  // a fragmented 64th would need 65 symbols
    EXPECT_EQ(CountLines("AddSourceSymbol:489"), 1U);
    EXPECT_TRUE(header.AddSourceSymbol(1, 163, false));
    // Uses another stream, so the refusal comes from the full block and not from the duplicate
    // check.
    EXPECT_FALSE(header.AddSourceSymbol(2, 1, false));
    EXPECT_EQ(header.GetNumPackets(), 64);
}

// Random blocks of several streams, both versions: what is written reads back
// as the same header, with every packet at the same place.
// The encoder registers a block that is one stream's run at once; the header must end
// as the packet-by-packet registration leaves it, in everything a reader can see.
TEST(RsFecHeader, ARunRegisteredAtOnceEqualsItsPacketsRegisteredOneByOne)
{
    struct Run {
        uint16_t first;
        uint32_t count;
    };
    // The runs cover an empty one, a full block, one that ends exactly at 65535 (65500 plus 35)
    // and one that wraps (65530 through 13). The wrapping run is one entry in version 0 but two in
    // version 1, so there the run call must refuse it.
    const Run runs[] = {{100, 0}, {100, 1},    {100, 2},   {7, 32},    {200, 63},
                        {0, 64},  {65500, 36}, {65535, 1}, {65530, 20}};
    for (uint8_t version = 0; version <= 1; ++version) {
        for (const Run& run : runs) {
            CRsFecHeader single(version);
            bool allTaken = true;
            for (uint32_t i = 0; i < run.count; ++i) {
                // The registration call stands before && so that it runs for every packet, even
                // after an earlier one was refused.
                allTaken = single.AddSourceSymbol(0xA1B2C3D4, static_cast<uint16_t>(run.first + i), false) && allTaken;
            }
            CRsFecHeader atOnce(version);
            // The run call is expected to succeed exactly when single registration ends in one
            // entry. An empty run also counts as success and leaves no entry.
            const bool oneEntry = allTaken && single.GetRefCount() == (run.count == 0 ? 0 : 1);
            ASSERT_EQ(atOnce.AddSourceSymbolRun(0xA1B2C3D4, run.first, run.count), oneEntry)
                << unsigned{version} << " " << run.first << " " << run.count;
            if (!oneEntry) {
                EXPECT_EQ(atOnce.GetRefCount(), 0);  // refused: nothing done
                continue;
            }
            // Both headers get the same late flag, on the middle packet, so that differences in
            // what later calls depend on would show. The result is not checked because the empty
            // run has no packet to flag; the comparisons below need only the same outcome in both.
            for (CRsFecHeader* header : {&single, &atOnce}) {
                header->SetFragToResgisteredSymbol(0xA1B2C3D4, static_cast<uint16_t>(run.first + run.count / 2), true);
                header->SetNumRepairSymbols(3);
            }
            EXPECT_TRUE(atOnce == single);
            EXPECT_EQ(Generate(atOnce), Generate(single));
            EXPECT_EQ(atOnce.GetNumPackets(), single.GetNumPackets());
            EXPECT_EQ(atOnce.GetCurrentHeaderLen(), single.GetCurrentHeaderLen());
            // Goes one number past the end of the run, so the answer for an unregistered packet is
            // compared too.
            for (uint32_t i = 0; i <= run.count; ++i) {
                const auto seq = static_cast<uint16_t>(run.first + i);
                EXPECT_EQ(atOnce.GetPositionSSRCSeq(0xA1B2C3D4, seq), single.GetPositionSSRCSeq(0xA1B2C3D4, seq));
            }
        }
    }
    // A header that holds packets already, or a run longer than a block, is left to
    // the packet-by-packet registration.
    CRsFecHeader used(0);
    ASSERT_TRUE(used.AddSourceSymbol(1, 10, false));
    // 11 to 14 would continue the entry that starts at 10, but the run call still refuses a header
    // that is not empty and adds nothing.
    EXPECT_FALSE(used.AddSourceSymbolRun(1, 11, 4));
    EXPECT_EQ(used.GetNumPackets(), 1);
    CRsFecHeader empty(1);
    EXPECT_FALSE(empty.AddSourceSymbolRun(1, 0, 65));
}

TEST(RsFecHeader, EveryRegisteredBlockSurvivesTheWire)
{
    std::mt19937 rng(20261230);
    for (int round = 0; round < 200; ++round) {
        const auto version = static_cast<uint8_t>(round % 2);
        CRsFecHeader header(version);
        std::vector<Packet> listed;
        const uint16_t base = static_cast<uint16_t>(rng());
        for (int i = 0; i < 64; ++i) {
            // Numbers spread over 120 values, more than the 110 offsets one version 1 entry can
            // reach, so streams can need several entries. Repeats are likely as well.
            const Packet p{static_cast<uint32_t>(rng() % 3), static_cast<uint16_t>(base + rng() % 120), rng() % 4 == 0};
            // Refused packets are left out of the list. A repeat may carry a different flag from
            // the packet first registered, so listing it would make the flag checks below wrong.
            if (header.AddSourceSymbol(p.ssrc, p.seq, p.fragmented)) {
                listed.push_back(p);
            }
        }
        header.SetNumRepairSymbols(static_cast<uint8_t>(rng() % 65));
        const Bytes wire = Generate(header);
        ASSERT_EQ(wire.size(), header.GetCurrentHeaderLen());
        ASSERT_EQ(CRsFecHeader::GetLengthFromHeader(wire.data(), wire.size()), wire.size());
        // Starts from the opposite version, so the round trip also proves that Read switches the
        // object over.
        CRsFecHeader read(version ^ 1U);
        ASSERT_EQ(read.Read(wire.data(), wire.size()), wire.size()) << round;
        EXPECT_TRUE(read == header);
        EXPECT_EQ(read.GetNumPackets(), listed.size());
        EXPECT_EQ(read.GetNumRepairSymbols(), header.GetNumRepairSymbols());
        for (const Packet& p : listed) {
            const int16_t position = header.GetPositionSSRCSeq(p.ssrc, p.seq);
            EXPECT_EQ(read.GetPositionSSRCSeq(p.ssrc, p.seq), position);
            EXPECT_EQ(read.GetFragmentationSSRCSeq(p.ssrc, p.seq), p.fragmented);
            EXPECT_EQ(read.GetFragmentationByPosition(position), p.fragmented);
            if (p.fragmented) {
                // The position after a fragmented packet's first symbol belongs to the same
                // packet, so it has to report fragmented too.
                EXPECT_TRUE(read.GetFragmentationByPosition(static_cast<int16_t>(position + 1)));
            }
        }
    }
}

// The encoder clears its one header between blocks of only what registration wrote;
// each block, of either version, must come out as in a header made for it alone.
TEST(RsFecHeader, AHeaderClearedAfterItsRegistrationIsAsNew)
{
    std::mt19937 rng(20261231);
    CRsFecHeader reused(0);
    for (int round = 0; round < 100; ++round) {
        const auto version = static_cast<uint8_t>(rng() % 2);
        CRsFecHeader fresh(version);
        // The checks that end each round leave this header set to the version it was not
        // registered under. Clearing therefore has to remove the registration whatever the current
        // version, and the new version is set afterwards.
        reused.ClearRegistered();
        reused.SetVersion(version);
        const uint16_t base = static_cast<uint16_t>(rng());
        const int packets = static_cast<int>(rng() % 65);
        for (int i = 0; i < packets; ++i) {
            const Packet p{static_cast<uint32_t>(rng() % 8), static_cast<uint16_t>(base + rng() % 120), rng() % 4 == 0};
            // Refusals have to match as well: a packet left over from an earlier round would show
            // up as a false duplicate or an early full block.
            ASSERT_EQ(reused.AddSourceSymbol(p.ssrc, p.seq, p.fragmented),
                      fresh.AddSourceSymbol(p.ssrc, p.seq, p.fragmented));
        }
        for (CRsFecHeader* header : {&fresh, &reused}) {
            header->SetNumRepairSymbols(static_cast<uint8_t>(round % 9));
        }
        // Read as the other version too, the fields that this one leaves alone show.
        for (const uint8_t readAs : {version, static_cast<uint8_t>(version ^ 1U)}) {
            fresh.SetVersion(readAs);
            reused.SetVersion(readAs);
            EXPECT_TRUE(reused == fresh) << round;
            EXPECT_EQ(Generate(reused), Generate(fresh)) << round;
        }
    }
}

// One malformed header with the start of the log text that its refusal must produce, given without
// the class prefix.
struct RefusedRead {
    const char* name;
    Bytes bytes;
    const char* message;
};

TEST(RsFecHeader, RefusesMalformedInputWithItsMessage)
{
    // Each case breaks one rule. 0x80 is version 2, and 0x1D is 8 packets with one flag word (7 in
    // the upper six bits, 1 in the lower two). 0x04 lists 2 packets where the common part states 3
    // symbols. 0xC0 announces three more present words than the buffer holds. Five map words are
    // refused for their number when all 20 bytes are there, and for length when they are not.
    const std::vector<RefusedRead> cases = {
        {"too short", Bytes(7, 0), "Read:419 "},
        {"version 2", {0x80, 0, 0, 0, 0, 0, 0, 0}, "Read:425 The current RS FEC header version is not supported (2,1)"},
        {"65 entries", {0, 0, 0, 0, 0, 0, 0, 65}, "Read:437 "},
        {"entry cut short", {0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0}, "ReadV0:188 "},
        {"8 packets with a word", {0, 0, 0, 0, 8, 8, 8, 1, 0, 0, 0, 1, 0, 1, 0x1D, 0, 0, 0, 0, 0}, "ReadV0:207 "},
        {"32 packets with two words",
         {0, 0, 0, 0, 32, 32, 32, 1, 0, 0, 0, 1, 0, 1, 0x7E, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         "ReadV0:213 "},
        {"count disagrees", {0, 0, 0, 0, 3, 3, 3, 1, 0, 0, 0, 1, 0, 1, 0x04, 0}, "ReadV0:239 "},
        {"five map words",
         {0x40, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         "ReadV1:344 Can't support fragmentation map size=5, only support map size=4"},
        {"five map words, cut short", {0x40, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "ReadV1:340 "},
        {"present words cut short", {0x40, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 0, 1, 0xC0, 0}, "ReadV1:320 "},
    };
    for (const RefusedRead& c : cases) {
        // Capturing anew for each case empties the list, so a line from an earlier case cannot
        // satisfy the count.
        CaptureLog();
        CRsFecHeader header;
        EXPECT_EQ(header.Read(c.bytes.data(), c.bytes.size()), 0U) << c.name;
        EXPECT_EQ(CountLines(std::string("DALKVURO::CRsFecHeader::") + c.message), 1U) << c.name;
    }
}

// Up to 8 flags fit in the entry's last byte; a ninth packet needs a word. 0x21 is 9 packets (8 in
// the upper six bits) with one word, and that word's ninth bit flags the ninth packet, number 9.
// The length is 8 common bytes, 8 for the entry and 4 for the word.
TEST(RsFecHeader, VersionZeroFlagsTravelInByteSevenOrInWords)
{
    // 8 packets with word 1 and 32 packets with two words are the first counts that allow them.
    const Bytes nine = {0, 0, 0, 0, 9, 10, 10, 1, 0, 0, 0, 1, 0, 1, 0x21, 0, 0x00, 0x80, 0x00, 0x00};
    CRsFecHeader header;
    ASSERT_EQ(header.Read(nine.data(), nine.size()), 20U);
    EXPECT_EQ(header.GetFragmentationMap(0), 0x0080000000000000ULL);
    EXPECT_TRUE(header.GetFragmentationSSRCSeq(1, 9));
    EXPECT_EQ(Generate(header), nine);
}

// A forged version-1 header can list more packets than the fragmentation map
// has bits; the count is checked in full, and the packets past the map are whole.
TEST(RsFecHeader, APacketCountPastTheFragmentationMapIsCountedInFull)
{
    // Builds a 20-byte entry with the longest present map: 14 bytes less the 2 length bits leave
    // 110 offsets, which with the first packet makes 111 packets.
    auto fullEntry = [](uint32_t ssrc, uint16_t start) {
        Bytes e = {0, 0, 0, static_cast<uint8_t>(ssrc), static_cast<uint8_t>(start >> 8), static_cast<uint8_t>(start)};
        e.push_back(0xFF);  // pwl 3 and present bits 2-7
        e.insert(e.end(), 13, 0xFF);
        return e;
    };
    // States one repair symbol by setting the total to one more than the source count, and flags
    // the very first packet as fragmented in a single map word.
    auto header = [&](uint8_t entries, uint8_t srcSymbols) {
        Bytes h = {0x40, 1, 0, 0, 0, static_cast<uint8_t>(srcSymbols + 1), srcSymbols, entries};
        for (uint8_t i = 0; i < entries; ++i) {
            const Bytes e = fullEntry(i + 1U, 1000);
            h.insert(h.end(), e.begin(), e.end());
        }
        h.insert(h.end(), {0x80, 0, 0, 0});
        return h;
    };
    // Two entries of 111 packets and one fragment: 223 symbols.
    const Bytes two = header(2, 223);
    CRsFecHeader parsed;
    ASSERT_EQ(parsed.Read(two.data(), two.size()), two.size());
    EXPECT_EQ(parsed.GetNumPackets(), 222);
    // The last of 222 packets has index 221, and the one fragmented packet before it adds a
    // symbol, giving 222. With at most 4 map words there are 128 flags, so this packet has none:
    // it reads as whole and cannot be flagged.
    EXPECT_EQ(parsed.GetPositionSSRCSeq(2, 1110), 222);
    EXPECT_FALSE(parsed.GetFragmentationSSRCSeq(2, 1110));
    EXPECT_FALSE(parsed.SetFragToResgisteredSymbol(2, 1110, true));
    EXPECT_FALSE(parsed.GetFragmentationSSRCSeq(2, 1110));
    EXPECT_TRUE(parsed.GetFragmentationByPosition(1));
    EXPECT_FALSE(parsed.GetFragmentationByPosition(222));

    // Three such entries hold 334 symbols, which no 8-bit counter can state.
    CaptureLog();
    // States 334 modulo 256, which is 78. A count kept in 8 bits would wrap to the same value and
    // accept the header, so the check must compare the full sum.
    const Bytes three = header(3, static_cast<uint8_t>(334 % 256));
    EXPECT_EQ(CRsFecHeader().Read(three.data(), three.size()), 0U);
    EXPECT_EQ(CountLines("ReadV1:351 The number of processed symbols (=334)"), 1U);
}

TEST(RsFecHeader, VersionOneMapsGrowByWholeWords)
{
    struct Row {
        uint16_t lastOffset;
        size_t entryBytes;
    };
    // Without extra words the map has 16 bits less the 2 length bits, enough for offset 14. Offset
    // 15 adds a 4-byte word, and offset 110 needs all three.
    for (const Row row : {Row{14, 8}, Row{15, 12}, Row{110, 20}}) {
        CRsFecHeader header(1);
        header.AddSourceSymbol(1, 0, false);
        header.AddSourceSymbol(1, row.lastOffset, false);
        EXPECT_EQ(header.GetCurrentHeaderLen(), 8 + row.entryBytes) << row.lastOffset;
        EXPECT_EQ(Generate(header).size(), 8 + row.entryBytes);
    }
    // The word that holds the highest flag is written.
    for (uint32_t highest : {0U, 31U, 32U}) {
        CRsFecHeader header(1);
        for (uint32_t i = 0; i <= highest; ++i) {
            header.AddSourceSymbol(1, static_cast<uint16_t>(i), i == highest);
        }
        // Rounds up to whole words of 32 flags: a highest flag at 0 or 31 takes one word, at 32
        // two. The second wire byte must state the same number.
        const size_t words = (highest + 32) / 32;
        const Bytes wire = Generate(header);
        EXPECT_EQ(wire.size(), header.GetCurrentHeaderLen());
        EXPECT_EQ(wire[1], words);
    }
    CRsFecHeader none(1);
    none.AddSourceSymbol(1, 0, false);
    EXPECT_EQ(Generate(none)[1], 0);

    // Reading a shorter map leaves no present bit of an earlier, longer one.
    CRsFecHeader reused(1);
    // Leaves the present bit for 230 set in the object, so the shorter read that follows has
    // something stale to clear.
    ASSERT_GT(reused.Read(V1_EXAMPLE.data(), V1_EXAMPLE.size()), 0U);
    const Bytes shortEntry = {0x40, 0, 0, 0, 0, 2, 2, 1, 0xA1, 0xB2, 0xC3, 0xD4, 0, 200, 0x20, 0};
    ASSERT_EQ(reused.Read(shortEntry.data(), shortEntry.size()), 16U);
    EXPECT_EQ(reused.GetPositionSSRCSeq(0xA1B2C3D4, 230), -1);
}

TEST(RsFecHeader, GenerateFailsWhenTheOutputIsTooSmall)
{
    CaptureLog();
    const CRsFecHeader header = Build(0, {{1, 1, false}}, 0, 0, 1);
    // One byte short of the 16 needed. The 0xEE fill shows which bytes were written: a failed
    // Generate returns 0 but can already have changed the buffer, so its content must not be used.
    Bytes out(15, 0xEE);
    EXPECT_EQ(header.Generate(out.data(), out.size()), 0U);
    EXPECT_EQ(CountLines("GenerateV0:139 The output array is overflowing (p_len =15 k = 8)\n\n"), 1U);
    EXPECT_EQ(out[7], 1);  // the common part was written
    EXPECT_EQ(header.Generate(out.data(), 7), 0U);
    EXPECT_EQ(CountLines("Generate:380 The size of the input array must be 16 at least (current p_len = 7)"), 1U);
}

TEST(RsFecHeader, IndexedGettersRefuseEntriesNotInUse)
{
    CaptureLog();
    const CRsFecHeader header = Build(0, {{1, 1, false}}, 0, 0, 1);
    // With one entry registered, index 1 is the first one out of range. The getters then answer 0
    // and log the refusal.
    EXPECT_EQ(header.GetStreamNoSSRC(1), 0U);
    EXPECT_EQ(header.GetSeqCount(1), 0);
    EXPECT_EQ(CountLines("GetStreamNoSSRC:1241 The current index is bigger than the number of registered ssrcs "
                         "(index=1, m_RefCount=1)\n"),
              1U);
    EXPECT_EQ(CountLines("GetSeqCount:1271  The current index"), 1U);
    // Starts from a non-null pointer and a nonzero length so that the call is seen to reset both;
    // the address itself is never read. Index 0 is in use, but a version 0 header has no present
    // map to give, and the count of two log lines shows that this case is not logged.
    const uint8_t* map = reinterpret_cast<const uint8_t*>(&header);
    uint16_t length = 7;
    header.GetPresentsMap(0, &map, &length);
    EXPECT_EQ(map, nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(CapturedLines().size(), 2U);
}

}  // namespace
}  // namespace DALKVURO
