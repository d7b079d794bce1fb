// The Reed-Solomon FEC scheme, over the codecs of the process-wide cache.
#pragma once

#include <atomic>
#include <cstdint>

#include "fec/code/fec_codec.h"
#include "fec/code/fec_scheme.h"
#include "fec/code/gf_kernels.h"

namespace DALKVURO {

class CRsFecScheme : public IFecScheme {
public:
    static constexpr int32_t MAX_SOURCE_SYMBOLS = 64;
    static constexpr int32_t MAX_REPAIR_SYMBOLS = 64;
    static constexpr int32_t MAX_PACKET_SIZE = 1600;  // bytes of the longest symbol
    static constexpr int32_t REPAIR_OVERHEAD = 0;     // repair symbols carry nothing extra

    // Each scheme holds one reference on the codec cache for its lifetime. Its byte
    // work runs on the given kernels, by default the fastest this processor runs;
    // every set gives the same bytes, so the choice shows only in the speed.
    explicit CRsFecScheme(const GfKernels& kernels = ActiveGfKernels());
    ~CRsFecScheme() override;
    CRsFecScheme(const CRsFecScheme&) = delete;
    CRsFecScheme& operator=(const CRsFecScheme&) = delete;

    int GetSchemeType() const override { return FEC_SCHEME_TYPE_RS; }
    int GetMaxSourceSymbols() const override { return MAX_SOURCE_SYMBOLS; }
    int GetMaxRepairSymbols() const override { return MAX_REPAIR_SYMBOLS; }
    int GetMaxPacketSize() const override { return MAX_PACKET_SIZE; }
    int GetRepairOverhead() const override { return REPAIR_OVERHEAD; }

    int Encode(const FecParams* pParam, const FecSymbol* src, FecSymbol* repair) const override;
    int Decode(const FecParams* pParam, const FecSymbol* received, FecSymbol* out) const override;

private:
    // -1 for a null argument, -1, -4 or -5 for a block that this scheme does not
    // take, else FEC_OK.
    static int CheckCall(const FecParams* pParam, const FecSymbol* in, const FecSymbol* out);
    // The codec for (k, n), or null when the cache has none.
    const FecCodec* CodecFor(int k, int n) const;

    const GfKernels& m_kernels;
    // The codec of the last block shape, so that the cache, and its lock, are asked
    // only when the shape changes. The cache keeps every codec while this scheme lives.
    mutable std::atomic<const FecCodec*> m_lastCodec{nullptr};
};

}  // namespace DALKVURO
