// What a host sees of the decoder's judgement of whole blocks, through the plain-named
// functions: a real encoder makes the repair packets, the test decides which packets
// arrive and in which order. Block number 0 and a block that starts at sequence
// number 0 are judged like any other, at the start and after the numbers come round.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "vuro/fec_decoder.h"
#include "vuro/fec_encoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t SSRC = 0x1234;

// One encoder and one decoder; media packets and repair packets of a block are kept
// apart, so that a test can deliver them in any order or not at all.
class Link {
public:
    Link(uint8_t k, uint8_t r, uint32_t ringSize, uint16_t firstSeq = 1000)
        : m_k(k),
          m_encoder(newCVuroRSRecoveryEncoderWithoutGetFecLevel(this, &OnRepair, k, r, false, 0)),
          m_decoder(newCVuroRSRecoveryDecoder(this, &OnRecovered, ringSize)),
          m_seq(firstSeq)
    {
        CVuroRSRecoveryDecoder_registerProtectionStatusCBs(m_decoder, &OnUnrecoverable, nullptr);
    }
    ~Link()
    {
        deleteCVuroRSRecoveryDecoder(m_decoder);
        deleteCVuroRSRecoveryEncoder(m_encoder);
    }
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    struct Block {
        std::vector<uint16_t> seqs;
        std::vector<Bytes> media;
        std::vector<Bytes> repairs;
    };

    // The encoder's next block: k media packets, each of them unique.
    Block Next()
    {
        Block block;
        m_repairs = &block.repairs;
        for (uint8_t i = 0; i < m_k; ++i) {
            const uint16_t seq = m_seq++;
            Bytes payload{static_cast<uint8_t>(seq >> 8), static_cast<uint8_t>(seq), i, 0x5A, 0xC3};
            CVuroRSRecoveryEncoder_addMediaPacket(m_encoder, SSRC, seq, payload.data(), payload.size(), false);
            block.seqs.push_back(seq);
            block.media.push_back(payload);
        }
        m_repairs = nullptr;
        return block;
    }

    void Media(const Block& block, size_t i)
    {
        CVuroRSRecoveryDecoder_receiveInd(m_decoder, SSRC, block.seqs[i], block.media[i].data(), block.media[i].size(),
                                          false);
    }
    void Repair(const Block& block, size_t i)
    {
        CVuroRSRecoveryDecoder_receiveInd(m_decoder, 0, m_repairSeq++, block.repairs[i].data(), block.repairs[i].size(),
                                          true);
    }
    // The block as it was sent: its media, then its repair packets.
    void Whole(const Block& block)
    {
        for (size_t i = 0; i < block.media.size(); ++i) {
            Media(block, i);
        }
        for (size_t i = 0; i < block.repairs.size(); ++i) {
            Repair(block, i);
        }
    }

    RSRecoveryMetrics Metrics()
    {
        RSRecoveryMetrics metrics{};
        CVuroRSRecoveryDecoder_getMetricsAndResetInterval(m_decoder, &metrics);
        return metrics;
    }

    std::vector<Bytes> recovered;
    std::vector<uint32_t> unrecoverable;

private:
    static void OnRepair(void* ctx, const uint8_t* packet, size_t length, uint32_t, uint32_t)
    {
        static_cast<Link*>(ctx)->m_repairs->emplace_back(packet, packet + length);
    }
    static void OnRecovered(void* ctx, const uint8_t* packet, size_t length)
    {
        static_cast<Link*>(ctx)->recovered.emplace_back(packet, packet + length);
    }
    static void OnUnrecoverable(void* ctx, uint32_t lost) { static_cast<Link*>(ctx)->unrecoverable.push_back(lost); }

    uint8_t m_k;
    CVuroRSRecoveryEncoder* m_encoder;
    CVuroRSRecoveryDecoder* m_decoder;
    uint16_t m_seq;
    uint16_t m_repairSeq = 7;
    std::vector<Bytes>* m_repairs = nullptr;
};

