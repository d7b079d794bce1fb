// The decoder through its plain-named functions.
#include "vuro/fec_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "vuro/fec_encoder.h"
#include "vuro/fec_header.h"

extern "C" uint32_t vuro_fec_decoder_c99_media_packets(void);

namespace {

using Bytes = std::vector<uint8_t>;

// A repair packet of a block of seqs first..first+count-1 whose symbol is filler: it
// names the streams, but no packet can be rebuilt from it alone.
Bytes FillerRepairPacket(uint8_t version, uint32_t ssrc, uint16_t first, uint8_t count, uint16_t block)
{
    CRsFecHeader* header = newCRsFecHeader(version);
    for (uint8_t i = 0; i < count; ++i) {
        CRsFecHeader_AddSourceSymbol(header, ssrc, static_cast<uint16_t>(first + i), false);
    }
    CRsFecHeader_SetSourceBlockNumber(header, block);
    CRsFecHeader_SetNumRepairSymbols(header, 4);
    CRsFecHeader_SetEncSymIdx(header, count);
    Bytes packet(1504);
    packet.resize(CRsFecHeader_Generate(header, packet.data(), packet.size()));
    deleteCRsFecHeader(header);
    packet.insert(packet.end(), 20, 0x33);
    return packet;
}

void Media(CVuroRSRecoveryDecoder* decoder, uint32_t ssrc, uint16_t seq)
{
    const uint8_t payload[4] = {1, 2, 3, 4};
    CVuroRSRecoveryDecoder_receiveInd(decoder, ssrc, seq, payload, sizeof payload, false);
}

TEST(FecDecoderExports, MetricsWithoutARecordStillStartANewInterval)
{
    CVuroRSRecoveryDecoder* decoder = newCVuroRSRecoveryDecoder(nullptr, nullptr, 32);
    Media(decoder, 5, 1);
    Media(decoder, 5, 3);
    const Bytes repair = FillerRepairPacket(0, 5, 1, 8, 0);
    EXPECT_EQ(CVuroRSRecoveryDecoder_receiveInd(decoder, 0, 900, repair.data(), repair.size(), true), 0);
    CVuroRSRecoveryDecoder_getMetricsAndResetInterval(decoder, nullptr);
    Media(decoder, 5, 4);
    RSRecoveryMetrics metrics;
    std::memset(&metrics, 0xAB, sizeof metrics);
    CVuroRSRecoveryDecoder_getMetricsAndResetInterval(decoder, &metrics);
    EXPECT_EQ(metrics.mediaPackets, 3U);
    EXPECT_EQ(metrics.lossBeforeRecovery, 0);  // 4 was the only packet expected since the restart
    EXPECT_EQ(metrics.fecPackets, 1U);
    EXPECT_EQ(metrics.fecLoss, 255);
    EXPECT_EQ(metrics.maxMissingPerBlock, 0);
    EXPECT_EQ(*reinterpret_cast<const uint8_t*>(&metrics.flag), 0);
    deleteCVuroRSRecoveryDecoder(decoder);
}

struct Reports {
    std::vector<uint8_t> newBlocks;
    std::vector<uint32_t> unrecoverable;
};

TEST(FecDecoderExports, TakesTheUnrecoverableCallbackFirstAndBothHeaderVersions)
{
    Reports reports;
    CVuroRSRecoveryDecoder* decoder = newCVuroRSRecoveryDecoder(&reports, nullptr, 32);
    CVuroRSRecoveryDecoder_registerProtectionStatusCBs(
        decoder, [](void* ctx, uint32_t lost) { static_cast<Reports*>(ctx)->unrecoverable.push_back(lost); },
        [](void* ctx, uint8_t k) { static_cast<Reports*>(ctx)->newBlocks.push_back(k); });
    const Bytes v0 = FillerRepairPacket(0, 5, 1, 8, 1);
    const Bytes v1 = FillerRepairPacket(1, 6, 1, 6, 2);
    CVuroRSRecoveryDecoder_receiveInd(decoder, 0, 1, v0.data(), v0.size(), true);
    CVuroRSRecoveryDecoder_receiveInd(decoder, 0, 2, v1.data(), v1.size(), true);
    EXPECT_EQ(reports.newBlocks, (std::vector<uint8_t>{8, 6}));
    EXPECT_TRUE(reports.unrecoverable.empty());
    EXPECT_EQ(CVuroRSRecoveryDecoder_getLastBlockRecoveryCount(decoder), 0);
    EXPECT_EQ(CVuroRSRecoveryDecoder_dryRunSuccess(decoder), 0);
    CVuroRSRecoveryDecoder_flushSrcPacketsWithoutRsFecHeader(decoder);
    deleteCVuroRSRecoveryDecoder(decoder);
    deleteCVuroRSRecoveryDecoder(nullptr);
}

// One encoder's stream of K media and R repair packets a block, media and repair
// packets both numbered from `first`, played into a decoder by a script: "m5" hands
// over media packet 5 (number first + 5), "r2" the third repair packet made (number
// first + 2), "|" ends an interval and takes its metrics.
std::vector<RSRecoveryMetrics> Play(uint8_t k, uint8_t r, uint32_t ringSize, uint16_t first, const std::string& script)
{
    std::vector<std::string> tokens;
    size_t media = 0;
    size_t repairs = 0;
    std::istringstream words(script);
    for (std::string token; words >> token;) {
        if (token != "|") {
            size_t& made = token[0] == 'm' ? media : repairs;
            made = std::max<size_t>(made, std::stoul(token.substr(1)) + 1);
        }
        tokens.push_back(token);
    }
    const size_t blocks = std::max((media + k - 1) / k, (repairs + r - 1) / r);

    std::vector<Bytes> sentMedia;
    std::vector<Bytes> sentRepairs;
    CVuroRSRecoveryEncoder* encoder = newCVuroRSRecoveryEncoderWithoutGetFecLevel(
        &sentRepairs,
        [](void* ctx, const uint8_t* packet, size_t length, uint32_t, uint32_t) {
            static_cast<std::vector<Bytes>*>(ctx)->emplace_back(packet, packet + length);
        },
        k, r, false, 0);
    for (size_t i = 0; i < blocks * k; ++i) {
        const auto seq = static_cast<uint16_t>(first + i);
        sentMedia.push_back({static_cast<uint8_t>(seq >> 8), static_cast<uint8_t>(seq), 0x5A, 0xC3});
        CVuroRSRecoveryEncoder_addMediaPacket(encoder, 5, seq, sentMedia.back().data(), sentMedia.back().size(), false);
    }
    deleteCVuroRSRecoveryEncoder(encoder);

    std::vector<RSRecoveryMetrics> intervals;
    CVuroRSRecoveryDecoder* decoder = newCVuroRSRecoveryDecoder(nullptr, nullptr, ringSize);
    for (const std::string& token : tokens) {
        if (token == "|") {
            intervals.emplace_back();
            CVuroRSRecoveryDecoder_getMetricsAndResetInterval(decoder, &intervals.back());
            continue;
        }
        const size_t index = std::stoul(token.substr(1));
        const auto seq = static_cast<uint16_t>(first + index);
        const Bytes& packet = token[0] == 'm' ? sentMedia.at(index) : sentRepairs.at(index);
        CVuroRSRecoveryDecoder_receiveInd(decoder, 5, seq, packet.data(), packet.size(), token[0] == 'r');
    }
    deleteCVuroRSRecoveryDecoder(decoder);
    return intervals;
}

using Figure = uint8_t RSRecoveryMetrics::*;
constexpr Figure FEC_LOSS = &RSRecoveryMetrics::fecLoss;
constexpr Figure BEFORE = &RSRecoveryMetrics::lossBeforeRecovery;
constexpr Figure AFTER = &RSRecoveryMetrics::lossAfterRecovery;

// Interval loss of the repair packets, by their own RTP numbers, and of the media
// stream they name: each interval expects the numbers above the highest one seen
// before it, up to the highest one seen in it, and every packet counts in the
// interval it arrives in. Each row is played from 1000 and from `wrapStart`, which
// takes it across 65535 -> 0, and reads the same from both.
struct IntervalCase {
    const char* name;
    uint8_t k;
    uint8_t r;
    uint32_t ringSize;
    uint16_t wrapStart;
    const char* script;
    std::vector<Figure> figures;
    const char* loss;  // the figures of each interval, "/" between them
};

class IntervalLoss : public testing::TestWithParam<IntervalCase> {};

TEST_P(IntervalLoss, ExpectsTheNumbersAboveTheHighestSeenBefore)
{
    const IntervalCase& row = GetParam();
    for (const uint16_t first : {uint16_t{1000}, row.wrapStart}) {
        SCOPED_TRACE(first);
        std::string loss;
        for (const RSRecoveryMetrics& metrics : Play(row.k, row.r, row.ringSize, first, row.script)) {
            loss += loss.empty() ? "" : " ";
            for (size_t i = 0; i < row.figures.size(); ++i) {
                loss += (i == 0 ? "" : "/") + std::to_string(metrics.*row.figures[i]);
            }
        }
        EXPECT_EQ(loss, row.loss);
    }
}

// 4 of 7 lost reads 146, 1 of 2 128, 3 of 4 191, 5 of 8 159, 2 of 3 170, 2 of 5 102,
// 1 of 5 51, 1 of 8 32.
INSTANTIATE_TEST_SUITE_P(
    SequenceNumbers, IntervalLoss,
    testing::Values(
        IntervalCase{"RepairEndingAtZero", 4, 1, 32, 65530, "r0 r5 r6 |", {FEC_LOSS}, "146"},
        IntervalCase{"RepairStartingAtZero", 4, 1, 32, 65530, "r3 r4 | r6 |", {FEC_LOSS}, "0 128"},
        IntervalCase{"RepairStartingJustAfter65535", 4, 1, 32, 65530, "r4 r5 | r9 |", {FEC_LOSS}, "0 191"},
        IntervalCase{"RepairAcrossTheWrap", 4, 1, 32, 65530, "r0 r5 r7 |", {FEC_LOSS}, "159"},
        IntervalCase{"RepairLostAtTheStart", 4, 1, 32, 65530, "r0 r1 | r4 |", {FEC_LOSS}, "0 170"},
        // An interval without repair packets expects the next one.
        IntervalCase{"RepairNoneAfterSome", 4, 1, 32, 65530, "r0 r1 | |", {FEC_LOSS}, "0 255"},
        // The first of two lost, after 0, 1, 2 and 3 intervals without repair packets.
        IntervalCase{"RepairLostAfterIntervalsWithoutAny",
                     4,
                     2,
                     32,
                     65530,
                     "r0 r1 | r3 | | r5 | | | r7 | | | | r9 |",
                     {FEC_LOSS},
                     "0 128 255 128 255 255 128 255 255 255 128"},
        IntervalCase{"MediaEndingAtZero", 4, 1, 32, 65530, "r3 | m0 m5 m6 |", {BEFORE}, "0 146"},
        IntervalCase{
            "MediaStartingJustAfter65535", 4, 1, 32, 65530, "r4 | m4 m5 | m9 |", {BEFORE, AFTER}, "0/0 0/0 191/191"},
        // Two lost at an interval's start, after 0, 1, 2 and 3 intervals without the stream.
        IntervalCase{"MediaLostAfterIntervalsWithoutTheStream",
                     4,
                     1,
                     32,
                     65530,
                     "m0 m1 m2 m3 r0 m4 | m7 m8 m9 | | m12 m13 m14 | | | m17 m18 m19 | | | | m22 m23 m24 |",
                     {BEFORE},
                     "0 102 0 102 0 0 102 0 0 0 102"},
        // Media packet 4, rebuilt in the second interval, arrives 7 places late in the third.
        IntervalCase{"LateMediaPacket",
                     4,
                     2,
                     32,
                     65530,
                     "m0 m1 m2 m3 r0 r1 | m5 m6 m7 r2 r3 m8 | m9 m4 m10 m11 r4 r5 |",
                     {BEFORE, AFTER},
                     "0/0 51/0 0/0"},
        // From 65530, number 0 comes after 1.
        IntervalCase{"ReorderedAcrossTheWrap",
                     4,
                     1,
                     32,
                     65530,
                     "m0 m1 m2 m3 r0 m4 m5 m7 m6 r1 m8 m9 m10 m11 r2 |",
                     {BEFORE, AFTER},
                     "0/0"},
        // The first repair packets to name the stream come after the ring has come round:
        // the stream counts from its first packet all the same, 1 of 8 lost.
        IntervalCase{
            "MediaCountedWhenFirstNamed", 4, 2, 5, 65531, "m0 m1 m2 m3 m5 m6 m7 r2 r3 |", {BEFORE, AFTER}, "32/0"}),
    [](const testing::TestParamInfo<IntervalCase>& row) { return row.param.name; });

// A stream's first interval, however small the ring: one stream, K 8, R 2, whose first
// repair packet comes after the media packets below. The stream counts from its first
// packet, as an RTP receiver counts a source, and every arrival counts, a copy too,
// as in any later interval.
INSTANTIATE_TEST_SUITE_P(
    FirstInterval, IntervalLoss,
    testing::Values(
        // 7 of 8 arrived; a ring of 5 keeps only 3 to 7.
        IntervalCase{"OneLostBeforeAFullRing", 8, 2, 5, 65530, "m0 m2 m3 m4 m5 m6 m7 r0 |", {BEFORE, AFTER}, "32/32"},
        // The first packet is the highest too: the others are late, and none is lost then
        // or at the next packet.
        IntervalCase{"FirstPacketHighest", 8, 2, 5, 65530, "m7 m0 m1 m2 m3 m4 m5 m6 r0 | m8 |", {BEFORE}, "0 0"},
        // 1 to 6 lost, 0 twice: 3 arrivals of 8 before repair; after it, each number that
        // came through counts once, 2 of 8.
        IntervalCase{"ACopyOfTheFirstPacket", 8, 2, 128, 65530, "m0 m7 m0 r0 |", {BEFORE, AFTER}, "159/191"},
        IntervalCase{"TheFirstAndTheLast", 8, 2, 128, 65530, "m0 m7 r0 |", {BEFORE, AFTER}, "191/191"},
        // Named an interval after its first packet, the stream counts from that packet
        // in the interval that names it.
        IntervalCase{
            "NamedAnIntervalLater", 8, 2, 5, 65530, "m0 m2 m3 | m4 m5 m6 m7 r0 |", {BEFORE, AFTER}, "0/0 32/32"}),
    [](const testing::TestParamInfo<IntervalCase>& row) { return row.param.name; });

// Asked 1, 2, 3 and 5 times per block of K = 4 and R = 1, a lossless stream reads no
// loss in any interval; an interval without repair packets reads fecLoss 255.
TEST(FecDecoderExports, ALosslessStreamReadsNoLossHoweverOftenItIsAsked)
{
    constexpr int BLOCKS = 30;
    constexpr int PACKETS_PER_BLOCK = 5;
    for (const int asks : {1, 2, 3, 5}) {
        std::string script;
        for (int block = 0; block < BLOCKS; ++block) {
            for (int p = 1; p <= PACKETS_PER_BLOCK; ++p) {
                script +=
                    p < PACKETS_PER_BLOCK ? " m" + std::to_string(block * 4 + p - 1) : " r" + std::to_string(block);
                if (p * asks / PACKETS_PER_BLOCK > (p - 1) * asks / PACKETS_PER_BLOCK) {
                    script += " |";
                }
            }
        }
        for (const uint16_t first : {uint16_t{1000}, uint16_t{65530}}) {
            uint32_t fecPackets = 0;
            uint32_t withRepair = 0;
            std::string wrong;  // interval: fecLoss/lossBeforeRecovery/lossAfterRecovery
            int interval = 0;
            for (const RSRecoveryMetrics& metrics : Play(4, 1, 32, first, script)) {
                const bool repairArrived = metrics.fecPackets > fecPackets;
                withRepair += repairArrived ? 1U : 0U;
                const int fecLoss = repairArrived || fecPackets == 0 ? 0 : 255;
                if (metrics.fecLoss != fecLoss || metrics.lossBeforeRecovery != 0 || metrics.lossAfterRecovery != 0) {
                    wrong += " " + std::to_string(interval) + ": " + std::to_string(metrics.fecLoss) + "/" +
                             std::to_string(metrics.lossBeforeRecovery) + "/" +
                             std::to_string(metrics.lossAfterRecovery);
                }
                fecPackets = metrics.fecPackets;
                ++interval;
            }
            EXPECT_EQ(wrong, "") << asks << " asks per block from " << first;
            EXPECT_EQ(withRepair, static_cast<uint32_t>(BLOCKS));
            EXPECT_EQ(fecPackets, static_cast<uint32_t>(BLOCKS));
        }
    }
}

TEST(FecDecoderExports, TheHeaderIsPlainC)
{
    EXPECT_EQ(vuro_fec_decoder_c99_media_packets(), 0U);
}

}  // namespace
