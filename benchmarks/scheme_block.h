// The FEC scheme's own Encode and Decode of one block of the benchmarks' packets:
// the part of a block's work that the erasure code does, which the whole encoder
// and decoder benchmarks take away from their time to show what the rest costs.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fec/code/fec_scheme.h"
#include "frame/byte_order.h"

namespace vuro_bench {

// Each payload becomes a source symbol behind its 2-byte big-endian length, as the
// encoder lays out a packet that travels whole.
class SchemeBlock {
public:
    SchemeBlock(int k, int repairs, const std::vector<std::vector<uint8_t>>& payloads)
        : m_params{static_cast<uint8_t>(k), static_cast<uint8_t>(k + repairs)},
          m_sourceBytes(payloads.size()),
          m_repairBytes(static_cast<size_t>(repairs), std::vector<uint8_t>(SYMBOL_BUFFER_BYTES)),
          m_outBytes(static_cast<size_t>(repairs), std::vector<uint8_t>(SYMBOL_BUFFER_BYTES))
    {
        DALKVURO::CreateFecScheme(DALKVURO::FEC_SCHEME_TYPE_RS, &m_scheme);
        for (size_t j = 0; j < payloads.size(); ++j) {
            std::vector<uint8_t>& symbol = m_sourceBytes[j];
            symbol.resize(payloads[j].size() + 2);
            DALKVURO::StoreBE16(symbol.data(), static_cast<uint16_t>(payloads[j].size()));
            std::copy(payloads[j].begin(), payloads[j].end(), symbol.begin() + 2);
            m_source.push_back({symbol.data(), static_cast<uint16_t>(symbol.size()), static_cast<uint16_t>(j)});
        }
        for (auto& bytes : m_repairBytes) {
            m_repair.push_back({bytes.data(), 0, 0});
        }
        m_ok = Encode();
        // The first `repairs` source symbols lost: the others and every repair symbol arrive.
        for (size_t j = static_cast<size_t>(repairs); j < m_source.size(); ++j) {
            m_received.push_back(m_source[j]);
        }
        for (const DALKVURO::FecSymbol& repair : m_repair) {
            m_received.push_back(repair);
        }
        for (auto& bytes : m_outBytes) {
            m_out.push_back({bytes.data(), static_cast<uint16_t>(bytes.size()), 0});
        }
        m_ok = m_ok && Decode();
    }
    ~SchemeBlock() { DALKVURO::DestroyFecScheme(&m_scheme); }
    SchemeBlock(const SchemeBlock&) = delete;
    SchemeBlock& operator=(const SchemeBlock&) = delete;

    bool Ready() const { return m_ok; }
    bool Encode() { return m_scheme->Encode(&m_params, m_source.data(), m_repair.data()) == DALKVURO::FEC_OK; }
    // Rebuilds as many lost source symbols as the block has repair symbols.
    bool Decode() { return m_scheme->Decode(&m_params, m_received.data(), m_out.data()) == DALKVURO::FEC_OK; }

private:
    static constexpr size_t SYMBOL_BUFFER_BYTES = 1504;

    DALKVURO::IFecScheme* m_scheme = nullptr;
    DALKVURO::FecParams m_params;
    std::vector<std::vector<uint8_t>> m_sourceBytes;
    std::vector<std::vector<uint8_t>> m_repairBytes;
    std::vector<std::vector<uint8_t>> m_outBytes;
    std::vector<DALKVURO::FecSymbol> m_source;
    std::vector<DALKVURO::FecSymbol> m_repair;
    std::vector<DALKVURO::FecSymbol> m_received;
    std::vector<DALKVURO::FecSymbol> m_out;
    bool m_ok = false;
};

}  // namespace vuro_bench
