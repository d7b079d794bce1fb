// The one interface through which the recovery encoder and decoder use the erasure code.
//
// Create a scheme with CreateFecScheme(FEC_SCHEME_TYPE_RS, &scheme), call Encode on
// the sending side and Decode on the receiving side, and release it with
// DestroyFecScheme. A symbol is any byte string up to GetMaxPacketSize() bytes; symbols
// of different lengths count as zero-padded to the longest of their block. A scheme
// keeps nothing between calls but which codec it used last, held atomically, so one
// scheme may serve several threads as long as each call has buffers of its own.
#pragma once

#include <cstdint>

namespace DALKVURO {

constexpr int FEC_SCHEME_TYPE_RS = 1;  // Reed-Solomon over GF(256), the only type

// Results of the scheme's operations.
enum FecResult : int {
    FEC_OK = 0,
    FEC_ERR_INVALID_ARGUMENT = -1,     // a null argument, k >= n or k = 0, an index of n or more
    FEC_ERR_UNKNOWN_SCHEME = -3,       // CreateFecScheme: a type other than 1, or no place for the result
    FEC_ERR_TOO_MANY_SOURCE = -4,      // k above GetMaxSourceSymbols()
    FEC_ERR_TOO_MANY_REPAIR = -5,      // n - k above GetMaxRepairSymbols()
    FEC_ERR_SYMBOL_SIZE = -6,          // a symbol length of 0 or above GetMaxPacketSize(); see Decode
    FEC_ERR_NOTHING_TO_REBUILD = -9,   // Decode: no repair symbol among the received ones
    FEC_ERR_UNDETERMINED_BLOCK = -10,  // no codec for (k, n), or the received symbols do not determine the block
};

// The block: k source symbols and n - k repair symbols.
struct FecParams {
    uint8_t k;
    uint8_t n;
};

// One symbol buffer; the bytes belong to the caller.
struct FecSymbol {
    uint8_t* data;
    uint16_t size;   // length in bytes
    uint16_t index;  // 0 to k - 1 for source symbols, k to n - 1 for repair symbols
};

class IFecScheme {
public:
    virtual ~IFecScheme() = default;

    virtual int GetSchemeType() const = 0;
    // Largest k.
    virtual int GetMaxSourceSymbols() const = 0;
    // Largest n - k.
    virtual int GetMaxRepairSymbols() const = 0;
    // Largest symbol length in bytes.
    virtual int GetMaxPacketSize() const = 0;
    // Bytes by which a repair symbol is longer than the longest source symbol.
    virtual int GetRepairOverhead() const = 0;

    // Makes the n - k repair symbols of a block. src holds the k source symbols in index
    // order; repair holds n - k buffers, each at least as long as the longest source
    // symbol. Fills the repair buffers and sets their size and index (k + r). Returns
    // FEC_OK, or -1, -4, -5, -6 or -10 having written nothing.
    virtual int Encode(const FecParams* pParam, const FecSymbol* src, FecSymbol* repair) const = 0;

    // Rebuilds the source symbols missing among k received symbols of a block. received
    // holds k symbols (only the first k are read), source and repair in any order, each
    // with its index. out holds one buffer per repair symbol among them, each at least as
    // long as the longest received repair symbol. Writes the missing source symbols, in
    // ascending index order, into out[0], out[1], ..., each as long as the longest
    // received repair symbol, and sets their index; their size is left as it was.
    // Returns FEC_OK, or -1, -4, -5, -6, -9 or -10 having written nothing.
    virtual int Decode(const FecParams* pParam, const FecSymbol* received, FecSymbol* out) const = 0;
};

// Creates a scheme of the given type into *out: FEC_OK, or FEC_ERR_UNKNOWN_SCHEME for a
// type other than FEC_SCHEME_TYPE_RS or a null out.
int CreateFecScheme(int type, IFecScheme** out);
// Destroys *place and sets it to null: FEC_OK, or -1 when place or *place is null.
int DestroyFecScheme(IFecScheme** place);
// Writes the supported types into types: 1 (the count written), or -1 for a null
// array or a count below 1.
int GetFecSchemeTypes(int* types, int count);

}  // namespace DALKVURO
