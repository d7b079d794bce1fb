#include "fec/decoder/listed_packets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "fec/header/rs_fec_header.h"

namespace DALKVURO {
namespace {

struct Listed {
    uint32_t ssrc;
    uint16_t seq;
    bool fragmented;
};

struct Visit {
    uint32_t position;
    bool fragmented;
};

// A block of one to three interleaved streams, starting anywhere (also just before
// the sequence wrap); version 1 leaves gaps, and a fifth of the packets are fragmented.
std::vector<Listed> BuildBlock(CRsFecHeader& header, std::mt19937& engine)
{
    const auto random = [&engine](uint32_t below) { return static_cast<uint32_t>(engine() % below); };
    const uint32_t streams = 1 + random(3);
    std::vector<uint16_t> next(streams);
    for (uint16_t& seq : next) {
        seq = static_cast<uint16_t>(random(2) == 0 ? random(65536) : 65530 + random(6));
    }
    std::vector<Listed> added;
    for (uint32_t tries = 0; tries < 80; ++tries) {
        const uint32_t stream = random(streams);
        const Listed packet{0x100U * stream, next[stream], random(5) == 0};
        const uint32_t gap = header.GetVersion() == 1 ? 1 + random(3) : 1;
        next[stream] = static_cast<uint16_t>(next[stream] + gap);
        if (header.AddSourceSymbol(packet.ssrc, packet.seq, packet.fragmented)) {
            added.push_back(packet);
        }
    }
    return added;
}

std::map<std::pair<uint32_t, uint16_t>, Visit> FirstVisits(const CRsFecHeader& header, size_t& visits)
{
    std::map<std::pair<uint32_t, uint16_t>, Visit> first;
    visits = 0;
    ForEachListedPacket(header, [&](uint32_t ssrc, uint16_t seq, uint32_t position, bool fragmented) {
        ++visits;
        first.try_emplace({ssrc, seq}, Visit{position, fragmented});
    });
    return first;
}

// The decoder finds a block's packets in one walk over its header; the walk must
// place every packet where the header's own queries place it, in the header as built
// and as read back from the wire.
TEST(ListedPackets, TheWalkAgreesWithTheHeadersQueries)
{
    std::mt19937 random(20261230);
    for (uint8_t version = 0; version <= 1; ++version) {
        for (int block = 0; block < 300; ++block) {
            CRsFecHeader built(version);
            const std::vector<Listed> added = BuildBlock(built, random);
            std::vector<uint8_t> wire(1504);
            wire.resize(built.Generate(wire.data(), wire.size()));
            CRsFecHeader read(version);
            ASSERT_EQ(read.Read(wire.data(), wire.size()), wire.size());
            for (const CRsFecHeader* header : {&built, &read}) {
                size_t visits = 0;
                const auto first = FirstVisits(*header, visits);
                EXPECT_EQ(visits, added.size());
                for (const Listed& packet : added) {
                    const auto found = first.find({packet.ssrc, packet.seq});
                    ASSERT_NE(found, first.end()) << "version " << int{version} << ", block " << block;
                    EXPECT_EQ(found->second.position,
                              static_cast<uint32_t>(header->GetPositionSSRCSeq(packet.ssrc, packet.seq)));
                    EXPECT_EQ(found->second.fragmented, header->GetFragmentationSSRCSeq(packet.ssrc, packet.seq));
                    EXPECT_EQ(found->second.fragmented, packet.fragmented);
                }
            }
        }
    }
}

}  // namespace
}  // namespace DALKVURO
