// Packet protection end to end through the plain-named functions: an encoder, a
// lossy link, a decoder. Judged by what was sent: every packet that the link lost
// from a block with enough of its symbols left comes back, and nothing comes back
// that was not sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/lossy_link.h"
#include "vuro/fec_decoder.h"
#include "vuro/fec_encoder.h"
#include "vuro/fec_header.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One row of the test table. The rows are filled by position, so a field that is moved or inserted
// here shifts the values in every row below.
struct RoundTrip {
    const char* name;
    vuro_test::LinkProfile link;
    uint8_t k;
    uint8_t r;
    uint8_t version;
    uint32_t streams;
    bool multiSsrc;
    uint16_t maxRepairSize;  // 0: the encoder's own
    size_t smallest;         // payload sizes, bytes
    size_t largest;
    uint32_t mediaPackets;
    uint16_t firstSeq;
};

// A packet's index in the list of these is its identity: the link answers with such indexes, and
// Recoverable relies on their being in sending order.
struct Sent {
    bool isFec;
    uint32_t ssrc;
    uint16_t seq;
    Bytes bytes;
    uint32_t block;  // repair packets: the block they were sent for
};

class Sender {
public:
    explicit Sender(const RoundTrip& row)
    {
        // The encoder keeps this object's address as the callback context, which is why a Sender
        // can't be copied.
        m_encoder =
            newCVuroRSRecoveryEncoderWithoutGetFecLevel(this, &OnRepair, row.k, row.r, row.multiSsrc, row.version);
        if (row.maxRepairSize != 0) {
            CVuroRSRecoveryEncoder_setMaxRepairSize(m_encoder, row.maxRepairSize);
        }
    }
    ~Sender() { deleteCVuroRSRecoveryEncoder(m_encoder); }
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;

    void Media(uint32_t ssrc, uint16_t seq, const Bytes& payload)
    {
        // The packet is recorded and the call counted before the encoder runs, because OnRepair
        // adds to the same list during that call. Repair packets therefore stand behind the media
        // they protect and carry the number of the call that produced them.
        sent.push_back({false, ssrc, seq, payload, 0});
        ++m_call;
        CVuroRSRecoveryEncoder_addMediaPacket(m_encoder, ssrc, seq, payload.data(), payload.size(), false);
    }

    std::vector<Sent> sent;

private:
    static void OnRepair(void* ctx, const uint8_t* packet, size_t length, uint32_t seq, uint32_t)
    {
        auto* self = static_cast<Sender*>(ctx);
        self->sent.push_back({true, 0, static_cast<uint16_t>(seq), Bytes(packet, packet + length), self->m_call});
    }

    CVuroRSRecoveryEncoder* m_encoder;
    uint32_t m_call = 0;
};

// The bytes depend only on the arguments, so a run can be repeated. The round changes the content
// when a sequence number is used again; without it, a packet rebuilt from the wrong round could
// pass as correct.
Bytes PayloadOf(uint32_t ssrc, uint16_t seq, uint32_t round, size_t size)
{
    Bytes payload(size);
    uint32_t x = ssrc * 2654435761U ^ (seq * 40503U + round * 97U);
    for (uint8_t& b : payload) {
        x = x * 1103515245U + 12345U;
        b = static_cast<uint8_t>(x >> 16);
    }
    return payload;
}

// The payloads the decoder must give back: those lost from blocks whose received
// symbols still reach the block's source symbol count.
std::multiset<Bytes> Recoverable(const std::vector<Sent>& sent, const std::vector<size_t>& arrivals)
{
    // A flag for each packet, so a duplicate that arrives twice still counts as one symbol.
    std::vector<bool> arrived(sent.size(), false);
    for (const size_t i : arrivals) {
        arrived[i] = true;
    }
    // The repair packets of one block leave the encoder together.
    std::map<uint64_t, std::vector<size_t>> blocks;
    for (size_t i = 0; i < sent.size(); ++i) {
        if (sent[i].isFec && !sent[i].bytes.empty()) {
            const uint16_t number = static_cast<uint16_t>(sent[i].bytes[2] << 8 | sent[i].bytes[3]);
            // Block numbers have 16 bits and come round after 65536 blocks. With the call number
            // in the upper bits, two blocks that share a number stay apart.
            blocks[uint64_t{sent[i].block} << 16 | number].push_back(i);
        }
    }
    std::multiset<Bytes> expected;
    CRsFecHeader* header = newCRsFecHeader(0);
    for (const auto& [id, repairs] : blocks) {
        const Bytes& first = sent[repairs.front()].bytes;
        CRsFecHeader_Clear(header);
        if (CRsFecHeader_Read(header, first.data(), first.size()) == 0) {
            continue;
        }
        uint32_t symbols = 0;
        std::vector<size_t> lost;
        // The search covers at most the 600 packets sent before the block's first repair packet:
        // from index 1000 it starts at 400, from index 500 at 0, as the unsigned subtraction would
        // wrap. The bound also keeps out an older packet with the same ssrc and sequence number
        // from before a wrap.
        const size_t from = repairs.front() > 600 ? repairs.front() - 600 : 0;
        for (size_t i = from; i < repairs.front(); ++i) {
            const Sent& m = sent[i];
            if (m.isFec || CRsFecHeader_GetPositionSSRCSeq(header, m.ssrc, m.seq) < 0) {
                continue;
            }
            if (arrived[i]) {
                symbols += CRsFecHeader_GetFragmentationSSRCSeq(header, m.ssrc, m.seq) ? 2U : 1U;
            } else {
                lost.push_back(i);
            }
        }
        for (const size_t i : repairs) {
            symbols += arrived[i] ? 1U : 0U;
        }
        // Any set of symbols as large as the source count is enough, whichever ones they are. With
        // 10 unsplit packets and 3 repair symbols, three losses leave 10 and can be repaired; four
        // leave 9, and nothing is expected from the block.
        if (symbols >= CRsFecHeader_GetSrcSymCount(header)) {
            for (const size_t i : lost) {
                // An empty packet has nothing to give back.
                if (!sent[i].bytes.empty()) {
                    expected.insert(sent[i].bytes);
                }
            }
        }
    }
    deleteCRsFecHeader(header);
    return expected;
}

class FecRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(FecRoundTrip, EveryRecoverablePacketComesBackAndNeverAWrongOne)
{
    const RoundTrip& row = GetParam();
    Sender sender(row);
    uint32_t sizeState = 7;
    for (uint32_t i = 0; i < row.mediaPackets; ++i) {
        const uint32_t ssrc = 0x1000 + i % row.streams;
        // Streams take turns: with three of them, packets 0 to 2 share the first sequence number
        // and packet 3 starts the next. The cast wraps, so 65500 + 36 becomes 0.
        const auto seq = static_cast<uint16_t>(row.firstSeq + i / row.streams);
        sizeState = sizeState * 1664525U + 1013904223U;
        const size_t size = row.smallest + (sizeState >> 8) % (row.largest - row.smallest + 1);
        sender.Media(ssrc, seq, PayloadOf(ssrc, seq, i / (row.streams * 65536U), size));
    }

    vuro_test::LossyLink link(row.link, 0xC0FFEEU + row.k);
    // Media and repair packets cross the link as one sequence, so repair packets get lost as well.
    const std::vector<size_t> arrivals = link.Arrivals(sender.sent.size());

    std::multiset<Bytes> recovered;
    CVuroRSRecoveryDecoder* decoder = newCVuroRSRecoveryDecoder(
        &recovered,
        [](void* ctx, const uint8_t* p, size_t n) { static_cast<std::multiset<Bytes>*>(ctx)->insert(Bytes(p, p + n)); },
        128);
    for (const size_t i : arrivals) {
        const Sent& packet = sender.sent[i];
        CVuroRSRecoveryDecoder_receiveInd(decoder, packet.ssrc, packet.seq, packet.bytes.data(), packet.bytes.size(),
                                          packet.isFec);
    }
    RSRecoveryMetrics metrics{};
    CVuroRSRecoveryDecoder_getMetricsAndResetInterval(decoder, &metrics);
    deleteCVuroRSRecoveryDecoder(decoder);

    // A rebuilt packet must be one that was sent; one that arrived late may come back
    // rebuilt as well, but no packet comes back twice.
    std::multiset<Bytes> media;
    for (const Sent& packet : sender.sent) {
        if (!packet.isFec) {
            media.insert(packet.bytes);
        }
    }
    std::vector<Bytes> wrong;
    // Both inputs must be sorted, which a multiset is. Copies are counted, so a payload sent once
    // but handed back twice leaves one copy in wrong.
    std::set_difference(recovered.begin(), recovered.end(), media.begin(), media.end(), std::back_inserter(wrong));
    const std::multiset<Bytes> expected = Recoverable(sender.sent, arrivals);
    std::vector<Bytes> missed;
    // The reverse difference tolerates extras: a late packet that was rebuilt anyway is in
    // recovered but not in expected.
    std::set_difference(expected.begin(), expected.end(), recovered.begin(), recovered.end(),
                        std::back_inserter(missed));
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " packets came back that were never sent";
    EXPECT_TRUE(missed.empty()) << missed.size() << " of " << expected.size()
                                << " recoverable packets did not come back";
    // Without a single recoverable loss, the checks above would pass without testing anything.
    EXPECT_GT(expected.size(), 0U);
    EXPECT_LE(metrics.lossAfterRecovery, metrics.lossBeforeRecovery);
}

vuro_test::LinkProfile Random(double loss)
{
    vuro_test::LinkProfile link;
    link.loss = loss;
    return link;
}

vuro_test::LinkProfile Bursts()
{
    vuro_test::LinkProfile link;
    link.burstStart = 0.01;
    link.burstLength = 6;
    link.loss = 0.01;
    return link;
}

vuro_test::LinkProfile Rough()
{
    vuro_test::LinkProfile link;
    link.loss = 0.04;
    link.reorder = 0.1;
    link.reorderDepth = 3;
    link.duplicate = 0.05;
    return link;
}

