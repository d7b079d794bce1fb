// The decoder through its plain-named functions.
#include "vuro/fec_decoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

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

// Interval loss of the repair packets, by their own RTP numbers, and of a named media
// stream: each interval expects the numbers from the one after the last seen, and 0
// is a number like any other.
struct IntervalCase {
    const char* name;
    bool media;  // media packets of a named stream, else repair packets
    std::vector<std::vector<uint16_t>> intervals;
    std::vector<uint8_t> loss;  // lossBeforeRecovery or fecLoss of each interval
};

class IntervalLoss : public testing::TestWithParam<IntervalCase> {};

TEST_P(IntervalLoss, CountsFromTheNumberAfterTheLastOneSeen)
{
    const IntervalCase& row = GetParam();
    CVuroRSRecoveryDecoder* decoder = newCVuroRSRecoveryDecoder(nullptr, nullptr, 32);
    // It names packets 1 to 8 of stream 5, and nothing can be rebuilt from it alone.
    const Bytes naming = FillerRepairPacket(0, 5, 1, 8, 0);
    if (row.media) {
        CVuroRSRecoveryDecoder_receiveInd(decoder, 0, 0, naming.data(), naming.size(), true);
        RSRecoveryMetrics discard{};
        CVuroRSRecoveryDecoder_getMetricsAndResetInterval(decoder, &discard);
    }
    std::vector<uint8_t> loss;
    for (const std::vector<uint16_t>& interval : row.intervals) {
        for (const uint16_t seq : interval) {
            const uint8_t payload[3] = {1, 2, 3};
            if (row.media) {
                CVuroRSRecoveryDecoder_receiveInd(decoder, 5, seq, payload, sizeof payload, false);
            } else {
                CVuroRSRecoveryDecoder_receiveInd(decoder, 0, seq, naming.data(), naming.size(), true);
            }
        }
        RSRecoveryMetrics metrics{};
        CVuroRSRecoveryDecoder_getMetricsAndResetInterval(decoder, &metrics);
        loss.push_back(row.media ? metrics.lossBeforeRecovery : metrics.fecLoss);
    }
    EXPECT_EQ(loss, row.loss);
    deleteCVuroRSRecoveryDecoder(decoder);
}

// 4 of 7 lost reads 146, 1 of 2 128, 3 of 4 191, 5 of 8 159, 2 of 3 170.
INSTANTIATE_TEST_SUITE_P(
    SequenceNumbers, IntervalLoss,
    testing::Values(IntervalCase{"RepairEndingAtZero", false, {{65530, 65535, 0}}, {146}},
                    IntervalCase{"RepairStartingAtZero", false, {{65533, 65534}, {0}}, {0, 128}},
                    IntervalCase{"RepairStartingJustAfter65535", false, {{65534, 65535}, {3}}, {0, 191}},
                    IntervalCase{"RepairAcrossTheWrap", false, {{65530, 65535, 1}}, {159}},
                    IntervalCase{"RepairLostAtTheStart", false, {{10, 11}, {14}}, {0, 170}},
                    IntervalCase{"RepairNoneAfterSome", false, {{10, 11}, {}}, {0, 255}},
                    IntervalCase{"MediaEndingAtZero", true, {{65530, 65535, 0}}, {146}},
                    IntervalCase{"MediaStartingJustAfter65535", true, {{65534, 65535}, {3}}, {0, 191}}),
    [](const testing::TestParamInfo<IntervalCase>& row) { return row.param.name; });

TEST(FecDecoderExports, TheHeaderIsPlainC)
{
    EXPECT_EQ(vuro_fec_decoder_c99_media_packets(), 0U);
}

}  // namespace
