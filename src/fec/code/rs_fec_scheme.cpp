/*
 * Treats a block as a matrix product over its symbols: encoding multiplies the k sources by the
 * codec's repair rows, decoding multiplies the k received symbols by rows built for just the lost
 * sources. Both paths run the argument check first, measure the symbols, then fetch the codec for
 * (k, n), and fill the kernel job last, so an error return leaves the caller's output entries
 * untouched. The only state that changes between calls is the remembered codec, which the scheme's
 * cache reference keeps alive. The free functions at the end create, destroy and list schemes.
 */
#include "fec/code/rs_fec_scheme.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "fec/code/fec_codec.h"
#include "fec/code/fec_codec_cache.h"
#include "fec/code/gf_kernels.h"
#include "frame/log.h"

// Every line of the scheme: "[rsfec] ", the method and body, then the scheme's address.
#define RSFEC_LOG(LEVEL, body) VURO_LOG(LEVEL, "[rsfec] " << body << " this=" << static_cast<const void*>(this))

namespace DALKVURO {

namespace {
// Also sizes the arrays indexed by repair symbol, which works because MAX_REPAIR_SYMBOLS is 64
// too; raising that limit alone would overrun them.
constexpr size_t MAX_BLOCK_SYMBOLS = CRsFecScheme::MAX_SOURCE_SYMBOLS;
}

CRsFecScheme::CRsFecScheme(const GfKernels& kernels) : m_kernels(kernels)
{
    FecCodecCacheAddRef();
}

CRsFecScheme::~CRsFecScheme()
{
    FecCodecCacheRelease();
}

// Once this passes, k and n - k both lie in 1 to 64, which the fixed arrays of Encode and Decode
// rely on. The order of the tests picks the error: k = 70 with n = 60 is an invalid argument, not
// too many sources.
int CRsFecScheme::CheckCall(const FecParams* pParam, const FecSymbol* in, const FecSymbol* out)
{
    if (pParam == nullptr || in == nullptr || out == nullptr) {
        return FEC_ERR_INVALID_ARGUMENT;
    }
    const int k = pParam->k;
    const int n = pParam->n;
    if (k >= n || k == 0) {
        return FEC_ERR_INVALID_ARGUMENT;
    }
    if (k > MAX_SOURCE_SYMBOLS) {
        return FEC_ERR_TOO_MANY_SOURCE;
    }
    // The limit is on n - k: k = 10 allows n up to 74, and 75 is refused.
    if (n > k + MAX_REPAIR_SYMBOLS) {
        return FEC_ERR_TOO_MANY_REPAIR;
    }
    return FEC_OK;
}

const FecCodec* CRsFecScheme::CodecFor(int k, int n) const
{
    // One pointer carries the codec and its shape together, so threads sharing the scheme cannot
    // pair one codec with another's k and n. The acquire pairs with the release store below,
    // making the codec's contents visible along with the pointer.
    const FecCodec* codec = m_lastCodec.load(std::memory_order_acquire);
    if (codec == nullptr || codec->k != k || codec->n != n) {
        codec = GetCachedFecCodec(k, n);
        // A failed lookup is not remembered: the previous codec stays, and the next call for this
        // shape asks the cache again.
        if (codec != nullptr) {
            m_lastCodec.store(codec, std::memory_order_release);
        }
    }
    return codec;
}

int CRsFecScheme::Encode(const FecParams* pParam, const FecSymbol* src, FecSymbol* repair) const
{
    const int result = CheckCall(pParam, src, repair);
    if (result != FEC_OK) {
        return result;
    }
    const int k = pParam->k;
    const int n = pParam->n;

    // Only the first k (or n - k) entries of these arrays are written and read.
    std::array<const uint8_t*, MAX_BLOCK_SYMBOLS> sources;
    std::array<size_t, MAX_BLOCK_SYMBOLS> sourceLength;
    size_t longest = 0;
    for (int j = 0; j < k; ++j) {
        sources[j] = src[j].data;
        sourceLength[j] = src[j].size;
        longest = std::max(longest, sourceLength[j]);
    }
    // Only a block whose sources are all empty is refused for being empty; a single empty source
    // among others passes.
    if (longest > static_cast<size_t>(MAX_PACKET_SIZE) || longest == 0) {
        RSFEC_LOG(WARNING, "CRsFecScheme::Encode(), max packet size is " << longest << ", bigger than MAX_PACKET_SIZE ("
                                                                         << MAX_PACKET_SIZE << "), skip it!");
        return FEC_ERR_SYMBOL_SIZE;
    }
    const FecCodec* codec = CodecFor(k, n);
    if (codec == nullptr) {
        return FEC_ERR_UNDETERMINED_BLOCK;
    }

    std::array<uint8_t*, MAX_BLOCK_SYMBOLS> repairs;
    for (int r = 0; r < n - k; ++r) {
        repairs[r] = repair[r].data;
    }
    GfMatrixJob job;
    // Symbols k to n - 1 are the repairs, so the coefficients start at row k.
    job.coefficient = codec->Row(k);
    job.rows = n - k;
    job.cols = k;
    job.src = sources.data();
    job.srcLen = sourceLength.data();
    job.dst = repairs.data();
    job.dstLen = longest;
    m_kernels.multiplyMatrix(job);

    for (int r = 0; r < n - k; ++r) {
        // Every repair is as long as the longest source: sources of 100, 1200 and 700 bytes give
        // repairs of 1200. With k = 10 and n = 14 they are numbered 10 to 13.
        repair[r].size = static_cast<uint16_t>(longest + REPAIR_OVERHEAD);
        repair[r].index = static_cast<uint16_t>(k + r);
    }
    return FEC_OK;
}

// Reads exactly k entries of received, sources and repairs in any order. The caller supplies one
// out entry with a buffer for each lost source, each with room for the longest repair symbol.
int CRsFecScheme::Decode(const FecParams* pParam, const FecSymbol* received, FecSymbol* out) const
{
    const int result = CheckCall(pParam, received, out);
    if (result != FEC_OK) {
        return result;
    }
    const int k = pParam->k;
    const int n = pParam->n;

    // Cleared because it is read for every source below; the other arrays are read only where the
    // loop has written them.
    std::array<bool, MAX_BLOCK_SYMBOLS> present{};
    std::array<uint16_t, MAX_BLOCK_SYMBOLS> index;
    std::array<const uint8_t*, MAX_BLOCK_SYMBOLS> symbols;
    std::array<size_t, MAX_BLOCK_SYMBOLS> symbolLength;
    int sourceCount = 0;
    int repairCount = 0;
    size_t longestSource = 0;
    size_t longestRepair = 0;
    for (int i = 0; i < k; ++i) {
        const FecSymbol& symbol = received[i];
        // Must come before the index is used, as it comes from the caller and selects an element
        // of present.
        if (symbol.index >= n) {
            RSFEC_LOG(ERROR, "CRsFecScheme::Decode(), index = " << symbol.index << ", pParam->n =" << n);
            return FEC_ERR_INVALID_ARGUMENT;
        }
        index[i] = symbol.index;
        symbols[i] = symbol.data;
        if (symbol.index < k) {
            present[symbol.index] = true;
            symbolLength[i] = symbol.size;
            longestSource = std::max(longestSource, symbolLength[i]);
            ++sourceCount;
        } else {
            // A repair symbol's overhead never counts as block data.
            symbolLength[i] = static_cast<size_t>(symbol.size - REPAIR_OVERHEAD);
            longestRepair = std::max(longestRepair, symbolLength[i]);
            ++repairCount;
        }
    }
    if (repairCount == 0) {
        return FEC_ERR_NOTHING_TO_REBUILD;
    }
    // Encode makes repairs as long as the longest source, so a source longer than every repair
    // here cannot belong to the same block.
    if (longestSource > longestRepair) {
        RSFEC_LOG(WARNING, "CRsFecScheme::Decode(), src packet size is bigger than fec packet, skip it!");
        return FEC_ERR_SYMBOL_SIZE;
    }
    const auto maxSize = static_cast<size_t>(MAX_PACKET_SIZE);
    // A longest source of 0 is an error only if sources were received: k repairs alone can stand
    // for the whole block.
    if (longestSource > maxSize || (longestSource == 0 && sourceCount > 0) || longestRepair > maxSize ||
        longestRepair == 0) {
        RSFEC_LOG(WARNING, "CRsFecScheme::Decode(), max packet size is " << longestRepair
                                                                         << ", bigger than MAX_PACKET_SIZE, skip it!");
        return FEC_ERR_SYMBOL_SIZE;
    }
    const FecCodec* codec = CodecFor(k, n);
    if (codec == nullptr) {
        return FEC_ERR_UNDETERMINED_BLOCK;
    }

    std::array<uint8_t, MAX_BLOCK_SYMBOLS> lost;
    int lostCount = 0;
    // Ascending order carries over to out. With k = 5 and symbols 0, 2, 3, 5 and 6 received, lost
    // is 1, 4, so out[0] becomes source 1 and out[1] source 4.
    for (int j = 0; j < k; ++j) {
        if (!present[j]) {
            lost[lostCount++] = static_cast<uint8_t>(j);
        }
    }
    std::array<uint8_t, MAX_BLOCK_SYMBOLS * MAX_BLOCK_SYMBOLS> rows;
    const int built = BuildRecoveryRows(codec, index.data(), lost.data(), lostCount, rows.data(), m_kernels);
    if (built != 0) {
        RSFEC_LOG(WARNING, "CRsFecScheme::Decode(), bld_dec_mat failed! model->k = " << k << ", model->n = " << n
                                                                                     << ", ret=" << built);
        return FEC_ERR_UNDETERMINED_BLOCK;
    }

    std::array<uint8_t*, MAX_BLOCK_SYMBOLS> rebuilt;
    for (int m = 0; m < lostCount; ++m) {
        // The index is written only now that nothing can fail any more, so callers can tell filled
        // entries from untouched ones.
        out[m].index = lost[m];
        rebuilt[m] = out[m].data;
    }
    GfMatrixJob job;
    job.coefficient = rows.data();
    job.rows = lostCount;
    job.cols = k;
    job.src = symbols.data();
    job.srcLen = symbolLength.data();
    job.dst = rebuilt.data();
    // Rebuilt symbols get the full repair length, even where the source was shorter, and out's
    // size is not set; the caller has to find the true length in the data.
    job.dstLen = longestRepair;
    m_kernels.multiplyMatrix(job);
    return FEC_OK;
}

int CreateFecScheme(int type, IFecScheme** out)
{
    if (type != FEC_SCHEME_TYPE_RS || out == nullptr) {
        return FEC_ERR_UNKNOWN_SCHEME;
    }
    *out = new CRsFecScheme;
    return FEC_OK;
}

int DestroyFecScheme(IFecScheme** place)
{
    if (place == nullptr || *place == nullptr) {
        return FEC_ERR_INVALID_ARGUMENT;
    }
    // Clearing the caller's pointer afterwards makes a second call on the same place return an
    // error instead of deleting twice.
    delete *place;
    *place = nullptr;
    return FEC_OK;
}

int GetFecSchemeTypes(int* types, int count)
{
    // The result is the number of types written, so room for one entry is enough.
    if (types == nullptr || count < 1) {
        return -1;
    }
    types[0] = FEC_SCHEME_TYPE_RS;
    return 1;
}

}  // namespace DALKVURO
