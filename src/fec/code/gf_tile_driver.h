// The loops shared by the vector kernels, written once over the operations of one
// instruction set (an `Ops` type). Include it only inside a file's target region, so
// that every function here is compiled for that file's instruction set.
//
// Ops provides: Vec, Factor (a constant made ready for MulAdd), Source (a loaded
// vector made ready for MulAdd), WIDTH (bytes per Vec), ROWS and VECS (the tile: ROWS
// outputs of VECS vectors each stay in registers while every source passes once), and
// the static functions Load, Store, Zero, FactorOf, Split and MulAdd (acc ^ c * s).
//
// A matrix job walks the destinations tile by tile. For each tile it lists the sources
// that reach into it, once, and then every group of ROWS outputs takes that list, so
// that the sources' bytes of the tile are still in the first-level cache for the next
// group.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fec/code/gf_kernels.h"
#include "fec/code/gf_vector_tables.h"

namespace DALKVURO::tile {

template <class Ops>
void MulAdd(uint8_t* dst, const uint8_t* src, uint8_t c, size_t len)
{
    if (c == 0) {
        return;
    }
    const typename Ops::Factor factor = Ops::FactorOf(c);
    size_t i = 0;
    for (; i + Ops::WIDTH <= len; i += Ops::WIDTH) {
        Ops::Store(dst + i, Ops::MulAdd(Ops::Load(dst + i), factor, Ops::Split(Ops::Load(src + i))));
    }
    for (; i < len; ++i) {
        dst[i] ^= GfNibbleMultiply(c, src[i]);
    }
}

// Where the destinations end inside a tile, the last tile may end where they do,
// overlapping the tile before it (whose bytes it writes again, the same), provided
// that every source reaches that end or stops before the tile: then the last tile,
// like every other, reads each source in place and writes its outputs in place.
template <size_t TILE_BYTES>
bool EndsOnAnOverlappingTile(const GfMatrixJob& job)
{
    if (job.dstLen % TILE_BYTES == 0 || job.dstLen < TILE_BYTES) {
        return false;
    }
    for (int32_t j = 0; j < job.cols; ++j) {
        if (job.srcLen[j] != job.dstLen && job.srcLen[j] > job.dstLen - TILE_BYTES) {
            return false;
        }
    }
    return true;
}

// The bytes of every source past its last whole tile, zero-padded to a whole tile, for
// the sources that a tile reads only in part, so that a tile reads no byte beyond a
// source and calls nothing while the accumulators are live (a call would force them
// out of the registers).
template <class Ops>
class SourceTails {
public:
    static constexpr size_t WIDTH = Ops::WIDTH;
    static constexpr size_t TILE_BYTES = WIDTH * Ops::VECS;

    SourceTails(const GfMatrixJob& job, bool overlappingEnd)
    {
        for (int32_t j = 0; j < job.cols; ++j) {
            const size_t tail = job.srcLen[j] % TILE_BYTES;
            if (tail != 0 && !(overlappingEnd && job.srcLen[j] == job.dstLen)) {
                Fill(Tail(j), job.src[j] + (job.srcLen[j] - tail), tail, job.srcLen[j]);
            }
        }
    }

    const uint8_t* Tail(int32_t j) const { return m_bytes[j] + WIDTH; }

private:
    uint8_t* Tail(int32_t j) { return m_bytes[j] + WIDTH; }

    // Copies the tail's whole vectors, then the W bytes that end the source, placed to
    // end where the tail does; they repeat what the copy before them wrote. Only a
    // source shorter than one vector is copied byte by byte.
    static void Fill(uint8_t* to, const uint8_t* from, size_t tail, size_t sourceLen)
    {
        for (size_t v = 0; v < TILE_BYTES; v += WIDTH) {
            Ops::Store(to + v, Ops::Zero());
        }
        if (sourceLen < WIDTH) {
            std::memcpy(to, from, tail);
            return;
        }
        size_t v = 0;
        for (; v + WIDTH <= tail; v += WIDTH) {
            Ops::Store(to + v, Ops::Load(from + v));
        }
        if (v != tail) {
            Ops::Store(to + tail - WIDTH, Ops::Load(from + tail - WIDTH));
        }
    }

    // One spare vector in front, for the last store of a tail shorter than a vector.
    alignas(64) uint8_t m_bytes[GF_MATRIX_MAX_COLS][WIDTH + TILE_BYTES];
};

// The sources that reach into one tile, with where to read each one's bytes of it.
// A tile that every source covers reads them in place instead, and needs no list.
struct TileSources {
    int32_t count = 0;
    const uint8_t* from[GF_MATRIX_MAX_COLS];
    int32_t column[GF_MATRIX_MAX_COLS];

