// Repair packets for decoder tests, made from a list of media packets with the header
// object and the erasure code, the way a sender lays them out: the block's header,
// then one repair symbol.
#pragma once

#include <cstdint>
#include <vector>

#include "fec/code/rs_fec_scheme.h"
#include "fec/header/rs_fec_header.h"

namespace DALKVURO::testing_support {

struct Media {
    uint32_t ssrc;
    uint16_t seq;
    std::vector<uint8_t> payload;
    bool fragmented = false;
};

using Bytes = std::vector<uint8_t>;

// Source symbol j of the block: the packet at that position, or one half of it.
inline std::vector<Bytes> SourceSymbols(const CRsFecHeader& header, const std::vector<Media>& packets)
{
    std::vector<Bytes> symbols(header.GetSrcSymCount());
    const auto symbol = [](const uint8_t* from, size_t length) {
        Bytes s{static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
        s.insert(s.end(), from, from + length);
        return s;
    };
    for (const Media& m : packets) {
        const int16_t position = header.GetPositionSSRCSeq(m.ssrc, m.seq);
        const size_t p = m.payload.size();
        if (!m.fragmented) {
            symbols[static_cast<size_t>(position)] = symbol(m.payload.data(), p);
        } else {
            const size_t first = p - p / 2;
            symbols[static_cast<size_t>(position)] = symbol(m.payload.data(), first);
            symbols[static_cast<size_t>(position) + 1] = symbol(m.payload.data() + first, p / 2);
        }
    }
    return symbols;
}

// Every repair packet of the block, in symbol order.
inline std::vector<Bytes> RepairPackets(const std::vector<Media>& packets, uint16_t blockNumber, uint8_t repairs,
                                        uint8_t version = 0)
{
    CRsFecHeader header(version);
    for (const Media& m : packets) {
        header.AddSourceSymbol(m.ssrc, m.seq, m.fragmented);
    }
    header.SetSourceBlockNumber(blockNumber);
    header.SetNumRepairSymbols(repairs);
    const uint8_t k = header.GetSrcSymCount();
    std::vector<Bytes> sources = SourceSymbols(header, packets);
    size_t longest = 0;
    std::vector<FecSymbol> src;
    for (size_t j = 0; j < sources.size(); ++j) {
        longest = std::max(longest, sources[j].size());
        src.push_back({sources[j].data(), static_cast<uint16_t>(sources[j].size()), static_cast<uint16_t>(j)});
    }
    std::vector<Bytes> repairSymbols(repairs, Bytes(longest));
    std::vector<FecSymbol> rep;
    for (Bytes& r : repairSymbols) {
        rep.push_back({r.data(), 0, 0});
    }
    CRsFecScheme scheme;
    const FecParams params{k, static_cast<uint8_t>(k + repairs)};
    if (scheme.Encode(&params, src.data(), rep.data()) != FEC_OK) {
        return {};
    }
    Bytes headerBytes(1504);
    headerBytes.resize(header.Generate(headerBytes.data(), headerBytes.size()));
    std::vector<Bytes> out;
    for (uint8_t r = 0; r < repairs; ++r) {
        Bytes packet = headerBytes;
        CRsFecHeader::SetEncSymIdxOnHeader(static_cast<uint8_t>(k + r), packet.data());
        packet.insert(packet.end(), repairSymbols[r].begin(), repairSymbols[r].end());
        out.push_back(packet);
    }
    return out;
}

// Media packets seq, seq + 1, ... of one stream, each payload `bytes` long and distinct.
inline std::vector<Media> MediaRun(uint32_t ssrc, uint16_t firstSeq, size_t count, size_t bytes)
{
    std::vector<Media> packets;
    for (size_t i = 0; i < count; ++i) {
        Bytes payload(bytes);
        for (size_t b = 0; b < bytes; ++b) {
            payload[b] = static_cast<uint8_t>(ssrc * 31 + (firstSeq + i) * 7 + b);
        }
        packets.push_back({ssrc, static_cast<uint16_t>(firstSeq + i), payload});
    }
    return packets;
}

}  // namespace DALKVURO::testing_support
