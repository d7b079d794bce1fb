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

// The packet with the first sequence number of each of its header's entries taken
// back by `shift`, modulo 65536: what the same block sent from numbers `shift` lower
// would have been, if the numbers decide nothing else.
Bytes NumberedFrom(Bytes packet, uint16_t shift)
{
    const bool version1 = packet[0] >> 6 == 1;
    size_t entry = 8;
    for (unsigned i = 0; i < packet[7]; ++i) {
        const auto first = static_cast<uint16_t>((packet[entry + 4] << 8 | packet[entry + 5]) - shift);
        packet[entry + 4] = static_cast<uint8_t>(first >> 8);
        packet[entry + 5] = static_cast<uint8_t>(first);
        const unsigned words = version1 ? packet[entry + 6] >> 6 : packet[entry + 6] & 3U;
        entry += 8 + 4 * words;
    }
    return packet;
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

TEST(ApiFecEncoder, ABlockOfSeveralStreamsIsTheSameWhereverTheirNumbersStart)
{
    // K 3, R 1, one block for both streams: A's packet of 1480 bytes at `a`, then B's of
    // 745 and 1500 bytes at a + 40000 and a + 40001. From 1000 B's numbers lie above
    // A's, from 31000 they have come round below it. Listed A first, as handed over, the
    // block splits all three: 6 source symbols and 4 repair packets.
    constexpr uint32_t A = 0xA;
    constexpr uint32_t B = 0xB;
    for (const uint8_t version : {uint8_t{0}, uint8_t{1}}) {
        SCOPED_TRACE(int{version});
        std::vector<std::vector<Bytes>> runs;
        for (const uint16_t a : {uint16_t{1000}, uint16_t{31000}}) {
            SCOPED_TRACE(a);
            Host host;
            CVuroRSRecoveryEncoder* encoder =
                newCVuroRSRecoveryEncoderWithoutGetFecLevel(&host, Send, 3, 1, true, version);
            const struct {
                uint32_t ssrc;
                uint16_t seq;
                size_t length;
            } given[] = {
                {A, a, 1480}, {B, static_cast<uint16_t>(a + 40000), 745}, {B, static_cast<uint16_t>(a + 40001), 1500}};
            for (const auto& packet : given) {
                const Bytes payload(packet.length, static_cast<uint8_t>(packet.length));
                CVuroRSRecoveryEncoder_addMediaPacket(encoder, packet.ssrc, packet.seq, payload.data(), payload.size(),
                                                      false);
            }
            deleteCVuroRSRecoveryEncoder(encoder);
            ASSERT_EQ(host.packets.size(), 4U);
            EXPECT_EQ(host.packets[0][6], 6);  // source symbols
            runs.emplace_back();
            for (const Bytes& packet : host.packets) {
                runs.back().push_back(NumberedFrom(packet, static_cast<uint16_t>(a - 1000)));
            }
        }
        EXPECT_EQ(runs[0], runs[1]);
    }
}

}  // namespace