    template <class Ops>
    TileSources(const GfMatrixJob& job, const SourceTails<Ops>& tails, size_t offset)
    {
        constexpr size_t TILE_BYTES = SourceTails<Ops>::TILE_BYTES;
        for (int32_t j = 0; j < job.cols; ++j) {
            const size_t len = job.srcLen[j];
            if (len > offset) {
                from[count] = len >= offset + TILE_BYTES ? job.src[j] + offset : tails.Tail(j);
                column[count] = j;
                ++count;
            }
        }
    }
};

// The same pointer, computed once: without this the compiler may keep `p + offset`
// as the sum of the pointer and one index register per vector, which the source
// loop cannot spare.
inline const uint8_t* InOneRegister(const uint8_t* p)
{
    __asm__("" : "+r"(p));
    return p;
}

// Outputs r0 .. r0 + R - 1 over the bytes [offset, offset + span), span being at most
// V vectors: a whole tile, or the last one, which takes only the vectors it needs.
template <class Ops, int R, int V = Ops::VECS>
void Tile(const GfMatrixJob& job, const TileSources* listed, int32_t r0, size_t offset, size_t span)
{
    constexpr size_t W = Ops::WIDTH;
    if constexpr (V > 1) {
        if (span <= (V - 1) * W) {
            Tile<Ops, R, V - 1>(job, listed, r0, offset, span);
            return;
        }
    }
    typename Ops::Vec acc[R][V];
#pragma GCC unroll 8
    for (int r = 0; r < R; ++r) {
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v) {
            acc[r][v] = Ops::Zero();
        }
    }
    const size_t cols = static_cast<size_t>(job.cols);
    const uint8_t* coefficient = job.coefficient + static_cast<size_t>(r0) * cols;
    auto pass = [&](const uint8_t* from, int32_t column) __attribute__((always_inline))
    {
        const uint8_t* c = coefficient + column;
        typename Ops::Source source[V];
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v) {
            source[v] = Ops::Split(Ops::Load(from + v * W));
        }
#pragma GCC unroll 8
        for (int r = 0; r < R; ++r) {
            const typename Ops::Factor factor = Ops::FactorOf(c[r * cols]);
#pragma GCC unroll 8
            for (int v = 0; v < V; ++v) {
                acc[r][v] = Ops::MulAdd(acc[r][v], factor, source[v]);
            }
        }
    };
    if (listed == nullptr) {
        for (int32_t j = 0; j < job.cols; ++j) {
            pass(InOneRegister(job.src[j] + offset), j);
        }
    } else {
        for (int32_t i = 0; i < listed->count; ++i) {
            pass(listed->from[i], listed->column[i]);
        }
    }
    if (span == W * V) {
#pragma GCC unroll 8
        for (int r = 0; r < R; ++r) {
#pragma GCC unroll 8
            for (int v = 0; v < V; ++v) {
                Ops::Store(job.dst[r0 + r] + offset + v * W, acc[r][v]);
            }
        }
        return;
    }
    // The last vectors go out through a copy, cut where the destinations end.
    alignas(64) uint8_t last[R][W * V];
#pragma GCC unroll 8
    for (int r = 0; r < R; ++r) {
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v) {
            Ops::Store(last[r] + v * W, acc[r][v]);
        }
    }
    for (int r = 0; r < R; ++r) {
        std::memcpy(job.dst[r0 + r] + offset, last[r], span);
    }
}

// Every group of ROWS outputs over one tile, the remaining rows last.
template <class Ops>
void RowGroups(const GfMatrixJob& job, const TileSources* listed, size_t offset, size_t span)
{
    int32_t r0 = 0;
    for (; r0 + 4 <= job.rows; r0 += 4) {
        Tile<Ops, 4>(job, listed, r0, offset, span);
    }
    switch (job.rows - r0) {
        case 3:
            Tile<Ops, 3>(job, listed, r0, offset, span);
            break;
        case 2:
            Tile<Ops, 2>(job, listed, r0, offset, span);
            break;
        case 1:
            Tile<Ops, 1>(job, listed, r0, offset, span);
            break;
        default:
            break;
    }
}

// One tile of every output. `shortest` is the length of the job's shortest source:
// when it covers the tile, every source is read in place.
template <class Ops>
void OutputTile(const GfMatrixJob& job, const SourceTails<Ops>& tails, size_t shortest, size_t offset, size_t span)
{
    if (shortest >= offset + SourceTails<Ops>::TILE_BYTES) {
        RowGroups<Ops>(job, nullptr, offset, span);
    } else {
        const TileSources listed(job, tails, offset);
        RowGroups<Ops>(job, &listed, offset, span);
    }
}

template <class Ops>
void MultiplyMatrix(const GfMatrixJob& job)
{
    static_assert(Ops::ROWS == 4, "the row groups are written for tiles of 4 rows");
    if (job.cols > GF_MATRIX_MAX_COLS) {
        PortableGfKernels->multiplyMatrix(job);
        return;
    }
    constexpr size_t TILE_BYTES = SourceTails<Ops>::TILE_BYTES;
    const bool overlappingEnd = EndsOnAnOverlappingTile<TILE_BYTES>(job);
    const SourceTails<Ops> tails(job, overlappingEnd);
    size_t shortest = job.dstLen;
    for (int32_t j = 0; j < job.cols; ++j) {
        shortest = job.srcLen[j] < shortest ? job.srcLen[j] : shortest;
    }
    const size_t wholeTiles = job.dstLen / TILE_BYTES;
    for (size_t t = 0; t < wholeTiles; ++t) {
        OutputTile(job, tails, shortest, t * TILE_BYTES, TILE_BYTES);
    }
    const size_t rest = job.dstLen % TILE_BYTES;
    if (rest == 0) {
        return;
    }
    if (overlappingEnd) {
        OutputTile(job, tails, shortest, job.dstLen - TILE_BYTES, TILE_BYTES);
    } else {
        OutputTile(job, tails, shortest, wholeTiles * TILE_BYTES, rest);
    }
}

}  // namespace DALKVURO::tile
