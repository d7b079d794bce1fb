// The loops shared by the vector kernels, written once over the operations of one
// instruction set (an `Ops` type). Include it only inside a file's target region, so
// that every function here is compiled for that file's instruction set.
//
// Ops provides: Vec, Factor (a constant made ready for Mul), Source (a loaded vector
// made ready for Mul), WIDTH (bytes per Vec), ROWS and VECS (the tile: ROWS outputs of
// VECS vectors each stay in registers while every source passes once), and the static
// functions Load, Store, Zero, Xor, FactorOf, Split and Mul.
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
        const auto product = Ops::Mul(factor, Ops::Split(Ops::Load(src + i)));
        Ops::Store(dst + i, Ops::Xor(Ops::Load(dst + i), product));
    }
    for (; i < len; ++i) {
        dst[i] ^= GfNibbleMultiply(c, src[i]);
    }
}

// The last, partial tile of every source that ends inside a tile, zero-padded, so
// that the tiles read no byte beyond a source and call nothing while the
// accumulators are live (a call would force them out of the registers).
template <class Ops>
struct PartialTiles {
    static constexpr size_t TILE_BYTES = Ops::WIDTH * Ops::VECS;
    alignas(64) uint8_t bytes[GF_MATRIX_MAX_COLS][TILE_BYTES];

    explicit PartialTiles(const GfMatrixJob& job)
    {
        for (int32_t j = 0; j < job.cols; ++j) {
            const size_t tail = job.srcLen[j] % TILE_BYTES;
            if (tail != 0) {
                std::memcpy(bytes[j], job.src[j] + (job.srcLen[j] - tail), tail);
                std::memset(bytes[j] + tail, 0, TILE_BYTES - tail);
            }
        }
    }
};

// One tile: outputs r0 .. r0 + R - 1 over the bytes [offset, offset + span), span being
// at most one tile. A source that ends before the tile is skipped, one that ends inside
// it is read from its partial tile.
template <class Ops, int R>
void Tile(const GfMatrixJob& job, const PartialTiles<Ops>& partial, int32_t r0, size_t offset, size_t span)
{
    constexpr int V = Ops::VECS;
    constexpr size_t TILE_BYTES = Ops::WIDTH * V;
    typename Ops::Vec acc[R][V];
#pragma GCC unroll 8
    for (int r = 0; r < R; ++r) {
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v) {
            acc[r][v] = Ops::Zero();
        }
    }
    const uint8_t* coefficient = job.coefficient + static_cast<size_t>(r0) * job.cols;
    for (int32_t j = 0; j < job.cols; ++j) {
        const size_t len = job.srcLen[j];
        if (len <= offset) {
            continue;
        }
        const uint8_t* from = len >= offset + TILE_BYTES ? job.src[j] + offset : partial.bytes[j];
        typename Ops::Source source[V];
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v) {
            source[v] = Ops::Split(Ops::Load(from + v * Ops::WIDTH));
        }
#pragma GCC unroll 8
        for (int r = 0; r < R; ++r) {
            const typename Ops::Factor factor = Ops::FactorOf(coefficient[static_cast<size_t>(r) * job.cols + j]);
#pragma GCC unroll 8
            for (int v = 0; v < V; ++v) {
                acc[r][v] = Ops::Xor(acc[r][v], Ops::Mul(factor, source[v]));
            }
        }
    }
    alignas(64) uint8_t last[TILE_BYTES];
    for (int r = 0; r < R; ++r) {
        uint8_t* to = job.dst[r0 + r] + offset;
        uint8_t* out = span == TILE_BYTES ? to : last;
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v) {
            Ops::Store(out + v * Ops::WIDTH, acc[r][v]);
        }
        if (out != to) {
            std::memcpy(to, last, span);
        }
    }
}

template <class Ops, int R>
void TileRows(const GfMatrixJob& job, const PartialTiles<Ops>& partial, int32_t r0)
{
    constexpr size_t TILE_BYTES = Ops::WIDTH * Ops::VECS;
    for (size_t offset = 0; offset < job.dstLen; offset += TILE_BYTES) {
        const size_t left = job.dstLen - offset;
        Tile<Ops, R>(job, partial, r0, offset, left < TILE_BYTES ? left : TILE_BYTES);
    }
}

template <class Ops>
void MultiplyMatrix(const GfMatrixJob& job)
{
    static_assert(Ops::ROWS == 4, "the row groups below are written for tiles of 4 rows");
    if (job.cols > GF_MATRIX_MAX_COLS) {
        PortableGfKernels->multiplyMatrix(job);
        return;
    }
    const PartialTiles<Ops> partial(job);
    int32_t r0 = 0;
    for (; r0 + 4 <= job.rows; r0 += 4) {
        TileRows<Ops, 4>(job, partial, r0);
    }
    switch (job.rows - r0) {
        case 3:
            TileRows<Ops, 3>(job, partial, r0);
            break;
        case 2:
            TileRows<Ops, 2>(job, partial, r0);
            break;
        case 1:
            TileRows<Ops, 1>(job, partial, r0);
            break;
        default:
            break;
    }
}

}  // namespace DALKVURO::tile
