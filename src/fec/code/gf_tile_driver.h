// The loops shared by the vector kernels, written once over the operations of one
// instruction set (an `Ops` type). Include it only inside a file's target region, so
// that every function here is compiled for that file's instruction set.
//
// Ops provides: Vec, Factor (a constant made ready for MulAdd), Source (a loaded
// vector made ready for MulAdd), WIDTH (bytes per Vec), ROWS and VECS (the tile: ROWS
// outputs of VECS vectors each stay in registers while every source passes once), and
// the static functions Load, Store, Zero, FactorOf, Split and MulAdd (acc ^ c * s).
// An instruction set that XORs three vectors in one instruction also provides
// MulAddTwo (acc ^ a * s ^ b * t), and its tiles take the sources two at a time.
//
// A matrix job walks the destinations tile by tile, every group of ROWS outputs taking
// the same tiles in turn while the sources' bytes of them are still in the first-level
// cache. Tiles that every source covers read the sources in place, a run of them at a
// time; the others read from a list of the sources that reach into them.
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

// The bytes that the last tile takes when the destinations end inside a tile: whole
// vectors, as few as cover the rest.
template <class Ops>
constexpr size_t EndTileBytes(size_t dstLen)
{
    constexpr size_t TILE_BYTES = Ops::WIDTH * Ops::VECS;
    return (dstLen % TILE_BYTES + Ops::WIDTH - 1) / Ops::WIDTH * Ops::WIDTH;
}

