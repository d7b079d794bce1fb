// Sizes and ages that every part of the recovery decoder shares.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/cache_line.h"

namespace DALKVURO {

// Every slot buffer, queued repair payload and decode buffer holds this many bytes.
constexpr size_t PACKET_BUFFER_BYTES = 1504;
// Symbol buffers start on a cache line and stand whole lines apart, so that the code's
// vector loads and stores of a symbol never straddle two lines.
constexpr size_t PACKET_BUFFER_STRIDE =
    (PACKET_BUFFER_BYTES + CACHE_LINE_BYTES - 1) / CACHE_LINE_BYTES * CACHE_LINE_BYTES;
// A source symbol is the payload behind its 2-byte big-endian length.
constexpr size_t SYMBOL_PREFIX_BYTES = 2;
constexpr size_t MAX_MEDIA_PAYLOAD_BYTES = PACKET_BUFFER_BYTES - SYMBOL_PREFIX_BYTES;

constexpr uint32_t MAX_RING_SIZE = 128;
// Repair packets kept at most, at intake and after every flush.
constexpr size_t REPAIR_QUEUE_LIMIT = 128;
// A block has at most this many source symbols, and so many repair symbols at most.
constexpr size_t MAX_SOURCE_SYMBOLS = 64;
constexpr uint32_t MAX_ENCODING_SYMBOLS = 128;
// A complete block is checked against the codec once, then again after this many
// complete-block passes.
constexpr int32_t DRY_RUN_INTERVAL_BLOCKS = 1000;

// Sequence and block numbers come round again after 65536 packets, and a sender that
// restarts begins anew at once. Anything the decoder stored is forgotten once this
// many receive calls have gone by, so that it cannot pass for a packet of the new
// round. At one repair packet in four, 4096 calls are some 3000 media packets.
constexpr uint32_t STORED_PACKET_LIFETIME_CALLS = 4096;

// The receive calls are counted modulo 2^32; a stamp is the count at storing time.
constexpr bool HasExpired(uint32_t stamp, uint32_t now)
{
    return now - stamp >= STORED_PACKET_LIFETIME_CALLS;
}

}  // namespace DALKVURO
