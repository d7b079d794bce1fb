/* The RA packet's header compiled as strict C99, and driven from C. */
#include "vuro/ra_packet.h"

/* Encodes a packet, hands its 16-byte block to a second packet object, and
 * answers the queuing delay that came out (0 on any failure). */
int vuro_c99_ra_packet_round_trip(uint16_t qDelay)
{
    uint32_t words[7] = {0};
    CVuroRAFBPacket* sender = CVuroRAFBPacket_new();
    CVuroRAFBPacket* receiver = CVuroRAFBPacket_new();
    int result = 0;
    if (CVuroRAFBPacket_encode(sender, words, 7, 42u, 0.5f, qDelay, 1000u, 0u) == 28u &&
        CVuroRAFBPacket_decode_fci(receiver, (const uint8_t*)words + 12, 16u, 0u, 42u) == 1) {
        result = CVuroRAFBPacket_get_qdelay(receiver);
    }
    CVuroRAFBPacket_destroy(receiver);
    CVuroRAFBPacket_destroy(sender);
    return result;
}
