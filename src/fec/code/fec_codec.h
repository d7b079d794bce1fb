// The systematic Reed-Solomon erasure code over GF(256).
//
// A block of k source symbols is extended by n - k repair symbols, and any k of
// the n symbols, with their indexes, rebuild the source symbols. Symbol r is the
// value at the point x_r of the polynomial of degree below k that takes the source
// symbols' values at x_0 ... x_(k-1), byte by byte; the points are x_0 = 0 and
// x_r = 2^(r-1). So the repair row of index r depends only on k and r, and both
// ends of a link derive the same matrix from (k, n): it is part of the wire format.
//
// Codecs are shared through the process-wide cache (fec_codec_cache.h), which also
// fills the field tables before the first codec is built.
#pragma once

#include <cstdint>
#include <memory>

#include "fec/code/gf_kernels.h"

namespace DALKVURO {

constexpr int32_t FEC_MAX_SYMBOLS = 255;  // largest n: the points 0 and 2^0 ... 2^253 are distinct

struct FecCodec {
    int32_t k = 0;  // source symbols per block, 1 to 255
    int32_t n = 0;  // all symbols per block, k to 255
    // n rows of k coefficients; rows 0 to k - 1 are the identity, row r >= k makes repair symbol r.
    std::unique_ptr<uint8_t[]> encodeMatrix;
    // Logarithm of the product of (x_i - x_m) over every other point m < n; it turns the
    // Lagrange weights of any received set into a few sums (see BuildRecoveryRows).
    // One byte for every possible index, 256 of them, zero from n on, so that vector
    // code may take the table whole.
    std::unique_ptr<uint8_t[]> pointLogWeight;

    const uint8_t* Row(int32_t r) const { return encodeMatrix.get() + r * k; }
};

// A new codec for (k, n), or null unless 1 <= k <= n <= 255 or when memory runs out.
// Fills the field tables under the cache's lock first.
FecCodec* CreateFecCodec(int32_t k, int32_t n);
// Releases a codec; null is accepted.
void FreeFecCodec(FecCodec* codec);
// The build itself, for a caller that already made sure the tables are filled.
FecCodec* BuildFecCodec(int32_t k, int32_t n);

// Fills the k x k matrix whose entry [j][i] is the weight of the caller's i-th received
// symbol in source symbol j, from the k indexes of the received symbols. Returns 0;
// -1 for an index of n or more or received rows that do not determine the block
// (a repair index received twice); -3 for a source index received twice. index is
// reordered while it works and given back in the caller's order on success.
int bld_dec_mat(const FecCodec* codec, uint8_t* matrix, int32_t* index);

// Fills lostCount rows of k weights: row m gives source symbol lost[m] from the k
// received symbols named by index, in their order. The same weights as the matching
// rows of bld_dec_mat, and its results for bad input (-1, -3), but found in
// O(k x (n - k)) steps from the Lagrange form, by the given kernels. lost lists source
// indexes not received.
int BuildRecoveryRows(const FecCodec* codec, const uint16_t* index, const uint8_t* lost, int32_t lostCount,
                      uint8_t* rows, const GfKernels& kernels = ActiveGfKernels());

// Inverts in place a k x k Vandermonde matrix whose row i is [1, x_i, x_i^2, ...];
// only the second entry of each row is read, as that row's point. Returns 0.
int InvertVandermondeMatrix(uint8_t* matrix, int32_t k);
// Inverts a k x k matrix in place by Gauss-Jordan elimination; 0, or -1 when singular.
int InvertGfMatrix(uint8_t* matrix, int32_t k);
// out (rows x k) = a (rows x k) times b (k x k).
void MultiplyGfMatrices(const uint8_t* a, int32_t rows, int32_t k, const uint8_t* b, uint8_t* out);

}  // namespace DALKVURO
