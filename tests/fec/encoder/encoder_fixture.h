// An encoder whose repair packets are kept, and a check that judges them by
// what was sent: every source symbol the header lists is rebuilt from the
// repair packets alone, byte for byte.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "fec/code/fec_scheme.h"
#include "fec/encoder/rs_recovery_encoder.h"
#include "fec/header/rs_fec_header.h"

namespace DALKVURO::testing {

using Bytes = std::vector<uint8_t>;

struct SentRepair {
    Bytes bytes;
    uint32_t seq;
    uint32_t timestamp;
};

class EncoderFixture : public ::testing::Test {
protected:
    static void OnSend(void* ctx, const uint8_t* packet, size_t length, uint32_t seq, uint32_t timestamp)
    {
        static_cast<EncoderFixture*>(ctx)->sent.push_back({Bytes(packet, packet + length), seq, timestamp});
    }
    static int OnLevel(void* ctx, uint32_t packets, uint32_t ssrc, uint32_t largest)
    {
        auto* self = static_cast<EncoderFixture*>(ctx);
        self->asked.push_back({packets, ssrc, largest});
        if (self->answers.empty()) {
            return 0;
        }
        const int answer = self->answers.front();
        self->answers.erase(self->answers.begin());
        return answer;
    }

    void Make(uint8_t k, uint8_t r, uint8_t version = 0, bool withLevel = false, bool multiSsrc = false)
    {
        encoder = withLevel
                      ? std::make_unique<CVuroRSRecoveryEncoder>(this, &OnLevel, &OnSend, k, r, multiSsrc, version)
                      : std::make_unique<CVuroRSRecoveryEncoder>(this, &OnSend, k, r, multiSsrc, version);
    }

    // A payload of `length` bytes that names its packet.
    static Bytes Payload(uint32_t ssrc, uint16_t seq, size_t length)
    {
        Bytes p(length);
        for (size_t i = 0; i < length; ++i) {
            p[i] = static_cast<uint8_t>(ssrc * 31 + seq * 7 + i * 13);
        }
        return p;
    }

    int Add(uint32_t ssrc, uint16_t seq, size_t length, bool endOfFrame = false)
    {
        const Bytes p = Payload(ssrc, seq, length);
        media[{ssrc, seq}] = p;
        return encoder->addMediaPacket(ssrc, seq, p.data(), p.size(), endOfFrame);
    }

    // Rebuilds the listed packets' source symbols of the block whose repair
    // packets are sent[first, first + count) from those repair packets alone
    // (as many symbols as there are repair packets are taken as lost, the
    // others come from what was sent) and checks them against the media.
    void ExpectBlockRebuilds(size_t first, size_t count)
    {
        ASSERT_GE(sent.size(), first + count);
        CRsFecHeader header;
        const Bytes& lead = sent[first].bytes;
        const size_t headerLength = header.Read(lead.data(), lead.size());
        ASSERT_GT(headerLength, 0U);
        const uint32_t k = header.GetSrcSymCount();
        ASSERT_EQ(header.GetEncSymCount(), k + count);
        ASSERT_LE(k, 64U);

        // Every source symbol from the media, by the header's positions.
        std::vector<Bytes> symbols(k);
        size_t listed = 0;
        for (const auto& [key, payload] : media) {
            const int16_t position = header.GetPositionSSRCSeq(key.first, key.second);
            if (position < 0) {
                continue;
            }
            ++listed;
            auto symbol = [](const uint8_t* bytes, size_t length) {
                Bytes s = {static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
                s.insert(s.end(), bytes, bytes + length);
                return s;
            };
            const auto at = static_cast<size_t>(position);
            ASSERT_LT(at, k);
            if (header.GetFragmentationSSRCSeq(key.first, key.second)) {
                const size_t half = (payload.size() + 1) / 2;
                symbols[at] = symbol(payload.data(), half);
                ASSERT_LT(at + 1, k);
                symbols[at + 1] = symbol(payload.data() + half, payload.size() / 2);
            } else {
                symbols[at] = symbol(payload.data(), payload.size());
            }
        }
        ASSERT_EQ(listed, header.GetNumPackets());
        for (const Bytes& s : symbols) {
            ASSERT_FALSE(s.empty()) << "the header lists a symbol that no packet fills";
        }

        // Lose the first `count` source symbols (or all of them).
        const size_t lost = std::min<size_t>(count, k);
        std::vector<FecSymbol> received;
        std::vector<Bytes> repairs;
        for (size_t r = 0; r < lost; ++r) {
            const Bytes& packet = sent[first + r].bytes;
            repairs.emplace_back(packet.begin() + static_cast<std::ptrdiff_t>(headerLength), packet.end());
        }
        for (size_t r = 0; r < lost; ++r) {
            received.push_back(
                {repairs[r].data(), static_cast<uint16_t>(repairs[r].size()), static_cast<uint16_t>(k + r)});
        }
        for (size_t j = lost; j < k; ++j) {
            received.push_back({symbols[j].data(), static_cast<uint16_t>(symbols[j].size()), static_cast<uint16_t>(j)});
        }
        std::vector<Bytes> rebuilt(lost, Bytes(1600));
        std::vector<FecSymbol> out;
        for (Bytes& b : rebuilt) {
            out.push_back({b.data(), static_cast<uint16_t>(b.size()), 0});
        }
        IFecScheme* scheme = nullptr;
        ASSERT_EQ(CreateFecScheme(FEC_SCHEME_TYPE_RS, &scheme), FEC_OK);
        const FecParams params{static_cast<uint8_t>(k), static_cast<uint8_t>(k + count)};
        const int result = scheme->Decode(&params, received.data(), out.data());
        DestroyFecScheme(&scheme);
        ASSERT_EQ(result, FEC_OK);
        for (size_t m = 0; m < lost; ++m) {
            const Bytes& want = symbols[out[m].index];
            EXPECT_TRUE(std::equal(want.begin(), want.end(), out[m].data)) << "symbol " << out[m].index;
        }
    }

    std::unique_ptr<CVuroRSRecoveryEncoder> encoder;
    std::vector<SentRepair> sent;
    std::map<std::pair<uint32_t, uint16_t>, Bytes> media;
    std::vector<int> answers;
    struct Asked {
        uint32_t packets;
        uint32_t ssrc;
        uint32_t largest;
    };
    std::vector<Asked> asked;
};

}  // namespace DALKVURO::testing
