#include "vuro/ra_packet.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

extern "C" int vuro_c99_ra_packet_round_trip(uint16_t qDelay);

namespace {

struct Packet {
    CVuroRAFBPacket* p = CVuroRAFBPacket_new();
    ~Packet() { CVuroRAFBPacket_destroy(p); }
};

TEST(ApiRaPacket, ANewPacketHoldsZeros)
{
    Packet packet;
    EXPECT_EQ(CVuroRAFBPacket_get_ssrc(packet.p), 0U);
    EXPECT_EQ(CVuroRAFBPacket_get_qdelay(packet.p), 0);
    EXPECT_EQ(CVuroRAFBPacket_get_receive_rate(packet.p), 0U);
    EXPECT_EQ(CVuroRAFBPacket_get_time_offset(packet.p), 0U);
    EXPECT_EQ(CVuroRAFBPacket_get_loss_ratio(packet.p), 0.0f);
    CVuroRAFBPacket_destroy(nullptr);
}

TEST(ApiRaPacket, TheFeedbackBlockAloneDecodesWithItsSsrcs)
{
    Packet sender;
    std::array<uint32_t, 7> words{};
    ASSERT_EQ(CVuroRAFBPacket_encode(sender.p, words.data(), 7, 0x11223344U, 0.25f, 300, 125000, 7), 28U);
    const auto* bytes = reinterpret_cast<const uint8_t*>(words.data());

    Packet receiver;
    ASSERT_EQ(CVuroRAFBPacket_decode_fci(receiver.p, bytes + 12, 16, 0, 0x11223344U), 1);
    EXPECT_EQ(CVuroRAFBPacket_get_ssrc(receiver.p), 0x11223344U);
    EXPECT_EQ(CVuroRAFBPacket_get_qdelay(receiver.p), 300);
    EXPECT_EQ(CVuroRAFBPacket_get_receive_rate(receiver.p), 125000U);
    EXPECT_EQ(CVuroRAFBPacket_get_time_offset(receiver.p), 7U);
    EXPECT_EQ(CVuroRAFBPacket_get_loss_ratio(receiver.p), 0.25f);

    EXPECT_EQ(CVuroRAFBPacket_decode(receiver.p, words.data(), 28), 1);
    EXPECT_EQ(vuro_c99_ra_packet_round_trip(4321), 4321);
}

TEST(ApiRaPacket, TheLossGetterDividesTheFieldBy256)
{
    for (const auto& [field, ratio] : {std::pair<uint8_t, float>{64, 0.25f}, {255, 0.99609375f}}) {
        Packet sender;
        std::array<uint32_t, 7> words{};
        CVuroRAFBPacket_encode(sender.p, words.data(), 7, 1, 0.0f, 0, 0, 0);
        reinterpret_cast<uint8_t*>(words.data())[17] = field;
        Packet receiver;
        ASSERT_EQ(CVuroRAFBPacket_decode(receiver.p, words.data(), 28), 1);
        EXPECT_EQ(CVuroRAFBPacket_get_loss_ratio(receiver.p), ratio);
    }
}

// A block that is not 16 bytes long cannot be an RA packet's, so nothing of it
// is read: a length near 2^32 must not be copied anywhere.
TEST(ApiRaPacket, OnlyASixteenByteBlockIsRead)
{
    Packet sender;
    std::array<uint32_t, 8> words{};
    CVuroRAFBPacket_encode(sender.p, words.data(), 8, 5, 0.5f, 9, 10, 11);
    const auto* block = reinterpret_cast<const uint8_t*>(words.data()) + 12;
    Packet receiver;
    for (uint32_t length : {0U, 12U, 15U, 17U, 20U, 0xFFFFFFF4U, 0xFFFFFFFFU}) {
        EXPECT_EQ(CVuroRAFBPacket_decode_fci(receiver.p, block, length, 0, 5), 0) << length;
    }
    EXPECT_EQ(CVuroRAFBPacket_decode_fci(receiver.p, nullptr, 16, 0, 5), 0);
    EXPECT_EQ(CVuroRAFBPacket_get_ssrc(receiver.p), 0U);  // nothing was stored

    // The block may lie at any address.
    std::vector<uint8_t> shifted(17);
    std::memcpy(shifted.data() + 1, block, 16);
    EXPECT_EQ(CVuroRAFBPacket_decode_fci(receiver.p, shifted.data() + 1, 16, 0, 5), 1);
    EXPECT_EQ(CVuroRAFBPacket_get_qdelay(receiver.p), 9);
}

TEST(ApiRaPacket, ATooSmallBufferWritesNothingButKeepsTheValues)
{
    Packet packet;
    std::array<uint32_t, 7> words{};
    EXPECT_EQ(CVuroRAFBPacket_encode(packet.p, words.data(), 6, 1, 0.5f, 2, 125000, 4), 0U);
    EXPECT_EQ(words, (std::array<uint32_t, 7>{}));
    EXPECT_EQ(CVuroRAFBPacket_get_receive_rate(packet.p), 125000U);
    EXPECT_EQ(CVuroRAFBPacket_get_loss_ratio(packet.p), 0.5f);
}

TEST(ApiRaPacket, DumpPrintsTheValues)
{
    Packet packet;
    std::array<uint32_t, 7> words{};
    CVuroRAFBPacket_encode(packet.p, words.data(), 7, 0x1F, 0.25f, 300, 125000, 7);
    ::testing::internal::CaptureStdout();
    CVuroRAFBPacket_dump(packet.p);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Vuro RTCP RA Feedback Packet:\n\t SSRC: 0x1f\n\t lossRatio: 64\n\t qDelay: 300\n"
              "\t receiveRate: 125000\n\t timeOffset: 7\n");
}

}  // namespace
