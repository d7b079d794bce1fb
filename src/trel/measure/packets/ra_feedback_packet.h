// The RA feedback packet: the receiver's loss ratio, queuing delay, receive
// rate and a time offset, in a 28-byte RTCP payload-specific feedback message.
//
//   word 0  V=2 | P=0 | FMT=15 | PT=206 | length=6
//   word 1  sender SSRC = 0
//   word 2  media SSRC
//   word 3  "VURO"
//   word 4  version (2 bits) | type=1 (6) | loss in 1/256 (8) | queuing delay (16)
//   word 5  time offset
//   word 6  0 (6 bits) | receive rate (26 bits)
//
// The object holds the values of its last encode or decode, and on request a
// buffer of its own for the encoded form.
#pragma once

#include <cstdint>
#include <memory>

#include "trel/measure/packets/rtcp_feedback.h"

namespace DALKVURO::trel {

class CVuroRAFBPacket {
public:
    static constexpr uint32_t PACKET_WORDS = 7;
    static constexpr uint32_t PACKET_BYTES = 28;
    static constexpr RtcpHeader HEADER{RTCP_VERSION, 0, RTCP_FMT_APPLICATION, RTCP_PSFB, PACKET_WORDS - 1};

    // Writes the packet into out (capacityWords words, any alignment). The
    // values are stored in the object first, whatever follows. Returns
    // PACKET_BYTES, or 0 when out is null or too small.
    uint32_t encode(uint32_t* out, uint64_t capacityWords, uint32_t ssrcValue, float lossRatioValue,
                    uint16_t qDelayValue, uint32_t receiveRateValue, uint32_t timeOffsetValue);
    // Encodes into a new buffer of the object's own, replacing the old one.
    uint32_t encodeToOwnBuffer(uint32_t ssrcValue, float lossRatioValue, uint16_t qDelayValue,
                               uint32_t receiveRateValue, uint32_t timeOffsetValue);
    // Parses a whole packet; true when it is an RA packet. A rejected packet
    // may have stored the fields read before the check that failed.
    bool decode(const uint32_t* data, uint32_t lengthBytes);
    // The values, to standard output.
    void dump() const;
    void hexdump(const uint32_t* words, uint32_t wordCount) const;

    const uint32_t* OwnBuffer() const { return buffer.get(); }
    uint32_t EncodedLength() const { return encodedLength; }

    uint8_t fciVersion = 0;
    uint32_t ssrc = 0;
    uint32_t lossRatio = 0;  // in 1/256: as encode computed it (not held to 8 bits), or the field decode read
    uint16_t qDelay = 0;
    uint32_t receiveRate = 0;
    uint32_t timeOffset = 0;

private:
    std::unique_ptr<uint32_t[]> buffer;
    uint64_t bufferWords = 0;
    uint32_t encodedLength = 0;  // bytes written by the last successful encode
};

}  // namespace DALKVURO::trel