// The wraps follow from the last two numbers of a row: starting at 62000, 6000 packets pass 65535
// after 3536, and 140000 packets in blocks of two make 70000 blocks. The name becomes part of the
// test's name, so it must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Links, FecRoundTrip,
    testing::Values(RoundTrip{"RandomLossVersion0", Random(0.05), 10, 3, 0, 1, false, 0, 1, 1502, 4000, 100},
                    RoundTrip{"RandomLossVersion1", Random(0.05), 10, 3, 1, 1, false, 0, 1, 1502, 4000, 100},
                    RoundTrip{"BurstsAcrossTheSequenceWrap", Bursts(), 32, 8, 0, 1, false, 0, 0, 1200, 6000, 62000},
                    RoundTrip{"ReorderedAndDuplicated", Rough(), 16, 4, 1, 1, false, 0, 0, 1502, 6000, 65500},
                    RoundTrip{"SeveralStreamsEachInItsOwnBlocks", Rough(), 8, 3, 0, 3, false, 0, 0, 900, 6000, 65000},
                    RoundTrip{"SeveralStreamsInOneBlock", Rough(), 24, 6, 1, 3, true, 0, 0, 900, 6000, 40000},
                    RoundTrip{"SmallRepairSizeSplitsPackets", Random(0.06), 12, 4, 0, 1, false, 400, 0, 1502, 4000, 1},
                    RoundTrip{"SmallRepairSizeVersion1", Rough(), 12, 4, 1, 2, true, 300, 0, 1502, 4000, 9},
                    RoundTrip{"FullBlocksOfSplitPackets", Random(0.03), 64, 16, 0, 1, false, 600, 700, 1502, 3000, 500},
                    // Three packets a block over more than 65536 blocks: both the block numbers
                    // and the repair packets' sequence numbers come round.
                    RoundTrip{"PastTheBlockNumberWrap", Random(0.08), 2, 1, 0, 1, false, 0, 0, 16, 140000, 0}),
    [](const testing::TestParamInfo<RoundTrip>& row) { return std::string(row.param.name); });

// K = 3, R = 1: packets of 100, 0 and 50 bytes. The empty one takes its
// place in the block: lost, it is rebuilt but has nothing to give back, and stays lost;
// arrived, it helps rebuild another.
TEST(FecEmptyPacket, TakesAPlaceInItsBlockAndIsNeverHandedBack)
{
    const std::vector<Bytes> payloads = {PayloadOf(7, 10, 0, 100), Bytes{}, PayloadOf(7, 12, 0, 50)};
    // Sender reads only k, r, version, multiSsrc and maxRepairSize, and keeps no reference to the
    // row, so a temporary will do.
    Sender sender({"", {}, 3, 1, 0, 1, false, 0, 0, 0, 0, 0});
    for (uint16_t i = 0; i < 3; ++i) {
        sender.Media(7, static_cast<uint16_t>(10 + i), payloads[i]);
    }
    ASSERT_EQ(sender.sent.size(), 4U);
    ASSERT_TRUE(sender.sent[3].isFec);

    for (const size_t lost : {size_t{1}, size_t{2}}) {
        std::vector<Bytes> handedBack;
        CVuroRSRecoveryDecoder* decoder = newCVuroRSRecoveryDecoder(
            &handedBack,
            [](void* ctx, const uint8_t* p, size_t n) {
                static_cast<std::vector<Bytes>*>(ctx)->emplace_back(p, p + n);
            },
            16);
        int rebuilt = 0;
        for (size_t i = 0; i < sender.sent.size(); ++i) {
            const Sent& packet = sender.sent[i];
            if (i != lost) {
                // The repair packet comes last, so rebuilt ends up with the answer to that call,
                // when the third symbol of three arrives. An empty packet goes in as a null
                // pointer with length 0.
                rebuilt = CVuroRSRecoveryDecoder_receiveInd(decoder, packet.ssrc, packet.seq,
                                                            packet.bytes.empty() ? nullptr : packet.bytes.data(),
                                                            packet.bytes.size(), packet.isFec);
            }
        }
        RSRecoveryMetrics metrics{};
        CVuroRSRecoveryDecoder_getMetricsAndResetInterval(decoder, &metrics);
        EXPECT_EQ(rebuilt, 1) << lost;
        // The count covers the empty packet too: it is rebuilt as a symbol even though the
        // callback never sees it.
        EXPECT_EQ(CVuroRSRecoveryDecoder_getLastBlockRecoveryCount(decoder), 1U) << lost;
        if (payloads[lost].empty()) {
            EXPECT_TRUE(handedBack.empty());
            EXPECT_EQ(metrics.lossBeforeRecovery, 85U);  // 1 of 3 packets
            // Unchanged from the figure before recovery, since a packet that is not handed back
            // still counts as lost.
            EXPECT_EQ(metrics.lossAfterRecovery, 85U);
        } else {
            EXPECT_EQ(handedBack, std::vector<Bytes>{payloads[lost]});
            EXPECT_EQ(metrics.lossAfterRecovery, 0U);
        }
        deleteCVuroRSRecoveryDecoder(decoder);
    }
}

}  // namespace
