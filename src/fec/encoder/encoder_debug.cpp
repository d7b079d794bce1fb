// The encoder's standard-output dumps, built only with VURO_FEC_DEBUG.
#ifdef VURO_FEC_DEBUG

#include <cstdio>

#include "fec/encoder/rs_recovery_encoder.h"

namespace DALKVURO {

// N is the total: 10 sources and 4 repairs print N: 14 and K: 10.
void CVuroRSRecoveryEncoder::DumpSettings(unsigned k, unsigned r) const
{
    if (m_debug) {
        std::printf("setting N: %u and K: %u\n", k + r, k);
    }
}

// Reads the symbols laid out for the current block, so it must follow LayOutSourceSymbols.
void CVuroRSRecoveryEncoder::DumpSymbols(uint32_t repairs, uint32_t requested, uint32_t fragments) const
{
    if (!m_debug) {
        return;
    }
    // Counts symbols, so a split packet counts twice: nine packets, one of them split, with two
    // repairs requested give k=10, n=13 and num_extra_fragments=1.
    const int k = m_blockSourceCount;
    std::printf("----- Symbols to encode \n");
    std::printf("\tencodeParams     n=%d   k=%d \n", k + static_cast<int>(repairs), k);
    std::printf("\tNumOfMediaPacketsInBlock=%d   NumOfRepairPacketsInBlock=%d \n", k, static_cast<int>(requested));
    std::printf("\tnum_extra_fragments=%d \n", static_cast<int>(fragments));
    std::printf("-----\n");
    for (int i = 0; i < k; ++i) {
        const FecSymbol& symbol = m_blockSymbols[i];
        std::printf("\t- src[k=%d] pDdata=%p  index=%d size=%d\n", i, static_cast<const void*>(symbol.data),
                    symbol.index, symbol.size);
    }
}

}  // namespace DALKVURO

#endif  // VURO_FEC_DEBUG
