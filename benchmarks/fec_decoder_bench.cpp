// The whole recovery decoder, through the exported functions, on blocks of 1200-byte
// packets made by the exported encoder with FEC header version 0 or 1.
//   x_bare_encode  time per block, the decoder taking K - R media packets and R repair
//                  packets and rebuilding the R lost ones, over the peer library's bare
//                  ec_encode_data of the same block (same matrix), from alternating
//                  batches of one run
//   ns_outside_kernel  that time per packet of the block (K) beside the scheme's own
//                  Decode of the same R lost symbols, timed in the same batches: the
//                  intake copies, the header reads, the lookups and the deliveries
//   ns_per_packet  the loss-free decoder's time per packet, media and repair
//   allocs_per_packet  allocations per packet once warm (expected 0)
//   bytes_held     bytes a decoder's allocations hold, as asked for of operator new: after
//                  construction (BM_DecoderMemory/0) and at its fullest, ring and repair
//                  queue full of the longest packets
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "allocation_count.h"
#include "peer_encode.h"
#include "scheme_block.h"
#include "time_ratio.h"
#include "vuro/fec_decoder.h"
#include "vuro/fec_encoder.h"
#include "vuro/log.h"

namespace {

constexpr size_t PAYLOAD_BYTES = 1200;
constexpr size_t SYMBOL_BYTES = PAYLOAD_BYTES + 2;  // the length prefix
constexpr uint32_t RING_SIZE = 128;
constexpr uint32_t SSRC = 0x1234;
constexpr int BATCH_BLOCKS = 40;

using Bytes = std::vector<uint8_t>;

void KeepRepair(void* ctx, const uint8_t* packet, size_t length, uint32_t /*seq*/, uint32_t /*timestamp*/)
{
    static_cast<std::vector<Bytes>*>(ctx)->emplace_back(packet, packet + length);
}

void CountRecovered(void* ctx, const uint8_t* packet, size_t length)
{
    benchmark::DoNotOptimize(packet);
    *static_cast<size_t*>(ctx) += length;
}

// One block made once by the encoder; each pass hands it to the decoder under new
// sequence and block numbers, which sit in the repair header's bytes 2-3 and, with
// one entry of either version, 12-13.
class BlockFeed {
public:
    BlockFeed(int k, int repairs, uint8_t version)
        : m_k(k), m_repairs(repairs), m_payloads(static_cast<size_t>(k), Bytes(PAYLOAD_BYTES))
    {
        uint32_t state = 12345;
        for (auto& payload : m_payloads) {
            for (uint8_t& byte : payload) {
                state = state * 1103515245U + 12345U;
                byte = static_cast<uint8_t>(state >> 24);
            }
        }
        CVuroRSRecoveryEncoder* encoder = newCVuroRSRecoveryEncoderWithoutGetFecLevel(
            &m_repairPackets, KeepRepair, static_cast<uint8_t>(k), static_cast<uint8_t>(repairs), false, version);
        for (int j = 0; j < k; ++j) {
            CVuroRSRecoveryEncoder_addMediaPacket(encoder, SSRC, static_cast<uint16_t>(j), m_payloads[j].data(),
                                                  PAYLOAD_BYTES, j + 1 == k);
        }
        deleteCVuroRSRecoveryEncoder(encoder);
        m_decoder = newCVuroRSRecoveryDecoder(&m_recoveredBytes, CountRecovered, RING_SIZE);
    }
    ~BlockFeed() { deleteCVuroRSRecoveryDecoder(m_decoder); }
    BlockFeed(const BlockFeed&) = delete;
    BlockFeed& operator=(const BlockFeed&) = delete;

    bool Ready() const { return m_repairPackets.size() == static_cast<size_t>(m_repairs); }

    // One block, its first `lost` media packets missing; repair packets follow the media.
    int Pass(int lost)
    {
        const auto firstSeq = static_cast<uint16_t>(m_pass * static_cast<uint32_t>(m_k));
        const auto block = static_cast<uint16_t>(m_pass + 1);
        ++m_pass;
        for (int j = lost; j < m_k; ++j) {
            CVuroRSRecoveryDecoder_receiveInd(m_decoder, SSRC, static_cast<uint16_t>(firstSeq + j),
                                              m_payloads[j].data(), PAYLOAD_BYTES, false);
        }
        int rebuilt = 0;
        for (Bytes& packet : m_repairPackets) {
            packet[2] = static_cast<uint8_t>(block >> 8);
            packet[3] = static_cast<uint8_t>(block);
            packet[12] = static_cast<uint8_t>(firstSeq >> 8);
            packet[13] = static_cast<uint8_t>(firstSeq);
            rebuilt +=
                CVuroRSRecoveryDecoder_receiveInd(m_decoder, 0, m_repairSeq++, packet.data(), packet.size(), true);
        }
        return rebuilt;
    }

