// The TEMB packet: one 26-bit value in a 24-byte RTCP payload-specific feedback
// message of the same family as the RA feedback packet.
//
//   word 0  V=2 | P=0 | FMT=15 | PT=206 | length=5
//   word 1  sender SSRC = 0
//   word 2  media SSRC = 0
//   word 3  "VURO"
//   word 4  version (2 bits) | type=4 (6) | 0 (24)
//   word 5  0 (6 bits) | value (26 bits)
#pragma once

#include <cstdint>
#include <memory>

#include "trel/measure/packets/rtcp_feedback.h"

namespace DALKVURO::trel {

class CTembFBPacket {
public:
    static constexpr uint32_t PACKET_WORDS = 6;
    static constexpr uint32_t PACKET_BYTES = 24;
    static constexpr RtcpHeader HEADER{RTCP_VERSION, 0, RTCP_FMT_APPLICATION, RTCP_PSFB, PACKET_WORDS - 1};

    // Stores the value, then writes the packet into out (any alignment).
    // Returns PACKET_BYTES, or 0 when out is null or too small.
    uint32_t encode(uint32_t* out, uint64_t capacityWords, uint32_t tembValue);
    uint32_t encodeToOwnBuffer(uint32_t tembValue);
    // True when data is a TEMB packet; its version and value are stored once
    // the header and identifier passed.
    bool decode(const uint32_t* data, uint32_t lengthBytes);
    void dump() const;
    void hexdump(const uint32_t* words, uint32_t wordCount) const;

    const uint32_t* OwnBuffer() const { return buffer.get(); }
    uint32_t EncodedLength() const { return encodedLength; }

    uint8_t fciVersion = 0;
    uint32_t temb = 0;

private:
    std::unique_ptr<uint32_t[]> buffer;
    uint64_t bufferWords = 0;
    uint32_t encodedLength = 0;
};

}  // namespace DALKVURO::trel
