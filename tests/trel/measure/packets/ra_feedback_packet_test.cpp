#include "trel/measure/packets/ra_feedback_packet.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "frame/byte_order.h"
#include "trel/measure/packets/rtcp_feedback.h"
#include "trel/measure/packets/temb_packet.h"

namespace DALKVURO::trel {
namespace {

using Words = std::array<uint32_t, CVuroRAFBPacket::PACKET_WORDS>;

// The packet's words as numbers, whatever the host's byte order.
std::array<uint32_t, 7> WireWords(const void* packet, size_t count = 7)
{
    std::array<uint32_t, 7> words{};
    for (size_t i = 0; i < count; ++i) {
        words[i] = LoadBE32(static_cast<const uint8_t*>(packet) + 4 * i);
    }
    return words;
}

constexpr uint32_t IDENTIFIER = 0x5655524FU;  // "VURO"

TEST(RaFeedbackPacket, EncodesTheWorkedExample)
{
    CVuroRAFBPacket packet;
    Words out{};
    ASSERT_EQ(packet.encode(out.data(), out.size(), 0x11223344U, 0.25f, 300, 125000, 7), 28U);
    const std::array<uint32_t, 7> expected = {0x8FCE0006U, 0, 0x11223344U, IDENTIFIER, 0x0140012CU, 7, 0x0001E848U};
    EXPECT_EQ(WireWords(out.data()), expected);
    EXPECT_EQ(packet.EncodedLength(), 28U);
}

TEST(RaFeedbackPacket, TheLossFieldIsTheRatioIn256thsHeldToOneByte)
{
    struct Case {
        float ratio;
        uint32_t kept;  // in the object
        uint32_t wire;
    };
    const Case cases[] = {
        {0.999f, 255, 255},
        {1.0f, 256, 255},
        {0.00390625f, 1, 1},
        {0.0039f, 0, 0},
        {3.5f, 896, 255},
        {-0.5f, 0, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0, 0},
        {std::numeric_limits<float>::infinity(), 0xFFFFFFFFU, 255},
    };
    for (const Case& c : cases) {
        CVuroRAFBPacket packet;
        Words out{};
        packet.encode(out.data(), out.size(), 1, c.ratio, 0, 0, 0);
        EXPECT_EQ(packet.lossRatio, c.kept) << c.ratio;
        EXPECT_EQ((WireWords(out.data())[4] >> 16) & 0xFFU, c.wire) << c.ratio;
    }
}

// A rate that does not fit in 26 bits must not reach the sender as a tiny one.
TEST(RaFeedbackPacket, AReceiveRateBeyondTwentySixBitsSaturatesOnTheWire)
{
    const uint32_t rates[][2] = {{0x03FFFFFFU, 0x03FFFFFFU}, {0x04000001U, 0x03FFFFFFU}, {0xFFFFFFFFU, 0x03FFFFFFU}};
    for (const auto& rate : rates) {
        CVuroRAFBPacket packet;
        Words out{};
        packet.encode(out.data(), out.size(), 1, 0.0f, 0, rate[0], 0);
        EXPECT_EQ(WireWords(out.data())[6], rate[1]);
        EXPECT_EQ(packet.receiveRate, rate[0]);
    }
}

TEST(RaFeedbackPacket, ATooSmallBufferIsRefusedButTheValuesAreKept)
{
    CVuroRAFBPacket packet;
    Words out{};
    EXPECT_EQ(packet.encode(out.data(), 6, 9, 0.5f, 11, 12, 13), 0U);
    EXPECT_EQ(packet.encode(nullptr, 7, 9, 0.5f, 11, 12, 13), 0U);
    EXPECT_EQ(out, Words{});
    EXPECT_EQ(packet.ssrc, 9U);
    EXPECT_EQ(packet.lossRatio, 128U);
    EXPECT_EQ(packet.qDelay, 11);
    EXPECT_EQ(packet.receiveRate, 12U);
    EXPECT_EQ(packet.timeOffset, 13U);
}

TEST(RaFeedbackPacket, DecodesWhatItEncodedAtAnyAlignment)
{
    CVuroRAFBPacket sender;
    ASSERT_EQ(sender.encodeToOwnBuffer(0xCAFEF00DU, 0.5f, 4321, 3000000, 99), 28U);
    alignas(4) uint8_t storage[32] = {};
    std::memcpy(storage + 1, sender.OwnBuffer(), 28);

    CVuroRAFBPacket receiver;
    ASSERT_TRUE(receiver.decode(reinterpret_cast<const uint32_t*>(storage + 1), 28));
    EXPECT_EQ(receiver.ssrc, 0xCAFEF00DU);
    EXPECT_EQ(receiver.lossRatio, 128U);
    EXPECT_EQ(receiver.qDelay, 4321);
    EXPECT_EQ(receiver.receiveRate, 3000000U);
    EXPECT_EQ(receiver.timeOffset, 99U);
    EXPECT_EQ(receiver.fciVersion, 0);
}

// A valid packet with one thing changed.
Words Altered(void (*change)(uint8_t* bytes))
{
    CVuroRAFBPacket sender;
    Words words{};
    sender.encode(words.data(), words.size(), 0x01020304U, 0.25f, 300, 125000, 7);
    change(reinterpret_cast<uint8_t*>(words.data()));
    return words;
}

TEST(RaFeedbackPacket, DecodeJudgesVersionTypeIdentifierAndReservedBits)
{
    struct Case {
        const char* what;
        void (*change)(uint8_t*);
        bool accepted;
    };
    const Case cases[] = {
        {"as encoded", [](uint8_t*) {}, true},
        {"identifier in lower case", [](uint8_t* b) { std::memcpy(b + 12, "vuRo", 4); }, true},
        {"any format", [](uint8_t* b) { b[0] = 0x81; }, true},
        {"any sender SSRC", [](uint8_t* b) { b[4] = 0x77; }, true},
        {"RTCP version 1", [](uint8_t* b) { b[0] = 0x4F; }, false},
        {"packet type 205", [](uint8_t* b) { b[1] = 205; }, false},
        {"another identifier", [](uint8_t* b) { b[15] = 'A'; }, false},
        {"type 2", [](uint8_t* b) { b[16] = 0x02; }, false},
        {"a reserved bit", [](uint8_t* b) { b[24] |= 0x04; }, false},
    };
    for (const Case& c : cases) {
        const Words words = Altered(c.change);
        CVuroRAFBPacket packet;
        EXPECT_EQ(packet.decode(words.data(), 28), c.accepted) << c.what;
    }
    const Words valid = Altered([](uint8_t*) {});
    CVuroRAFBPacket packet;
    EXPECT_FALSE(packet.decode(valid.data(), 27));
    EXPECT_FALSE(packet.decode(valid.data(), 29));
    EXPECT_FALSE(packet.decode(nullptr, 28));
    EXPECT_EQ(packet.ssrc, 0U);
}

TEST(RaFeedbackPacket, ARejectedPacketKeepsWhatWasReadBeforeTheFailingCheck)
{
    const Words badIdentifier = Altered([](uint8_t* b) { b[12] = 'X'; });
    CVuroRAFBPacket packet;
    EXPECT_FALSE(packet.decode(badIdentifier.data(), 28));
    EXPECT_EQ(packet.ssrc, 0x01020304U);
    EXPECT_EQ(packet.qDelay, 0);

    const Words badType = Altered([](uint8_t* b) { b[16] = 0x42; });  // version 1, type 2
    EXPECT_FALSE(packet.decode(badType.data(), 28));
    EXPECT_EQ(packet.fciVersion, 1);
    EXPECT_EQ(packet.qDelay, 300);
}

TEST(RaFeedbackPacket, DumpsItsValuesAndWords)
{
    CVuroRAFBPacket packet;
    packet.encodeToOwnBuffer(0xAB, 0.5f, 3, 4, 5);
    ::testing::internal::CaptureStdout();
    packet.dump();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Vuro RTCP RA Feedback Packet:\n\t SSRC: 0xab\n\t lossRatio: 128\n\t qDelay: 3\n"
              "\t receiveRate: 4\n\t timeOffset: 5\n");

