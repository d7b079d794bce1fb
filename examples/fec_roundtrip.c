/* The smallest FEC round trip: four media packets are protected by two repair
 * packets, two media packets are lost, and the decoder rebuilds both. */
#include <stdio.h>
#include <string.h>

#include "vuro/fec_decoder.h"
#include "vuro/fec_encoder.h"

enum { K = 4, R = 2, SIZE = 100 };

static uint8_t media[K][SIZE];
static uint8_t repair[R][1600];
static size_t repairLength[R];
static uint16_t repairSeq[R];
static int repairs, rebuilt;

/* The encoder hands out each repair packet: FEC header, then repair symbol. */
static void on_repair(void* ctx, const uint8_t* packet, size_t length, uint32_t seq, uint32_t timestamp)
{
    (void)ctx;
    (void)timestamp;
    memcpy(repair[repairs], packet, length);
    repairLength[repairs] = length;
    repairSeq[repairs++] = (uint16_t)seq;
}

/* The decoder hands back each rebuilt media packet, byte for byte. */
static void on_rebuilt(void* ctx, const uint8_t* packet, size_t length)
{
    (void)ctx;
    for (int i = 0; i < K; ++i) {
        if (length == SIZE && memcmp(packet, media[i], SIZE) == 0) {
            ++rebuilt;
        }
    }
}

int main(void)
{
    CVuroRSRecoveryEncoder* encoder = newCVuroRSRecoveryEncoderWithoutGetFecLevel(NULL, on_repair, K, R, false, 1);
    CVuroRSRecoveryDecoder* decoder = newCVuroRSRecoveryDecoder(NULL, on_rebuilt, 128);

    for (uint16_t seq = 0; seq < K; ++seq) {
        memset(media[seq], 'a' + seq, SIZE);
        CVuroRSRecoveryEncoder_addMediaPacket(encoder, 0xCAFE, seq, media[seq], SIZE, true);
    }
    /* Packets 1 and 2 are lost; 0, 3 and both repair packets arrive. */
    CVuroRSRecoveryDecoder_receiveInd(decoder, 0xCAFE, 0, media[0], SIZE, false);
    CVuroRSRecoveryDecoder_receiveInd(decoder, 0xCAFE, 3, media[3], SIZE, false);
    for (int i = 0; i < repairs; ++i) {
        CVuroRSRecoveryDecoder_receiveInd(decoder, 0xBEEF, repairSeq[i], repair[i], repairLength[i], true);
    }

    printf("%d repair packets sent, %d lost packets rebuilt\n", repairs, rebuilt);
    deleteCVuroRSRecoveryDecoder(decoder);
    deleteCVuroRSRecoveryEncoder(encoder);
    return rebuilt == 2 ? 0 : 1;
}
