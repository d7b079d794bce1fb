#include "fec/code/fec_codec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>

#include "fec/code/gf_tables.h"
#include "fec/code/gf_tables_init.h"
#include "fec/code/gf_vector_tables.h"
#include "frame/bit_count.h"

namespace DALKVURO {

namespace {

uint32_t LogOfDifference(int32_t a, int32_t b)
{
    return GfLogTable[GfSymbolPoints[a] ^ GfSymbolPoints[b]];
}

// Adds c times row src to row dst over len entries.
void AddScaledRow(uint8_t* dst, const uint8_t* src, uint8_t c, int32_t len)
{
    const uint8_t* product = GfProductTable + c * GF_SIZE;
    for (int32_t i = 0; i < len; ++i) {
        dst[i] ^= product[src[i]];
    }
}

}  // namespace

FecCodec* BuildFecCodec(int32_t k, int32_t n)
{
    if (k < 1 || n > FEC_MAX_SYMBOLS || k > n) {
        return nullptr;
    }
    std::unique_ptr<FecCodec> codec(new (std::nothrow) FecCodec);
    if (!codec) {
        return nullptr;
    }
    codec->k = k;
    codec->n = n;
    codec->encodeMatrix.reset(new (std::nothrow) uint8_t[static_cast<size_t>(n) * k]);
    codec->pointLogWeight.reset(new (std::nothrow) uint8_t[GF_SIZE]{});
    std::unique_ptr<uint8_t[]> vandermonde(new (std::nothrow) uint8_t[static_cast<size_t>(n) * k]);
    if (!codec->encodeMatrix || !codec->pointLogWeight || !vandermonde) {
        return nullptr;
    }

    uint8_t* t = vandermonde.get();
    std::memset(t, 0, k);
    for (int32_t r = 1; r < n; ++r) {
        for (int32_t c = 0; c < k; ++c) {
            t[r * k + c] = GfExpTable[((r - 1) * c) % GF_ORDER];
        }
    }
    InvertVandermondeMatrix(t, k);
    uint8_t* matrix = codec->encodeMatrix.get();
    if (n > k) {
        MultiplyGfMatrices(t + k * k, n - k, k, t, matrix + k * k);
    }
    std::memset(matrix, 0, static_cast<size_t>(k) * k);
    for (int32_t i = 0; i < k; ++i) {
        matrix[i * k + i] = 1;
    }

    for (int32_t i = 0; i < n; ++i) {
        uint32_t logWeight = 0;
        for (int32_t m = 0; m < n; ++m) {
            if (m != i) {
                logWeight += LogOfDifference(i, m);
            }
        }
        codec->pointLogWeight[i] = static_cast<uint8_t>(logWeight % GF_ORDER);
    }
    return codec.release();
}

FecCodec* CreateFecCodec(int32_t k, int32_t n)
{
    InitGfTables();
    return BuildFecCodec(k, n);
}

void FreeFecCodec(FecCodec* codec)
{
    delete codec;
}

int InvertVandermondeMatrix(uint8_t* matrix, int32_t k)
{
    if (k < 1) {
        return 0;
    }
    if (k == 1) {
        // The one Lagrange polynomial of a single point is the constant 1, whatever the point.
        matrix[0] = 1;
        return 0;
    }
    std::array<uint8_t, GF_SIZE> point{};
    for (int32_t i = 0; i < k; ++i) {
        point[i] = matrix[i * k + 1];
    }
    // coefficient[j] of (x - x_0)(x - x_1)...(x - x_(k-1)); subtraction is XOR.
    std::array<uint8_t, GF_SIZE + 1> coefficient{};
    coefficient[k] = 1;
    for (int32_t i = 0; i < k; ++i) {
        for (int32_t j = k - 1 - i; j < k; ++j) {
            coefficient[j] ^= GfMultiply(point[i], coefficient[j + 1]);
        }
    }
    std::array<uint8_t, GF_SIZE> quotient{};
    for (int32_t r = 0; r < k; ++r) {
        const uint8_t x = point[r];
        // The product divided by (x - x_r), synthetically.
        quotient[k - 1] = 1;
        for (int32_t j = k - 1; j > 0; --j) {
            quotient[j - 1] = coefficient[j] ^ GfMultiply(x, quotient[j]);
        }
        uint8_t t = 1;
        for (int32_t j = 0; j < k; ++j) {
            if (j != r) {
                t = GfMultiply(t, x ^ point[j]);
            }
        }
        const uint8_t scale = GfInverse(t);
        for (int32_t j = 0; j < k; ++j) {
            matrix[j * k + r] = GfMultiply(quotient[j], scale);
        }
    }
    return 0;
}

int InvertGfMatrix(uint8_t* matrix, int32_t k)
{
    if (k > GF_SIZE) {
        return -1;
    }
    std::array<int32_t, GF_SIZE> pivotRow{};
    for (int32_t col = 0; col < k; ++col) {
        uint8_t* pivot = matrix + col * k;
        int32_t row = col;
        if (pivot[col] == 0) {
            row = col + 1;
            while (row < k && matrix[row * k + col] == 0) {
                ++row;
            }
            if (row == k) {
                return -1;
            }
            std::swap_ranges(pivot, pivot + k, matrix + row * k);
        }
        pivotRow[col] = row;

        bool isUnitRow = pivot[col] == 1;
        for (int32_t c = 0; c < k && isUnitRow; ++c) {
            isUnitRow = c == col || pivot[c] == 0;
        }
        if (isUnitRow) {
            continue;
        }
        // The pivot's column of the identity is kept in place of the eliminated column.
        const uint8_t q = GfInverse(pivot[col]);
        pivot[col] = 1;
        for (int32_t c = 0; c < k; ++c) {
            pivot[c] = GfMultiply(pivot[c], q);
        }
        for (int32_t r = 0; r < k; ++r) {
            uint8_t* other = matrix + r * k;
            const uint8_t t = other[col];
            if (r == col || t == 0) {
                continue;
            }
            other[col] = 0;
            AddScaledRow(other, pivot, t, k);
        }
    }
    for (int32_t col = k - 1; col >= 0; --col) {
        if (pivotRow[col] != col) {
            for (int32_t r = 0; r < k; ++r) {
                std::swap(matrix[r * k + col], matrix[r * k + pivotRow[col]]);
            }
        }
    }
    return 0;
}

void MultiplyGfMatrices(const uint8_t* a, int32_t rows, int32_t k, const uint8_t* b, uint8_t* out)
{
    for (int32_t i = 0; i < rows; ++i) {
        uint8_t* outRow = out + i * k;
        std::memset(outRow, 0, k);
        for (int32_t l = 0; l < k; ++l) {
            AddScaledRow(outRow, b + l * k, a[i * k + l], k);
        }
    }
}

int bld_dec_mat(const FecCodec* codec, uint8_t* matrix, int32_t* index)
{
    const int32_t k = codec->k;
    std::array<int32_t, GF_SIZE> perm{};
    for (int32_t i = 0; i < k; ++i) {
        perm[i] = i;
    }
    // Move each received source symbol s to position s, so that its row is a unit row
    // on the diagonal and the elimination passes over it.
    for (int32_t i = 0; i < k;) {
        const int32_t c = index[i];
        if (c >= 0 && c < k && c != i) {
            if (index[c] == c) {
                return -3;
            }
            std::swap(index[i], index[c]);
            std::swap(perm[i], perm[c]);
        } else {
            ++i;
        }
    }
    for (int32_t i = 0; i < k; ++i) {
        uint8_t* row = matrix + i * k;
        if (index[i] < 0 || index[i] >= codec->n) {
            return -1;
        }
        if (index[i] < k) {
            std::memset(row, 0, k);
            row[index[i]] = 1;
        } else {
            std::memcpy(row, codec->Row(index[i]), k);
        }
    }
    if (InvertGfMatrix(matrix, k) != 0) {
        return -1;
    }
    // Column p of the inverse belongs to the symbol now at position p, which the caller
    // gave at position perm[p].
    std::array<uint8_t, GF_SIZE> column{};
    for (int32_t j = 0; j < k; ++j) {
        uint8_t* row = matrix + j * k;
        for (int32_t p = 0; p < k; ++p) {
            column[perm[p]] = row[p];
        }
        std::memcpy(row, column.data(), k);
    }
    // The same reordering gives index back in the caller's order.
    std::array<int32_t, GF_SIZE> shuffled{};
    for (int32_t p = 0; p < k; ++p) {
        shuffled[perm[p]] = index[p];
    }
    std::copy(shuffled.begin(), shuffled.begin() + k, index);
    return 0;
}

int BuildRecoveryRows(const FecCodec* codec, const uint16_t* index, const uint8_t* lost, int32_t lostCount,
                      uint8_t* rows, const GfKernels& kernels)
{
    const int32_t k = codec->k;
    const int32_t n = codec->n;
    constexpr int32_t WORD_BITS = 64;
    constexpr int32_t WORDS = GF_SIZE / WORD_BITS;
    std::array<uint64_t, WORDS> received{};
    const int32_t words = (n + WORD_BITS - 1) / WORD_BITS;
    int32_t sourcesGiven = 0;
    if (words == 1) {
        // The marks stay in a register.
        uint64_t marks = 0;
        for (int32_t i = 0; i < k; ++i) {
            const uint32_t s = index[i];
            if (s >= static_cast<uint32_t>(n)) {
                return -1;
            }
            marks |= uint64_t{1} << s;
            sourcesGiven += s < static_cast<uint32_t>(k) ? 1 : 0;
        }
        received[0] = marks;
    } else {
        // The indexes at even and at odd positions go into sets of their own, so that
        // marking one index does not wait for the mark of the one before.
        std::array<std::array<uint64_t, WORDS>, 2> marked{};
        for (int32_t i = 0; i < k; ++i) {
            const uint32_t s = index[i];
            if (s >= static_cast<uint32_t>(n)) {
                return -1;
            }
            marked[i % 2][s / WORD_BITS] |= uint64_t{1} << (s % WORD_BITS);
            sourcesGiven += s < static_cast<uint32_t>(k) ? 1 : 0;
        }
        for (int32_t w = 0; w < words; ++w) {
            received[w] = marked[0][w] | marked[1][w];
        }
    }
    // An index given twice leaves fewer distinct ones than were given. A source twice
    // is reported before a repair twice, the order in which the matrix inversion would
    // have found them.
    int32_t distinct = 0;
    int32_t distinctSources = 0;
    for (int32_t w = 0; w < words; ++w) {
        const int32_t sourceBits = std::clamp(k - w * WORD_BITS, 0, WORD_BITS);
        const uint64_t sourceMask = sourceBits == WORD_BITS ? ~uint64_t{0} : (uint64_t{1} << sourceBits) - 1;
        distinct += static_cast<int32_t>(CountBits(received[w]));
        distinctSources += static_cast<int32_t>(CountBits(received[w] & sourceMask));
    }
    if (distinctSources < sourcesGiven) {
        return -3;
    }
    if (distinct < k) {
        return -1;
    }

    // With P the received points and U the others, the Lagrange weight of received
    // point i at x_j is prod_{m in P, m != j} (x_j - x_m) / ((x_j - x_i) prod_{m in P, m != i} (x_i - x_m)).
    // Each product over P is the product over all n points divided by the one over U.
    GfRecoveryJob job;
    int32_t unreceived = 0;
    for (int32_t w = 0; w < words; ++w) {
        const int32_t bits = std::min(n - w * WORD_BITS, WORD_BITS);
        uint64_t missing = ~received[w] & (bits == WORD_BITS ? ~uint64_t{0} : (uint64_t{1} << bits) - 1);
        for (; missing != 0; missing &= missing - 1) {
            job.unreceivedPoint[unreceived++] = GfSymbolPoints[w * WORD_BITS + std::countr_zero(missing)];
        }
    }
    job.received = k;
    job.unreceived = unreceived;
    job.lost = lostCount;
    job.receivedIndex = index;
    job.lostIndex = lost;
    job.logWeight = codec->pointLogWeight.get();
    job.rows = rows;
    kernels.recoveryRows(job);
    return 0;
}

}  // namespace DALKVURO