    ::testing::internal::CaptureStdout();
    packet.hexdump(packet.OwnBuffer(), CVuroRAFBPacket::PACKET_WORDS);
    const std::string dump = ::testing::internal::GetCapturedStdout();
    uint32_t first = 0;
    std::memcpy(&first, packet.OwnBuffer(), 4);
    char line[32];
    std::snprintf(line, sizeof line, "\n0: %x\n", first);
    EXPECT_EQ(dump.rfind("Dumping Vuro RTCP Feedback packet (28 bytes)\n", 0), 0U);
    EXPECT_NE(dump.find(line), std::string::npos);
    EXPECT_NE(dump.find("\n6: "), std::string::npos);
    // The first word's bits, most significant first, whatever the host's byte order.
    EXPECT_NE(dump.find("bitprint:\n10001111 11001110 00000000 00000110\n"), std::string::npos);
    EXPECT_EQ(dump.substr(dump.find("bitprint:\n")).size(), std::string("bitprint:\n").size() + 7 * 36);
}

TEST(RtcpFeedback, WritesAWordBigEndianAtAnyAddressAndSkipsNullPointers)
{
    std::array<uint8_t, 6> bytes{};
    bytes.fill(0xEE);
    const uint32_t value = 0x8FCE0006U;
    EXPECT_EQ(WriteUint32BE(bytes.data() + 1, &value), bytes.data() + 1);
    EXPECT_EQ(bytes, (std::array<uint8_t, 6>{0xEE, 0x8F, 0xCE, 0x00, 0x06, 0xEE}));
    EXPECT_EQ(WriteUint32BE(bytes.data(), nullptr), bytes.data());
    EXPECT_EQ(bytes[0], 0xEE);
    EXPECT_EQ(WriteUint32BE(nullptr, &value), nullptr);
}

TEST(TembPacket, CarriesOneValueThatSaturatesAtTwentySixBits)
{
    CTembFBPacket packet;
    std::array<uint32_t, 6> out{};
    EXPECT_EQ(packet.encode(out.data(), 5, 1), 0U);
    ASSERT_EQ(packet.encode(out.data(), out.size(), 0x12345), 24U);
    const std::array<uint32_t, 7> expected = {0x8FCE0005U, 0, 0, IDENTIFIER, 0x04000000U, 0x12345, 0};
    EXPECT_EQ(WireWords(out.data(), 6), expected);

    CTembFBPacket receiver;
    ASSERT_TRUE(receiver.decode(out.data(), 24));
    EXPECT_EQ(receiver.temb, 0x12345U);
    EXPECT_FALSE(receiver.decode(out.data(), 28));

    packet.encodeToOwnBuffer(0x7FFFFFFFU);
    EXPECT_EQ(packet.temb, 0x7FFFFFFFU);
    EXPECT_EQ(LoadBE32(reinterpret_cast<const uint8_t*>(packet.OwnBuffer()) + 20), 0x03FFFFFFU);
    // Just past 26 bits: its low bits alone would read as 1.
    packet.encodeToOwnBuffer(0x04000001U);
    EXPECT_EQ(LoadBE32(reinterpret_cast<const uint8_t*>(packet.OwnBuffer()) + 20), 0x03FFFFFFU);

    // An RA packet's type is not a TEMB packet's, even at the TEMB length.
    uint8_t* bytes = reinterpret_cast<uint8_t*>(out.data());
    bytes[16] = 0x01;
    EXPECT_FALSE(receiver.decode(out.data(), 24));

    ::testing::internal::CaptureStdout();
    receiver.dump();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "RTCP Temb Packet:\n\t temb: 0x12345\n");
}

}  // namespace
}  // namespace DALKVURO::trel