    const std::vector<Bytes>& Payloads() const { return m_payloads; }
    size_t RecoveredBytes() const { return m_recoveredBytes; }

private:
    int m_k;
    int m_repairs;
    std::vector<Bytes> m_payloads;
    std::vector<Bytes> m_repairPackets;
    CVuroRSRecoveryDecoder* m_decoder = nullptr;
    size_t m_recoveredBytes = 0;
    uint32_t m_pass = 0;
    uint16_t m_repairSeq = 0;
};

void BM_DecoderRebuildsLostPackets(benchmark::State& state)
{
    vuro_log_set_is_logging_func([](int32_t) { return false; });
    const int k = static_cast<int>(state.range(0));
    const int repairs = static_cast<int>(state.range(1));
    BlockFeed feed(k, repairs, static_cast<uint8_t>(state.range(2)));
    if (!feed.Ready() || feed.Pass(repairs) != 1 ||
        feed.RecoveredBytes() != static_cast<size_t>(repairs) * PAYLOAD_BYTES) {
        state.SkipWithError("the decoder did not rebuild the block");
        return;
    }
    const long allocationsBefore = vuro_bench::AllocationCount();
    for (auto _ : state) {
        feed.Pass(repairs);
    }
    state.counters["allocs_per_packet"] = static_cast<double>(vuro_bench::AllocationCount() - allocationsBefore) /
                                          (static_cast<double>(state.iterations()) * k);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * k * static_cast<int64_t>(PAYLOAD_BYTES));
    vuro_bench::SchemeBlock kernel(k, repairs, feed.Payloads());
    vuro_bench::PeerEncode peer(k, repairs, feed.Payloads(), SYMBOL_BYTES);
    if (kernel.Ready() && peer.Available()) {
        const auto [whole, own, bare] = vuro_bench::BestTimesPerCall(
            BATCH_BLOCKS, [&] { feed.Pass(repairs); }, [&] { kernel.Decode(); }, [&] { peer.Encode(); });
        state.counters["x_bare_encode"] = whole / bare;
        state.counters["ns_outside_kernel"] = (whole - own) * 1e9 / k;
    }
}
BENCHMARK(BM_DecoderRebuildsLostPackets)
    ->ArgNames({"k", "repairs", "version"})
    ->Args({32, 8, 0})
    ->Args({32, 8, 1})
    ->Args({64, 16, 0})
    ->Args({64, 16, 1});

void BM_DecoderWithoutLoss(benchmark::State& state)
{
    vuro_log_set_is_logging_func([](int32_t) { return false; });
    const int k = static_cast<int>(state.range(0));
    const int repairs = static_cast<int>(state.range(1));
    BlockFeed feed(k, repairs, static_cast<uint8_t>(state.range(2)));
    feed.Pass(0);
    const long allocationsBefore = vuro_bench::AllocationCount();
    for (auto _ : state) {
        feed.Pass(0);
    }
    state.counters["allocs_per_packet"] = static_cast<double>(vuro_bench::AllocationCount() - allocationsBefore) /
                                          (static_cast<double>(state.iterations()) * (k + repairs));
    if (feed.RecoveredBytes() != 0) {
        state.SkipWithError("the decoder rebuilt packets that were not lost");
    }
    state.counters["ns_per_packet"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * (k + repairs),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_DecoderWithoutLoss)
    ->ArgNames({"k", "repairs", "version"})
    ->Args({32, 8, 0})
    ->Args({32, 8, 1})
    ->Args({64, 16, 0})
    ->Args({64, 16, 1});

// Bytes held by one decoder: after construction, and with its ring and repair queue
// full of the longest packets, each repair packet of a block of its own. They are
// counted at operator new, so that every block counts, the large ones that the
// allocator maps on their own among them, and the figure does not hang on what the
// benchmarks before it left in the allocator.
void BM_DecoderMemory(benchmark::State& state)
{
    const bool fill = state.range(0) != 0;
    long held = 0;
    for (auto _ : state) {
        const long before = vuro_bench::LiveBytes();
        CVuroRSRecoveryDecoder* decoder = newCVuroRSRecoveryDecoder(nullptr, nullptr, RING_SIZE);
        if (fill) {
            const Bytes media(1502, 0x5A);
            for (uint32_t seq = 0; seq < 2 * RING_SIZE; ++seq) {
                CVuroRSRecoveryDecoder_receiveInd(decoder, SSRC, static_cast<uint16_t>(seq), media.data(), media.size(),
                                                  false);
            }
            // A block of 64 packets that are never sent, with the largest symbol.
            Bytes repair{0, 0, 0, 0, 64, 65, 64, 1, 0, 0, 0x56, 0x78, 0x80, 0x00, 0xFC, 0};
            repair.resize(16 + 1504, 0x33);
            for (uint32_t block = 0; block < 300; ++block) {
                repair[2] = static_cast<uint8_t>(block >> 8);
                repair[3] = static_cast<uint8_t>(block);
                CVuroRSRecoveryDecoder_receiveInd(decoder, 0, static_cast<uint16_t>(block), repair.data(),
                                                  repair.size(), true);
            }
        }
        held = vuro_bench::LiveBytes() - before;
        deleteCVuroRSRecoveryDecoder(decoder);
    }
    state.counters["bytes_held"] = static_cast<double>(held);
}
BENCHMARK(BM_DecoderMemory)->Arg(0)->Arg(1)->Iterations(1);

}  // namespace
