// The peer library's bare erasure encode, the yardstick of the encoder and decoder
// benchmarks. Without the peer (VURO_BENCH_WITH_ISAL undefined) it is not
// Available() and encodes nothing.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fec/code/fec_codec.h"
#include "fec/code/fec_codec_cache.h"

#if defined(VURO_BENCH_WITH_ISAL)
#include <isa-l/erasure_code.h>
#endif

namespace vuro_bench {

// Each payload becomes a symbol of symbolBytes bytes behind a 2-byte prefix.
// The peer's encode of a block of the same symbols with the same repair rows.
class PeerEncode {
public:
    PeerEncode(int k, int repairs, const std::vector<std::vector<uint8_t>>& payloads, size_t symbolBytes)
    {
#if defined(VURO_BENCH_WITH_ISAL)
        m_symbolBytes = symbolBytes;
        DALKVURO::FecCodecCacheAddRef();
        const DALKVURO::FecCodec* codec = DALKVURO::GetCachedFecCodec(k, k + repairs);
        m_tables.resize(static_cast<size_t>(32) * k * repairs);
        ec_init_tables(k, repairs, const_cast<uint8_t*>(codec->Row(k)), m_tables.data());
        for (const auto& payload : payloads) {
            m_source.emplace_back(symbolBytes);
            std::copy(payload.begin(), payload.end(), m_source.back().begin() + 2);
        }
        m_repair.assign(static_cast<size_t>(repairs), std::vector<uint8_t>(symbolBytes));
        for (auto& s : m_source) {
            m_data.push_back(s.data());
        }
        for (auto& r : m_repair) {
            m_coding.push_back(r.data());
        }
#else
        (void)k;
        (void)repairs;
        (void)payloads;
        (void)symbolBytes;
#endif
    }
    ~PeerEncode()
    {
#if defined(VURO_BENCH_WITH_ISAL)
        DALKVURO::FecCodecCacheRelease();
#endif
    }
    PeerEncode(const PeerEncode&) = delete;
    PeerEncode& operator=(const PeerEncode&) = delete;

    bool Available() const
    {
        return !m_data.empty();
    }
    void Encode()
    {
#if defined(VURO_BENCH_WITH_ISAL)
        ec_encode_data(static_cast<int>(m_symbolBytes), static_cast<int>(m_data.size()),
                       static_cast<int>(m_coding.size()), m_tables.data(), m_data.data(), m_coding.data());
        benchmark::DoNotOptimize(m_coding[0]);
#endif
    }

private:
    size_t m_symbolBytes = 0;
    std::vector<uint8_t> m_tables;
    std::vector<std::vector<uint8_t>> m_source;
    std::vector<std::vector<uint8_t>> m_repair;
    std::vector<uint8_t*> m_data;
    std::vector<uint8_t*> m_coding;
};

}  // namespace vuro_bench
