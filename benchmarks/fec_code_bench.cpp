// Speed of the erasure code on 1202-byte symbols, for the block shapes that the
// recovery encoder uses, on every kernel set that this processor runs. Ratios are
// taken within one run, by timing alternate batches:
//   x_peer      our encode speed over the peer library's, same matrix: against its
//               AVX2 entry point for our two sets of 32-byte kernels (what the peer runs
//               on a processor without AVX-512), else against the entry point it picks
//   x_avx2      the scheme's encode speed on this set over that on the AVX2 set
//   dec_per_enc our decode time, matrix included, over our encode time
//   allocs      allocations per call once the codec is cached (0 expected)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "allocation_count.h"
#include "fec/code/fec_codec.h"
#include "fec/code/fec_codec_cache.h"
#include "fec/code/gf_kernels.h"
#include "fec/code/gf_tables_init.h"
#include "fec/code/rs_fec_scheme.h"
#include "time_ratio.h"

#if defined(VURO_BENCH_WITH_ISAL)
#include <isa-l/erasure_code.h>
#endif

namespace DALKVURO {
namespace {

constexpr size_t SYMBOL_BYTES = 1202;
constexpr int CALLS_PER_BATCH = 50;  // per batch of the time ratios

struct Shape {
    int k;
    int repairs;
};
const std::vector<Shape> SHAPES{{10, 4}, {32, 8}, {64, 16}};

// A block of k sources and its repairs, with everything Encode and Decode need.
struct BenchBlock {
    FecParams params;
    std::vector<std::vector<uint8_t>> source;
    std::vector<std::vector<uint8_t>> repair;
    std::vector<FecSymbol> sourceSymbols;
    std::vector<FecSymbol> repairSymbols;
    std::vector<FecSymbol> received;  // the first `repairs` sources lost
    std::vector<std::vector<uint8_t>> rebuilt;
    std::vector<FecSymbol> rebuiltSymbols;

    BenchBlock(const Shape& shape, bool unequal)
        : params{static_cast<uint8_t>(shape.k), static_cast<uint8_t>(shape.k + shape.repairs)}
    {
        uint32_t state = 12345;
        for (int j = 0; j < shape.k; ++j) {
            // Unequal: lengths spread over 60 to 1202 bytes, as media packets are.
            const size_t len = unequal ? 60 + (static_cast<size_t>(j) * 389) % (SYMBOL_BYTES - 59) : SYMBOL_BYTES;
            source.emplace_back(len);
            for (uint8_t& byte : source.back()) {
                state = state * 1103515245U + 12345U;
                byte = static_cast<uint8_t>(state >> 24);
            }
        }
        if (unequal) {
            source[0].resize(SYMBOL_BYTES);
        }
        for (int j = 0; j < shape.k; ++j) {
            sourceSymbols.push_back(
                {source[j].data(), static_cast<uint16_t>(source[j].size()), static_cast<uint16_t>(j)});
        }
        for (int r = 0; r < shape.repairs; ++r) {
            repair.emplace_back(SYMBOL_BYTES);
            rebuilt.emplace_back(SYMBOL_BYTES);
        }
        for (int r = 0; r < shape.repairs; ++r) {
            repairSymbols.push_back({repair[r].data(), 0, 0});
            rebuiltSymbols.push_back({rebuilt[r].data(), 0, 0});
        }
    }

    void MakeReceived()
    {
        const int k = params.k;
        const int repairs = params.n - params.k;
        received.clear();
        for (int r = 0; r < repairs; ++r) {
            received.push_back(repairSymbols[r]);
        }
        for (int j = repairs; j < k; ++j) {
            received.push_back(sourceSymbols[j]);
        }
    }
};

#if defined(VURO_BENCH_WITH_ISAL)
using PeerEntry = void (*)(int, int, int, unsigned char*, unsigned char**, unsigned char**);
#endif

// The peer's encode of the same block with the same repair rows, through the entry
// point that matches a kernel set; not Available() without the peer.
class PeerEncoder {
public:
    PeerEncoder(BenchBlock& block, const FecCodec& codec, const GfKernels* matching = nullptr)
    {
#if defined(VURO_BENCH_WITH_ISAL)
        const int k = block.params.k;
        const int repairs = block.params.n - k;
        m_tables.resize(static_cast<size_t>(32) * k * repairs);
        ec_init_tables(k, repairs, const_cast<uint8_t*>(codec.Row(k)), m_tables.data());
        m_entry = ec_encode_data;
#if defined(__x86_64__)
        if (matching != nullptr && (matching == Avx2GfKernels || matching == Avx2GfniGfKernels)) {
            m_entry = ec_encode_data_avx2;
        }
#endif
        for (auto& source : block.source) {
            m_data.push_back(source.data());
        }
        for (auto& repair : block.repair) {
            m_coding.push_back(repair.data());
        }
#else
        (void)block;
        (void)codec;
        (void)matching;
#endif
    }

