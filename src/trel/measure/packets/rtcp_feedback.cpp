/*
 * Holds the pieces shared by feedback packets: the big-endian header word, the four-byte
 * identifier and the debug dumps. Header writing and parsing mirror each other's bit positions, so
 * they have to change together. The identifier functions take bare pointers and expect four
 * accessible bytes, while the word and header functions check for null first.
 */
#include "trel/measure/packets/rtcp_feedback.h"

#include <cstdio>
#include <cstring>

#include "frame/byte_order.h"

namespace DALKVURO::trel {
namespace {

// The extra element holds the literal's terminating zero, which is neither sent nor compared.
constexpr char IDENTIFIER[BYTES_PER_WORD + 1] = "VURO";
constexpr uint32_t BITS_PER_BYTE = 8;
constexpr uint32_t BYTES_PER_LINE = 4;

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

uint8_t* WriteUint32BE(uint8_t* dst, const uint32_t* src)
{
    if (dst != nullptr && src != nullptr) {
        StoreBE32(dst, *src);
    }
    return dst;
}

void WriteRtcpHeader(uint8_t* dst, const RtcpHeader* header)
{
    if (dst == nullptr || header == nullptr) {
        return;
    }
    // The fields occupy separate bits, so adding them works like OR. Padding and format are masked
    // to keep them from spilling into their neighbours. Version 2, format 15, type 206 and length
    // 6 give 0x8FCE0006.
    const uint32_t word = (static_cast<uint32_t>(header->version) << 30) +
                          (static_cast<uint32_t>(header->padding & 1U) << 29) +
                          (static_cast<uint32_t>(header->fmt & 31U) << 24) +
                          (static_cast<uint32_t>(header->packetType) << 16) + header->length;
    StoreBE32(dst, word);
}

bool ParseRtcpHeader(RtcpHeader* header, const uint8_t* data, uint32_t lengthBytes)
{
    if (header == nullptr || data == nullptr || lengthBytes < RTCP_FIXED_PART_BYTES) {
        return false;
    }
    const uint32_t word = LoadBE32(data);
    header->version = static_cast<uint8_t>(GetBits(word, 30, 2));
    header->padding = static_cast<uint8_t>(GetBits(word, 29, 1));
    header->fmt = static_cast<uint8_t>(GetBits(word, 24, 5));
    header->packetType = static_cast<uint8_t>(GetBits(word, 16, 8));
    header->length = static_cast<uint16_t>(GetBits(word, 0, 16));
    // The header is filled in even when this is false. Format and length are handed back without
    // being judged.
    return header->version == RTCP_VERSION && header->packetType == RTCP_PSFB;
}

void WriteIdentifier(uint8_t* dst)
{
    std::memcpy(dst, IDENTIFIER, BYTES_PER_WORD);
}

bool IsIdentifier(const uint8_t* word)
{
    for (uint32_t i = 0; i < BYTES_PER_WORD; ++i) {
        // Case is ignored on reading, so "vuro" matches too, though the writer sends capitals.
        if (LowerAscii(static_cast<char>(word[i])) != LowerAscii(IDENTIFIER[i])) {
            return false;
        }
    }
    return true;
}

void bitprint(const uint8_t* bytes, uint32_t count)
{
    std::printf("bitprint:\n");
    for (uint32_t i = 0; i < count; ++i) {
        char bits[BITS_PER_BYTE + 1] = {};
        for (uint32_t b = 0; b < BITS_PER_BYTE; ++b) {
            // The highest bit comes first, so 0x05 prints as 00000101; the zeroed ninth character
            // ends the string.
            bits[b] = (bytes[i] & (0x80U >> b)) != 0 ? '1' : '0';
        }
        // Every fourth byte ends the line, which puts one packet word on each.
        std::printf((i + 1) % BYTES_PER_LINE == 0 ? "%s\n" : "%s ", bits);
    }
}

void HexDump(const uint32_t* words, uint32_t wordCount)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(words);
    std::printf("Dumping Vuro RTCP Feedback packet (%u bytes)\n", wordCount * BYTES_PER_WORD);
    for (uint32_t i = 0; i < wordCount; ++i) {
        uint32_t word = 0;
        std::memcpy(&word, bytes + i * BYTES_PER_WORD, sizeof word);  // host order, any alignment
        // On a little-endian host the bytes 8F CE 00 06 print as 600ce8f, while the bit print
        // below keeps the order in memory.
        std::printf("%u: %x\n", i, word);
    }
    bitprint(bytes, wordCount * BYTES_PER_WORD);
}

}  // namespace DALKVURO::trel
