// A block of source symbols of unequal lengths with its repair symbols, each buffer
// followed by guard bytes that no operation may touch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fec/code/fec_scheme.h"

namespace DALKVURO::test {

constexpr size_t GUARD_BYTES = 32;
constexpr uint8_t GUARD = 0xE7;

class SymbolBuffer {
public:
    explicit SymbolBuffer(size_t capacity, uint8_t fill = GUARD) : m_bytes(capacity + GUARD_BYTES, fill)
    {
        for (size_t i = capacity; i < m_bytes.size(); ++i) {
            m_bytes[i] = GUARD;
        }
    }

    uint8_t* data() { return m_bytes.data(); }
    const std::vector<uint8_t>& bytes() const { return m_bytes; }
    size_t capacity() const { return m_bytes.size() - GUARD_BYTES; }
    bool GuardIntact() const
    {
        for (size_t i = capacity(); i < m_bytes.size(); ++i) {
            if (m_bytes[i] != GUARD) {
                return false;
            }
        }
        return true;
    }

private:
    std::vector<uint8_t> m_bytes;
};

struct Block {
    int k;
    int n;
    std::vector<SymbolBuffer> source;
    std::vector<SymbolBuffer> repair;
    std::vector<FecSymbol> sourceSymbols;
    std::vector<FecSymbol> repairSymbols;
    size_t longest = 0;

    // Source j holds lengths[j] bytes of a pattern that differs from symbol to symbol.
    Block(int sources, int all, const std::vector<size_t>& lengths, unsigned seed = 1) : k(sources), n(all)
    {
        for (size_t len : lengths) {
            longest = len > longest ? len : longest;
        }
        for (int j = 0; j < k; ++j) {
            source.emplace_back(lengths[j]);
            for (size_t i = 0; i < lengths[j]; ++i) {
                source.back().data()[i] = static_cast<uint8_t>((i * 7 + j * 61 + seed * 13 + (i >> 5)) & 0xFF);
            }
        }
        for (int r = 0; r < n - k; ++r) {
            repair.emplace_back(longest);
        }
        for (int j = 0; j < k; ++j) {
            sourceSymbols.push_back({source[j].data(), static_cast<uint16_t>(lengths[j]), static_cast<uint16_t>(j)});
        }
        for (int r = 0; r < n - k; ++r) {
            repairSymbols.push_back({repair[r].data(), 0, 0});
        }
    }

    FecParams Params() const { return {static_cast<uint8_t>(k), static_cast<uint8_t>(n)}; }

    // Symbol i of the block as a receiver would hold it.
    FecSymbol Received(int i) { return i < k ? sourceSymbols[i] : repairSymbols[i - k]; }

    // Source symbol j as a rebuilt one reads: zero-padded to len bytes.
    std::vector<uint8_t> Padded(int j, size_t len) const
    {
        std::vector<uint8_t> bytes(len, 0);
        for (size_t i = 0; i < sourceSymbols[j].size; ++i) {
            bytes[i] = source[j].bytes()[i];
        }
        return bytes;
    }
};

}  // namespace DALKVURO::test
