/*
 * The RA feedback packet: how a receiver carries its feedback values (loss
 * ratio, queuing delay, receive rate, and a time offset of the host's own) to
 * the sender, as a 28-byte RTCP payload-specific feedback message. The library
 * builds and parses the bytes; sending them is the host's business.
 *
 *    0                   1                   2                   3
 *    0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1
 *   +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
 *   |V=2|P|  FMT=15 |     PT=206    |          length=6             |
 *   |                      sender SSRC = 0                          |
 *   |                         media SSRC                            |
 *   |                "V"   "U"   "R"   "O"                          |
 *   |ver| type=1    |  loss (1/256) |        queuing delay          |
 *   |                         time offset                           |
 *   |  0 (6 bits) |          receive rate (26 bits)                 |
 *   +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
 *
 * Every word is big-endian. The last sixteen bytes are the block that a host
 * finds behind the common header and the two SSRCs; CVuroRAFBPacket_decode_fci
 * takes just those.
 * The sender SSRC is written as 0: a host may write its own into bytes 4 to 7
 * after encoding, and decoding never reads them.
 *
 * Call order: CVuroRAFBPacket_new; then any number of encode or decode calls,
 * each of which stores the values it handles in the packet object, and the
 * getters to read them; CVuroRAFBPacket_destroy.
 *
 * Buffers may lie at any address. A packet object is used by one thread at a
 * time.
 *
 * NULL: a NULL packet does nothing and answers 0 (0.0 for the loss ratio); a
 * NULL buffer is refused with 0, as encode says.
 */
#ifndef VURO_RA_PACKET_H
#define VURO_RA_PACKET_H

#include <stdint.h>

#include "vuro/export.h"

#ifdef __cplusplus
namespace DALKVURO {
namespace trel {
class CVuroRAFBPacket;
}
}  // namespace DALKVURO
typedef DALKVURO::trel::CVuroRAFBPacket CVuroRAFBPacket;
#else
typedef struct CVuroRAFBPacket CVuroRAFBPacket;
#endif

VURO_EXTERN_C_BEGIN

/* A new packet object with every value 0. Free it with CVuroRAFBPacket_destroy. */
VURO_API CVuroRAFBPacket* CVuroRAFBPacket_new(void);

/* Frees a packet object; NULL does nothing. */
VURO_API void CVuroRAFBPacket_destroy(CVuroRAFBPacket* packet);

/*
 * Writes the 28-byte packet into out, which holds capacityWords 32-bit words.
 * ssrc is the media SSRC, that of the stream the feedback is about. qDelay and
 * timeOffset travel unchanged, in the host's units: clamp a feedback generator's
 * 32-bit queuing delay to 0xFFFF first. lossRatio is 0 to 1 and goes on the wire
 * in 1/256 (0 for a negative or NaN ratio, 255 for 1 and above); a receive rate
 * above 2^26 - 1 bytes per second is written as 2^26 - 1. The object keeps the
 * values given (the loss ratio in 1/256, not held to 255) even when nothing is
 * written.
 * Returns 28, or 0 when out is NULL or holds fewer than 7 words.
 */
VURO_API uint32_t CVuroRAFBPacket_encode(CVuroRAFBPacket* packet, uint32_t* out, uint32_t capacityWords, uint32_t ssrc,
                                         float lossRatio, uint16_t qDelay, uint32_t receiveRate, uint32_t timeOffset);

/*
 * Parses a whole packet of lengthBytes bytes. Returns 1 when it is an RA packet
 * (exactly 28 bytes, RTCP version 2, packet type 206, the identifier in any
 * case, type 1, the six reserved bits 0), else 0. A rejected packet may still
 * have stored some of its values: the media SSRC once the header passed, the
 * rest once the identifier did.
 */
VURO_API int CVuroRAFBPacket_decode(CVuroRAFBPacket* packet, const uint32_t* data, uint32_t lengthBytes);

/*
 * Parses the 16-byte block that follows the common header and the two SSRCs,
 * as if it arrived behind them. Returns 1 as CVuroRAFBPacket_decode does, and 0
 * without reading anything unless fci is not NULL and fciLength is 16.
 */
VURO_API int CVuroRAFBPacket_decode_fci(CVuroRAFBPacket* packet, const uint8_t* fci, uint32_t fciLength,
                                        uint32_t senderSsrc, uint32_t mediaSsrc);

/* The values held, as the last encode stored them or decode read them. */
VURO_API uint32_t CVuroRAFBPacket_get_ssrc(CVuroRAFBPacket* packet);
VURO_API uint16_t CVuroRAFBPacket_get_qdelay(CVuroRAFBPacket* packet);
VURO_API uint32_t CVuroRAFBPacket_get_receive_rate(CVuroRAFBPacket* packet);
/* The loss field divided by 256. */
VURO_API float CVuroRAFBPacket_get_loss_ratio(CVuroRAFBPacket* packet);
VURO_API uint32_t CVuroRAFBPacket_get_time_offset(CVuroRAFBPacket* packet);

/* Prints the values held to standard output. */
VURO_API void CVuroRAFBPacket_dump(CVuroRAFBPacket* packet);

VURO_EXTERN_C_END

#endif /* VURO_RA_PACKET_H */
