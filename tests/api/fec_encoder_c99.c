/* The recovery encoder's public header, compiled as strict C99. */
#include "vuro/fec_encoder.h"

static void CountPacket(void* ctx, const uint8_t* packet, size_t length, uint32_t sequenceNumber, uint32_t timestamp)
{
    (void)packet;
    (void)length;
    (void)sequenceNumber;
    (void)timestamp;
    ++*(int*)ctx;
}

/* Called from the C++ tests: the repair packets of one block of two packets with two repairs. */
int vuro_fec_encoder_c99_repairs_of_one_block(void)
{
    int sent = 0;
    const uint8_t payload[3] = {1, 2, 3};
    CVuroRSRecoveryEncoder* encoder = newCVuroRSRecoveryEncoderWithoutGetFecLevel(&sent, CountPacket, 2, 2, false, 1);
    (void)CVuroRSRecoveryEncoder_addMediaPacket(encoder, 1, 1, payload, sizeof payload, false);
    (void)CVuroRSRecoveryEncoder_addMediaPacket(encoder, 1, 2, payload, sizeof payload, true);
    deleteCVuroRSRecoveryEncoder(encoder);
    return sent;
}