    bool Available() const
    {
        return !m_data.empty();
    }

    void Encode()
    {
#if defined(VURO_BENCH_WITH_ISAL)
        m_entry(static_cast<int>(SYMBOL_BYTES), static_cast<int>(m_data.size()), static_cast<int>(m_coding.size()),
                m_tables.data(), m_data.data(), m_coding.data());
#endif
    }

private:
#if defined(VURO_BENCH_WITH_ISAL)
    PeerEntry m_entry = nullptr;
#endif
    std::vector<uint8_t> m_tables;
    std::vector<uint8_t*> m_data;
    std::vector<uint8_t*> m_coding;
};

void SetBytes(benchmark::State& state, const BenchBlock& block)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * block.params.k *
                            static_cast<int64_t>(SYMBOL_BYTES));
}

// Whether the choice lists this set as one that the processor runs.
bool Chosen(const GfKernels* set)
{
    const auto runnable = RunnableGfKernels();
    return set != nullptr && std::find(runnable.begin(), runnable.end(), set) != runnable.end();
}

// Encode through the scheme, as the recovery encoder calls it, on one kernel set.
void SchemeEncode(benchmark::State& state, Shape shape, bool unequal, const GfKernels* kernels)
{
    CRsFecScheme scheme(*kernels);
    BenchBlock block(shape, unequal);
    auto encode = [&] {
        scheme.Encode(&block.params, block.sourceSymbols.data(), block.repairSymbols.data());
        benchmark::DoNotOptimize(block.repair[0].data());
    };
    encode();
    const long allocationsBefore = vuro_bench::AllocationCount();
    for (auto _ : state) {
        encode();
    }
    state.counters["allocs"] = benchmark::Counter(
        static_cast<double>(vuro_bench::AllocationCount() - allocationsBefore), benchmark::Counter::kAvgIterations);
    SetBytes(state, block);
    PeerEncoder peer(block, *GetCachedFecCodec(block.params.k, block.params.n), kernels);
    if (peer.Available() && !unequal) {
        state.counters["x_peer"] = vuro_bench::TimeRatio([&] { peer.Encode(); }, encode, CALLS_PER_BATCH);
    }
    if (kernels != Avx2GfKernels && kernels != PortableGfKernels && Chosen(Avx2GfKernels)) {
        CRsFecScheme avx2(*Avx2GfKernels);
        auto encodeOnAvx2 = [&] {
            avx2.Encode(&block.params, block.sourceSymbols.data(), block.repairSymbols.data());
            benchmark::DoNotOptimize(block.repair[0].data());
        };
        state.counters["x_avx2"] = vuro_bench::TimeRatio(encodeOnAvx2, encode, CALLS_PER_BATCH);
    }
}

// Decode of as many lost sources as there are repairs, the matrix included.
void SchemeDecode(benchmark::State& state, Shape shape, bool unequal, const GfKernels* kernels)
{
    CRsFecScheme scheme(*kernels);
    BenchBlock block(shape, unequal);
    auto encode = [&] {
        scheme.Encode(&block.params, block.sourceSymbols.data(), block.repairSymbols.data());
        benchmark::DoNotOptimize(block.repair[0].data());
    };
    encode();
    block.MakeReceived();
    auto decode = [&] {
        scheme.Decode(&block.params, block.received.data(), block.rebuiltSymbols.data());
        benchmark::DoNotOptimize(block.rebuilt[0].data());
    };
    decode();
    if (!std::equal(block.source[0].begin(), block.source[0].end(), block.rebuilt[0].begin())) {
        state.SkipWithError("decode did not rebuild the block");
        return;
    }
    const long allocationsBefore = vuro_bench::AllocationCount();
    for (auto _ : state) {
        decode();
    }
    state.counters["allocs"] = benchmark::Counter(
        static_cast<double>(vuro_bench::AllocationCount() - allocationsBefore), benchmark::Counter::kAvgIterations);
    SetBytes(state, block);
    state.counters["dec_per_enc"] = vuro_bench::TimeRatio(decode, encode, CALLS_PER_BATCH);
}

