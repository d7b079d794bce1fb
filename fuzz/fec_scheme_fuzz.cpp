// Encodes a block whose shape, lengths and bytes come from the input, loses the
// symbols that the input names, and decodes: what went in must come out. Then hands
// Decode the received set with indexes and sizes from the input, which it must refuse
// or answer without reading or writing outside the buffers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fec/code/rs_fec_scheme.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace DALKVURO;
    vuro_fuzz::FuzzInput input(data, size);
    const int k = 1 + input.Byte() % 64;
    const int repairs = 1 + input.Byte() % 64;
    const int n = k + repairs;
    const FecParams params{static_cast<uint8_t>(k), static_cast<uint8_t>(n)};

    // Each buffer has exactly its symbol's size, so any stray access leaves the allocation.
    std::vector<std::vector<uint8_t>> source(k);
    std::vector<FecSymbol> sourceSymbols(k);
    size_t longest = 0;
    for (int j = 0; j < k; ++j) {
        const size_t len = 1 + input.Half() % 1600;
        source[j].resize(len);
        for (size_t i = 0; i < len; ++i) {
            source[j][i] = static_cast<uint8_t>(input.Byte() ^ (i * 31 + j));
        }
        sourceSymbols[j] = {source[j].data(), static_cast<uint16_t>(len), static_cast<uint16_t>(j)};
        longest = len > longest ? len : longest;
    }
    std::vector<std::vector<uint8_t>> repair(repairs, std::vector<uint8_t>(longest));
    std::vector<FecSymbol> repairSymbols(repairs);
    for (int r = 0; r < repairs; ++r) {
        repairSymbols[r] = {repair[r].data(), 0, 0};
    }

    CRsFecScheme scheme;
    if (scheme.Encode(&params, sourceSymbols.data(), repairSymbols.data()) != FEC_OK) {
        std::abort();
    }

    // Lose up to `repairs` sources, chosen by the input, and receive repairs in their place.
    std::vector<bool> lost(k, false);
    int lostCount = 0;
    for (int m = 0; m < repairs; ++m) {
        const int j = input.Byte() % k;
        if (!lost[j]) {
            lost[j] = true;
            ++lostCount;
        }
    }
    std::vector<FecSymbol> received;
    for (int j = 0; j < k; ++j) {
        if (!lost[j]) {
            received.push_back(sourceSymbols[j]);
        }
    }
    for (int r = 0; r < lostCount; ++r) {
        received.push_back(repairSymbols[(r + input.Byte()) % repairs]);
    }
    std::vector<std::vector<uint8_t>> rebuilt(repairs, std::vector<uint8_t>(longest));
    std::vector<FecSymbol> out(repairs);
    for (int r = 0; r < repairs; ++r) {
        out[r] = {rebuilt[r].data(), 0, 0};
    }
    const int result = scheme.Decode(&params, received.data(), out.data());
    // A repair chosen twice leaves the block undetermined; otherwise every loss comes back.
    if (lostCount > 0 && result == FEC_OK) {
        int m = 0;
        for (int j = 0; j < k; ++j) {
            if (!lost[j]) {
                continue;
            }
            if (out[m].index != j || std::memcmp(rebuilt[m].data(), source[j].data(), source[j].size()) != 0) {
                std::abort();
            }
            for (size_t i = source[j].size(); i < longest; ++i) {
                if (rebuilt[m][i] != 0) {
                    std::abort();
                }
            }
            ++m;
        }
    } else if (lostCount > 0 && result != FEC_ERR_UNDETERMINED_BLOCK) {
        std::abort();
    }

    // The same buffers under indexes of the input's choosing, some sizes halved. Out
    // buffers suffice: a success rebuilds one source per distinct repair index.
    for (FecSymbol& symbol : received) {
        const uint8_t pick = input.Byte();
        symbol.index = static_cast<uint16_t>(pick % (n + 2));
        if (input.Byte() % 2 != 0) {
            symbol.size = static_cast<uint16_t>(symbol.size / 2);
        }
    }
    scheme.Decode(&params, received.data(), out.data());
    return 0;
}
