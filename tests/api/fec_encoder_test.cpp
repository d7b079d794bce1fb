#include "vuro/fec_encoder.h"

#include <gtest/gtest.h>

#include <vector>

#include "vuro/fec_header.h"

extern "C" int vuro_fec_encoder_c99_repairs_of_one_block(void);

namespace {

using Bytes = std::vector<uint8_t>;

struct Host {
    std::vector<Bytes> packets;
    std::vector<uint32_t> asked;
    int answer = 0;
};

void Send(void* ctx, const uint8_t* packet, size_t length, uint32_t /*seq*/, uint32_t /*timestamp*/)
{
    static_cast<Host*>(ctx)->packets.emplace_back(packet, packet + length);
}

int Level(void* ctx, uint32_t packets, uint32_t /*ssrc*/, uint32_t /*largest*/)
{
    auto* host = static_cast<Host*>(ctx);
    host->asked.push_back(packets);
    return host->answer;
}

TEST(ApiFecEncoder, SendsTheWorkedRepairPacketsThroughThePlainFunctions)
{
    EXPECT_EQ(vuro_fec_encoder_c99_repairs_of_one_block(), 2);

    Host host;
    CVuroRSRecoveryEncoder* encoder = newCVuroRSRecoveryEncoderWithoutGetFecLevel(&host, Send, 2, 2, false, 0);
    const Bytes a = {0x41, 0x42, 0x43};
    const Bytes b = {0x44};
    EXPECT_EQ(CVuroRSRecoveryEncoder_addMediaPacket(encoder, 7, 100, a.data(), a.size(), false), 1);
    EXPECT_EQ(CVuroRSRecoveryEncoder_addMediaPacket(encoder, 7, 101, b.data(), b.size(), false), 1);
    ASSERT_EQ(host.packets.size(), 2U);
    const Bytes first = {0x00, 0x00, 0x00, 0x00, 0x02, 0x04, 0x02, 0x01, 0x00, 0x00, 0x00,
                         0x07, 0x00, 0x64, 0x04, 0x00, 0x00, 0x07, 0x4B, 0xC6, 0xC5};
    EXPECT_EQ(host.packets[0], first);
    EXPECT_EQ(CRsFecHeader_GetEncSymIdxFromHeader(nullptr, host.packets[1].data()), 3);
    deleteCVuroRSRecoveryEncoder(encoder);
    deleteCVuroRSRecoveryEncoder(nullptr);
}

TEST(ApiFecEncoder, SettersAndTheLevelCallback)
{
    Host host;
    CVuroRSRecoveryEncoder* encoder = newCVuroRSRecoveryEncoderWithGetFecLevel(&host, Level, Send, 2, 5, false, 1);
    CVuroRSRecoveryEncoder_setMaxRepairSize(encoder, 2000);
    EXPECT_EQ(CVuroRSRecoveryEncoder_getMaxRepairSize(encoder), 2000);
    CVuroRSRecoveryEncoder_toggleMultiSsrc(encoder, true);
    EXPECT_TRUE(CVuroRSRecoveryEncoder_multiSsrc(encoder));
    const Bytes payload(10, 1);
    host.answer = 1;
    CVuroRSRecoveryEncoder_addMediaPacket(encoder, 1, 1, payload.data(), payload.size(), false);
    CVuroRSRecoveryEncoder_addMediaPacket(encoder, 2, 1, payload.data(), payload.size(), false);
    EXPECT_EQ(host.asked, std::vector<uint32_t>{2});
    EXPECT_EQ(host.packets.size(), 1U);  // the callback's 1, not R

    CVuroRSRecoveryEncoder_disableUseOfLevelHandler(encoder);
    CVuroRSRecoveryEncoder_setNandK(encoder, 1, 3);
    CVuroRSRecoveryEncoder_addMediaPacket(encoder, 1, 2, payload.data(), payload.size(), true);
    EXPECT_EQ(host.asked.size(), 1U);
    EXPECT_EQ(host.packets.size(), 4U);
    deleteCVuroRSRecoveryEncoder(encoder);

    // Without a send callback blocks still close.
    CVuroRSRecoveryEncoder* silent = newCVuroRSRecoveryEncoderWithoutGetFecLevel(nullptr, nullptr, 1, 1, false, 0);
    EXPECT_EQ(CVuroRSRecoveryEncoder_addMediaPacket(silent, 1, 1, payload.data(), payload.size(), false), 1);
    deleteCVuroRSRecoveryEncoder(silent);
}

// Versions 0 and 1 are the ones written. For any other no encoder is made, and
// every packet handed to what came back is refused rather than sent unprotected.
TEST(ApiFecEncoder, MakesNoEncoderForAHeaderVersionItCannotWrite)
{
    const Bytes payload(10, 1);
    for (const uint8_t version : {uint8_t{0}, uint8_t{1}, uint8_t{2}, uint8_t{255}}) {
        SCOPED_TRACE(unsigned{version});
        Host host;
        CVuroRSRecoveryEncoder* plain = newCVuroRSRecoveryEncoderWithoutGetFecLevel(&host, Send, 1, 1, false, version);
        CVuroRSRecoveryEncoder* levelled =
            newCVuroRSRecoveryEncoderWithGetFecLevel(&host, Level, Send, 1, 1, false, version);
        const bool written = version <= 1;
        EXPECT_EQ(plain != nullptr, written);
        EXPECT_EQ(levelled != nullptr, written);
        host.answer = 1;
        EXPECT_EQ(CVuroRSRecoveryEncoder_addMediaPacket(plain, 1, 1, payload.data(), payload.size(), true),
                  written ? 1 : 0);
        EXPECT_EQ(CVuroRSRecoveryEncoder_addMediaPacket(levelled, 1, 1, payload.data(), payload.size(), true),
                  written ? 1 : 0);
        EXPECT_EQ(host.packets.size(), written ? 2U : 0U);
        deleteCVuroRSRecoveryEncoder(plain);
        deleteCVuroRSRecoveryEncoder(levelled);
    }
}

}  // namespace