// The byte work of Encode on one kernel set, so that every kernel gets its row.
void KernelEncode(benchmark::State& state, Shape shape, const GfKernels* kernels)
{
    CRsFecScheme scheme;
    BenchBlock block(shape, false);
    const FecCodec* codec = GetCachedFecCodec(block.params.k, block.params.n);
    std::vector<const uint8_t*> src;
    std::vector<size_t> srcLen;
    std::vector<uint8_t*> dst;
    for (auto& source : block.source) {
        src.push_back(source.data());
        srcLen.push_back(source.size());
    }
    for (auto& repair : block.repair) {
        dst.push_back(repair.data());
    }
    GfMatrixJob job;
    job.coefficient = codec->Row(block.params.k);
    job.rows = shape.repairs;
    job.cols = shape.k;
    job.src = src.data();
    job.srcLen = srcLen.data();
    job.dst = dst.data();
    job.dstLen = SYMBOL_BYTES;
    auto encode = [&] {
        kernels->multiplyMatrix(job);
        benchmark::DoNotOptimize(block.repair[0].data());
    };
    for (auto _ : state) {
        encode();
    }
    SetBytes(state, block);
    PeerEncoder peer(block, *codec, kernels);
    if (peer.Available()) {
        state.counters["x_peer"] = vuro_bench::TimeRatio([&] { peer.Encode(); }, encode, CALLS_PER_BATCH);
    }
}

void PeerEncode(benchmark::State& state, Shape shape, const GfKernels* matching)
{
    CRsFecScheme scheme;
    BenchBlock block(shape, false);
    PeerEncoder peer(block, *GetCachedFecCodec(block.params.k, block.params.n), matching);
    if (!peer.Available()) {
        state.SkipWithError("the peer library was not found when this was built");
        return;
    }
    for (auto _ : state) {
        peer.Encode();
        benchmark::DoNotOptimize(block.repair[0].data());
    }
    SetBytes(state, block);
}

// Every kernel set that this processor runs: those that the choice lists, and the AVX2
// set with GFNI where the choice passes it over for the AVX-512 set, which needs GFNI
// and the system's vector state too, as long as the AVX2 set is listed beside it.
std::vector<const GfKernels*> TimedKernels()
{
    std::vector<const GfKernels*> kernels(RunnableGfKernels().begin(), RunnableGfKernels().end());
    if (Avx2GfniGfKernels != nullptr && !Chosen(Avx2GfniGfKernels) && Chosen(Avx2GfKernels) &&
        (Chosen(Avx512GfniGfKernels) || Chosen(Avx512GfniVbmiGfKernels))) {
        kernels.insert(kernels.end() - 1, Avx2GfniGfKernels);
    }
    return kernels;
}

std::string ShapeName(const Shape& shape)
{
    // Appended piece by piece: GCC 12 at -O3 reports a false overlap in a literal
    // joined to a temporary string.
    std::string name = "k";
    name += std::to_string(shape.k);
    name += "_r";
    name += std::to_string(shape.repairs);
    return name;
}

const bool registered = [] {
    InitGfTables();
    for (const Shape& shape : SHAPES) {
        const std::string shapeName = ShapeName(shape);
        for (const GfKernels* kernels : TimedKernels()) {
            const std::string name = std::string(kernels->name) + "/" + shapeName;
            benchmark::RegisterBenchmark(("Encode/" + name).c_str(), SchemeEncode, shape, false, kernels);
            benchmark::RegisterBenchmark(("Decode/" + name).c_str(), SchemeDecode, shape, false, kernels);
            benchmark::RegisterBenchmark(("EncodeUnequal/" + name).c_str(), SchemeEncode, shape, true, kernels);
            benchmark::RegisterBenchmark(("DecodeUnequal/" + name).c_str(), SchemeDecode, shape, true, kernels);
            benchmark::RegisterBenchmark(("Kernel/" + name).c_str(), KernelEncode, shape, kernels);
        }
        benchmark::RegisterBenchmark(("Peer/" + shapeName).c_str(), PeerEncode, shape, nullptr);
        if (Avx2GfKernels != nullptr) {
            benchmark::RegisterBenchmark(("Peer/avx2-entry/" + shapeName).c_str(), PeerEncode, shape, Avx2GfKernels);
        }
    }
    return true;
}();

}  // namespace
}  // namespace DALKVURO