TEST(FecDecoderBlocks, ALosslessStreamGivesNothingUpFromItsFirstBlockOn)
{
    Link link(4, 1, 4);
    for (int b = 0; b < 3; ++b) {
        link.Whole(link.Next());
    }
    EXPECT_TRUE(link.unrecoverable.empty());
    EXPECT_TRUE(link.recovered.empty());
    EXPECT_EQ(link.Metrics().maxMissingPerBlock, 0);
}

TEST(FecDecoderBlocks, ALossyBlockZeroIsRebuiltAtTheFirstRepairPacketThatSuffices)
{
    for (const size_t lost : {size_t{1}, size_t{2}}) {
        SCOPED_TRACE(lost);
        Link link(4, 3, 4);
        const Link::Block block = link.Next();
        for (size_t i = lost; i < 4; ++i) {
            link.Media(block, i);
        }
        for (size_t r = 0; r + 1 < lost; ++r) {
            link.Repair(block, r);
        }
        EXPECT_TRUE(link.recovered.empty());
        link.Repair(block, lost - 1);
        EXPECT_EQ(link.recovered, std::vector<Bytes>(block.media.begin(), block.media.begin() + lost));
    }
}

TEST(FecDecoderBlocks, ACompleteBlockIsDoneAtOnceSoItsLateRepairPacketsRebuildNothing)
{
    // Block B arrives whole with its first repair packet, the ring then fills with
    // block B + 1, and B's other repair packets come late: B was complete, so nothing
    // may come back. Block 0 is judged as block 5 is.
    for (const int first : {0, 5}) {
        SCOPED_TRACE(first);
        Link link(4, 3, 4);
        for (int b = 0; b < first; ++b) {
            link.Whole(link.Next());
        }
        const Link::Block block = link.Next();
        const Link::Block next = link.Next();
        for (size_t i = 0; i < 4; ++i) {
            link.Media(block, i);
        }
        link.Repair(block, 0);
        for (size_t i = 0; i < 3; ++i) {
            link.Media(next, i);
        }
        link.Repair(block, 1);
        link.Repair(block, 2);
        EXPECT_TRUE(link.recovered.empty());
        EXPECT_TRUE(link.unrecoverable.empty());
    }
}

TEST(FecDecoderBlocks, AfterEveryWrapOfTheBlockNumbersOnlyTheLostBlocksAreGivenUp)
{
    // Two rounds of the 16-bit block numbers; in each, one block loses two of its five
    // media packets and has one repair packet, too few to rebuild them.
    Link link(5, 1, 5);
    const uint32_t blocks = 2 * 65536 + 3;
    for (uint32_t b = 0; b < blocks; ++b) {
        const Link::Block block = link.Next();
        if (b % 65536 != 1000) {
            link.Whole(block);
            continue;
        }
        link.Media(block, 0);
        link.Media(block, 2);
        link.Media(block, 4);
        link.Repair(block, 0);
    }
    // Two reports; each counts all five symbols, since a ring of one block holds none
    // of the lost block's packets by the time the next block gives it up.
    EXPECT_EQ(link.unrecoverable, (std::vector<uint32_t>{5, 5}));
    EXPECT_TRUE(link.recovered.empty());
}

TEST(FecDecoderBlocks, ALossIsReportedWhenTheBlockThatGivesItUpStartsAtSequenceNumberZero)
{
    // The first block loses two media packets and one of its two repair packets; the
    // second, which loses one packet and is rebuilt, gives the first up.
    for (const uint16_t firstSeq : {uint16_t{65532}, uint16_t{100}}) {
        SCOPED_TRACE(firstSeq);
        Link link(4, 2, 16, firstSeq);
        const Link::Block lost = link.Next();
        const Link::Block rebuilt = link.Next();
        link.Media(lost, 0);
        link.Media(lost, 3);
        link.Repair(lost, 1);
        link.Media(rebuilt, 0);
        link.Media(rebuilt, 1);
        link.Media(rebuilt, 3);
        link.Repair(rebuilt, 0);
        EXPECT_EQ(link.recovered, std::vector<Bytes>{rebuilt.media[2]});
        EXPECT_EQ(link.unrecoverable, std::vector<uint32_t>{2});
        EXPECT_EQ(link.Metrics().maxMissingPerBlock, 2);
    }
}

}  // namespace