// Where the destinations end inside a tile, the last tile may end where they do,
// overlapping the tile before it (whose bytes it writes again, the same), provided
// that every source reaches that end or stops before the tile: then the last tile,
// like every other, reads the sources in place and writes its outputs in place.
template <class Ops>
bool EndsOnAnOverlappingTile(const GfMatrixJob& job, size_t shortest)
{
    const size_t endBytes = EndTileBytes<Ops>(job.dstLen);
    if (job.dstLen % (Ops::WIDTH * Ops::VECS) == 0 || job.dstLen < endBytes) {
        return false;
    }
    if (shortest == job.dstLen) {
        return true;
    }
    for (int32_t j = 0; j < job.cols; ++j) {
        if (job.srcLen[j] != job.dstLen && job.srcLen[j] > job.dstLen - endBytes) {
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

    SourceTails(const GfMatrixJob& job, size_t shortest, bool overlappingEnd)
    {
        if (overlappingEnd && shortest == job.dstLen) {
            return;  // every source ends where the destinations do, and is read in place
        }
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

// The sources that reach into one tile, with where to read each one's bytes of it:
// in place when it covers the `reads` bytes that the tile reads, else from its tail.
// A tile that every source covers reads them in place with no list.
struct TileSources {
    int32_t count = 0;
    const uint8_t* from[GF_MATRIX_MAX_COLS];
    int32_t column[GF_MATRIX_MAX_COLS];

    template <class Ops>
    TileSources(const GfMatrixJob& job, const SourceTails<Ops>& tails, size_t offset, size_t reads)
    {
        for (int32_t j = 0; j < job.cols; ++j) {
            const size_t len = job.srcLen[j];
            if (len > offset) {
                from[count] = len >= offset + reads ? job.src[j] + offset : tails.Tail(j);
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

// The sums of R outputs over V vectors, in registers while the sources pass.
template <class Ops, int R, int V>
struct TileSums {
    typename Ops::Vec acc[R][V];

    __attribute__((always_inline)) void Clear()
    {
#pragma GCC unroll 8
        for (int r = 0; r < R; ++r) {
#pragma GCC unroll 8
            for (int v = 0; v < V; ++v) {
                acc[r][v] = Ops::Zero();
            }
        }
    }

    // Adds one source read at `from`, whose coefficient for output r is c[r * cols].
    __attribute__((always_inline)) void Add(const uint8_t* from, const uint8_t* c, size_t cols)
    {
        typename Ops::Source source[V];
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v) {
            source[v] = Ops::Split(Ops::Load(from + v * Ops::WIDTH));
        }
#pragma GCC unroll 8
        for (int r = 0; r < R; ++r) {
            const typename Ops::Factor factor = Ops::FactorOf(c[r * cols]);
#pragma GCC unroll 8
            for (int v = 0; v < V; ++v) {
                acc[r][v] = Ops::MulAdd(acc[r][v], factor, source[v]);
            }
        }
    }

    // Adds two sources, read at `a` and `b`, with their coefficients at ca and cb.
    __attribute__((always_inline)) void AddTwo(const uint8_t* a, const uint8_t* ca, const uint8_t* b, const uint8_t* cb,
                                               size_t cols)
    {
        typename Ops::Factor factorA[R];
        typename Ops::Factor factorB[R];
#pragma GCC unroll 8
        for (int r = 0; r < R; ++r) {
            factorA[r] = Ops::FactorOf(ca[r * cols]);
            factorB[r] = Ops::FactorOf(cb[r * cols]);
        }
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v) {
            const typename Ops::Source sourceA = Ops::Split(Ops::Load(a + v * Ops::WIDTH));
            const typename Ops::Source sourceB = Ops::Split(Ops::Load(b + v * Ops::WIDTH));
#pragma GCC unroll 8
            for (int r = 0; r < R; ++r) {
                acc[r][v] = Ops::MulAddTwo(acc[r][v], factorA[r], sourceA, factorB[r], sourceB);
            }
        }
    }

    // Adds the sources i in [first, end), source i read at from(i) with its coefficient
    // for the first output at coefficient(i): two at a time where the instruction set
    // allows it.
    template <class From, class Coefficient>
    __attribute__((always_inline)) void AddAll(int32_t first, int32_t end, const From& from,
                                               const Coefficient& coefficient, size_t cols)
    {
        int32_t i = first;
        if constexpr (requires { &Ops::MulAddTwo; }) {
            for (; i + 1 < end; i += 2) {
                AddTwo(from(i), coefficient(i), from(i + 1), coefficient(i + 1), cols);
            }
        }
        for (; i < end; ++i) {
            Add(from(i), coefficient(i), cols);
        }
    }

    __attribute__((always_inline)) void Write(const GfMatrixJob& job, int32_t r0, size_t offset) const
    {
#pragma GCC unroll 8
        for (int r = 0; r < R; ++r) {
#pragma GCC unroll 8
            for (int v = 0; v < V; ++v) {
                Ops::Store(job.dst[r0 + r] + offset + v * Ops::WIDTH, acc[r][v]);
            }
        }
    }

    // The last vectors go out through a copy, cut where the destinations end.
    void WriteCut(const GfMatrixJob& job, int32_t r0, size_t offset, size_t span) const
    {
        alignas(64) uint8_t last[R][Ops::WIDTH * V];
#pragma GCC unroll 8
        for (int r = 0; r < R; ++r) {
#pragma GCC unroll 8
            for (int v = 0; v < V; ++v) {
                Ops::Store(last[r] + v * Ops::WIDTH, acc[r][v]);
            }
        }
        for (int r = 0; r < R; ++r) {
            std::memcpy(job.dst[r0 + r] + offset, last[r], span);
        }
    }
};

// Outputs r0 .. r0 + R - 1 over the tiles of V vectors in [begin, end), which every
// source covers, so that each is read in place.
template <class Ops, int R, int V = Ops::VECS>
void InPlaceTiles(const GfMatrixJob& job, int32_t r0, size_t begin, size_t end)
{
    constexpr size_t TILE_BYTES = Ops::WIDTH * V;
    const size_t cols = static_cast<size_t>(job.cols);
    const uint8_t* coefficient = job.coefficient + static_cast<size_t>(r0) * cols;
    for (size_t offset = begin; offset < end; offset += TILE_BYTES) {
        // With the first source apart, the compiler starts the sums as its products
        // instead of adding them to zero.
        TileSums<Ops, R, V> sums;
        sums.Clear();
        if (job.cols > 0) {
            sums.Add(InOneRegister(job.src[0] + offset), coefficient, cols);
        }
        sums.AddAll(
            1, job.cols, [&](int32_t j) { return InOneRegister(job.src[j] + offset); },
            [&](int32_t j) { return coefficient + j; }, cols);
        sums.Write(job, r0, offset);
    }
}

// Outputs r0 .. r0 + R - 1 over the last `bytes` of the destinations, a whole number
// of vectors, which every source covers.
template <class Ops, int R, int V = Ops::VECS>
void InPlaceEndTile(const GfMatrixJob& job, int32_t r0, size_t bytes)
{
    if constexpr (V > 1) {
        if (bytes <= (V - 1) * Ops::WIDTH) {
            InPlaceEndTile<Ops, R, V - 1>(job, r0, bytes);
            return;
        }
    }
    InPlaceTiles<Ops, R, V>(job, r0, job.dstLen - bytes, job.dstLen);
}

// Outputs r0 .. r0 + R - 1 over the bytes [offset, offset + span) of one tile, from
// the sources listed for it; span is at most V vectors: a whole tile, or the last
// one, which takes only the vectors it needs.
template <class Ops, int R, int V = Ops::VECS>
void ListedTile(const GfMatrixJob& job, const TileSources& listed, int32_t r0, size_t offset, size_t span)
{
    if constexpr (V > 1) {
        if (span <= (V - 1) * Ops::WIDTH) {
            ListedTile<Ops, R, V - 1>(job, listed, r0, offset, span);
            return;
        }
    }
    const size_t cols = static_cast<size_t>(job.cols);
    const uint8_t* coefficient = job.coefficient + static_cast<size_t>(r0) * cols;
    TileSums<Ops, R, V> sums;
    sums.Clear();
    sums.AddAll(
        0, listed.count, [&](int32_t i) { return listed.from[i]; },
        [&](int32_t i) { return coefficient + listed.column[i]; }, cols);
    if (span == Ops::WIDTH * V) {
        sums.Write(job, r0, offset);
    } else {
        sums.WriteCut(job, r0, offset, span);
    }
}

// Calls visit.template operator()<R>(r0) for every group of Ops::ROWS outputs, and
// then once for the rows that remain.
template <class Ops, class Visit>
void ForEachRowGroup(const GfMatrixJob& job, const Visit& visit)
{
    static_assert(Ops::ROWS == 4, "the row groups are written for tiles of 4 rows");
    int32_t r0 = 0;
    for (; r0 + 4 <= job.rows; r0 += 4) {
        visit.template operator()<4>(r0);
    }
    switch (job.rows - r0) {
        case 3:
            visit.template operator()<3>(r0);
            break;
        case 2:
            visit.template operator()<2>(r0);
            break;
        case 1:
            visit.template operator()<1>(r0);
            break;
        default:
            break;
    }
}

// One tile of every output, whether every source covers it or not.
template <class Ops>
void OutputTile(const GfMatrixJob& job, const SourceTails<Ops>& tails, size_t shortest, size_t offset, size_t span)
{
    constexpr size_t TILE_BYTES = SourceTails<Ops>::TILE_BYTES;
    const size_t reads = (span + Ops::WIDTH - 1) / Ops::WIDTH * Ops::WIDTH;
    if (span == TILE_BYTES && shortest >= offset + TILE_BYTES) {
        ForEachRowGroup<Ops>(job, [&]<int R>(int32_t r0) { InPlaceTiles<Ops, R>(job, r0, offset, offset + span); });
    } else if (span == reads && offset + span == job.dstLen && shortest == job.dstLen) {
        ForEachRowGroup<Ops>(job, [&]<int R>(int32_t r0) { InPlaceEndTile<Ops, R>(job, r0, span); });
    } else {
        const TileSources listed(job, tails, offset, reads);
        ForEachRowGroup<Ops>(job, [&]<int R>(int32_t r0) { ListedTile<Ops, R>(job, listed, r0, offset, span); });
    }
}

// The sources' bytes that a run of tiles reads, kept within the first-level cache, so
// that every group of outputs finds them there.
constexpr size_t RUN_SOURCE_BYTES = 16 * 1024;

template <class Ops>
void MultiplyMatrix(const GfMatrixJob& job)
{
    if (job.cols > GF_MATRIX_MAX_COLS) {
        PortableGfKernels->multiplyMatrix(job);
        return;
    }
    constexpr size_t TILE_BYTES = SourceTails<Ops>::TILE_BYTES;
    size_t shortest = job.dstLen;
    for (int32_t j = 0; j < job.cols; ++j) {
        shortest = job.srcLen[j] < shortest ? job.srcLen[j] : shortest;
    }
    const bool overlappingEnd = EndsOnAnOverlappingTile<Ops>(job, shortest);
    const SourceTails<Ops> tails(job, shortest, overlappingEnd);
    // The tiles that every source covers go in runs, each group of outputs taking a
    // whole run at a time; the others one by one, from lists.
    const size_t wholeTiles = job.dstLen / TILE_BYTES;
    const size_t coveredTiles = shortest / TILE_BYTES < wholeTiles ? shortest / TILE_BYTES : wholeTiles;
    const size_t runTiles = RUN_SOURCE_BYTES / (TILE_BYTES * static_cast<size_t>(job.cols > 0 ? job.cols : 1)) + 1;
    for (size_t t = 0; t < coveredTiles; t += runTiles) {
        const size_t begin = t * TILE_BYTES;
        const size_t end = (t + runTiles < coveredTiles ? t + runTiles : coveredTiles) * TILE_BYTES;
        ForEachRowGroup<Ops>(job, [&]<int R>(int32_t r0) { InPlaceTiles<Ops, R>(job, r0, begin, end); });
    }
    for (size_t t = coveredTiles; t < wholeTiles; ++t) {
        OutputTile(job, tails, shortest, t * TILE_BYTES, TILE_BYTES);
    }
    const size_t rest = job.dstLen % TILE_BYTES;
    if (rest == 0) {
        return;
    }
    if (overlappingEnd) {
        const size_t endBytes = EndTileBytes<Ops>(job.dstLen);
        OutputTile(job, tails, shortest, job.dstLen - endBytes, endBytes);
    } else {
        OutputTile(job, tails, shortest, wholeTiles * TILE_BYTES, rest);
    }
}

}  // namespace DALKVURO::tile
