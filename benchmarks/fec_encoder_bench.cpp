// The whole recovery encoder, through the exported functions: one source block
// of 1200-byte packets closed into its repair packets, per iteration, with FEC
// header version 0 or 1.
//   x_bare_encode      time per block over the peer library's bare ec_encode_data
//                      of the same block (same matrix), from alternating batches of
//                      one run
//   ns_outside_kernel  time per media packet beside the scheme's own Encode of the
//                      same block, timed in the same batches: the intake copy, the
//                      header, the symbol layout and the repair packets
//   ns_per_packet      the encoder's time per media packet
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "frame/log.h"
#include "peer_encode.h"
#include "scheme_block.h"
#include "time_ratio.h"
#include "vuro/fec_encoder.h"

namespace {

constexpr size_t PAYLOAD_BYTES = 1200;
constexpr size_t SYMBOL_BYTES = PAYLOAD_BYTES + 2;  // the length prefix
constexpr int WARM_UP_BLOCKS = 8;
constexpr int BATCH_BLOCKS = 40;

void CountRepair(void* ctx, const uint8_t* packet, size_t length, uint32_t /*seq*/, uint32_t /*timestamp*/)
{
    benchmark::DoNotOptimize(packet);
    *static_cast<size_t*>(ctx) += length;
}

// One encoder fed block after block of media packets with rising numbers.
class EncoderRun {
public:
    EncoderRun(int k, int repairs, uint8_t version)
        : m_k(k), m_payloads(static_cast<size_t>(k), std::vector<uint8_t>(PAYLOAD_BYTES))
    {
        uint32_t state = 12345;
        for (auto& payload : m_payloads) {
            for (uint8_t& byte : payload) {
                state = state * 1103515245U + 12345U;
                byte = static_cast<uint8_t>(state >> 24);
            }
        }
        m_encoder = newCVuroRSRecoveryEncoderWithoutGetFecLevel(&m_repairBytes, CountRepair, static_cast<uint8_t>(k),
                                                                static_cast<uint8_t>(repairs), false, version);
    }
    ~EncoderRun() { deleteCVuroRSRecoveryEncoder(m_encoder); }
    EncoderRun(const EncoderRun&) = delete;
    EncoderRun& operator=(const EncoderRun&) = delete;

    void Block()
    {
        for (int j = 0; j < m_k; ++j) {
            const auto& payload = m_payloads[static_cast<size_t>(j)];
            CVuroRSRecoveryEncoder_addMediaPacket(m_encoder, 0x1234, m_seq++, payload.data(), payload.size(),
                                                  j + 1 == m_k);
        }
    }

    const std::vector<std::vector<uint8_t>>& Payloads() const { return m_payloads; }
    size_t RepairBytes() const { return m_repairBytes; }

private:
    int m_k;
    std::vector<std::vector<uint8_t>> m_payloads;
    CVuroRSRecoveryEncoder* m_encoder = nullptr;
    uint16_t m_seq = 0;
    size_t m_repairBytes = 0;
};

void BM_EncoderBlock(benchmark::State& state)
{
    DALKVURO::SetHostIsLogging([](int32_t) { return false; });
    const int k = static_cast<int>(state.range(0));
    const int repairs = static_cast<int>(state.range(1));
    EncoderRun run(k, repairs, static_cast<uint8_t>(state.range(2)));
    for (int i = 0; i < WARM_UP_BLOCKS; ++i) {
        run.Block();
    }
    if (run.RepairBytes() == 0) {
        state.SkipWithError("the encoder sent no repair packets");
        return;
    }
    for (auto _ : state) {
        run.Block();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * k * static_cast<int64_t>(PAYLOAD_BYTES));
    state.counters["ns_per_packet"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * k,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
    vuro_bench::SchemeBlock kernel(k, repairs, run.Payloads());
    vuro_bench::PeerEncode peer(k, repairs, run.Payloads(), SYMBOL_BYTES);
    if (kernel.Ready() && peer.Available()) {
        const auto [whole, own, bare] = vuro_bench::BestTimesPerCall(
            BATCH_BLOCKS, [&] { run.Block(); }, [&] { kernel.Encode(); }, [&] { peer.Encode(); });
        state.counters["x_bare_encode"] = whole / bare;
        state.counters["ns_outside_kernel"] = (whole - own) * 1e9 / k;
    }
}
BENCHMARK(BM_EncoderBlock)
    ->ArgNames({"k", "repairs", "version"})
    ->Args({32, 8, 0})
    ->Args({32, 8, 1})
    ->Args({64, 16, 0})
    ->Args({64, 16, 1});

}  // namespace
