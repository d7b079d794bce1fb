// What the RA feedback packet and the TEMB packet share: the RTCP common header
// of a payload-specific feedback message, the "VURO" identifier that opens
// their feedback control information, bit fields within a word, and the
// diagnostic prints.
//
// Buffers are read and written byte by byte, big-endian, at any alignment.
#pragma once

#include <cstdint>

namespace DALKVURO::trel {

struct RtcpHeader {
    uint8_t version = 0;
    uint8_t padding = 0;
    uint8_t fmt = 0;
    uint8_t packetType = 0;
    uint16_t length = 0;  // in 32-bit words, minus one
};

constexpr uint8_t RTCP_VERSION = 2;
constexpr uint8_t RTCP_PSFB = 206;              // payload-specific feedback
constexpr uint8_t RTCP_FMT_APPLICATION = 15;    // application-layer feedback
constexpr uint32_t RTCP_FIXED_PART_BYTES = 12;  // common header and the two SSRCs
constexpr uint32_t BYTES_PER_WORD = 4;
constexpr uint32_t NO_SENDER_SSRC = 0;  // word 1 of both packets: they name no sender

// Bits shift .. shift + width - 1 of word replaced by the low width bits of value.
constexpr uint32_t SetBits(uint32_t word, uint32_t value, uint32_t shift, uint32_t width)
{
    const uint32_t mask = (width >= 32 ? 0xFFFFFFFFU : (1U << width) - 1U) << shift;
    return (word & ~mask) | ((value << shift) & mask);
}

constexpr uint32_t GetBits(uint32_t word, uint32_t shift, uint32_t width)
{
    return (word >> shift) & (width >= 32 ? 0xFFFFFFFFU : (1U << width) - 1U);
}

// Stores *src big-endian at dst and returns dst; a null src writes nothing, and a
// null dst gives null.
uint8_t* WriteUint32BE(uint8_t* dst, const uint32_t* src);
// Stores the header's first word at dst; nothing when either pointer is null.
void WriteRtcpHeader(uint8_t* dst, const RtcpHeader* header);
// Unpacks the first word of data into *header. True for version 2 and packet
// type 206; false also when a pointer is null or lengthBytes is below 12.
bool ParseRtcpHeader(RtcpHeader* header, const uint8_t* data, uint32_t lengthBytes);

// The identifier word and its test, which ignores case.
void WriteIdentifier(uint8_t* dst);
bool IsIdentifier(const uint8_t* word);

// count bytes in memory order as ones and zeros, four bytes to a line.
void bitprint(const uint8_t* bytes, uint32_t count);
// wordCount words as they lie in memory, then their bits.
void HexDump(const uint32_t* words, uint32_t wordCount);

}  // namespace DALKVURO::trel
