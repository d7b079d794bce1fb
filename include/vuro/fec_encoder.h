/*
 * The recovery encoder: the sending half of packet protection.
 *
 * The host hands every outgoing RTP media packet, header included, to
 * CVuroRSRecoveryEncoder_addMediaPacket. The encoder copies it into the source
 * block of its stream (one block for all streams in multi-SSRC mode). A block
 * closes when it holds K packets, or earlier at the end of a frame when the
 * level callback asks for repair packets; closing sends the block's repair
 * packets through the send callback, one call per repair packet, before
 * addMediaPacket returns. Each repair packet is the block's FEC header (see
 * vuro/fec_header.h) followed by one repair symbol; the host puts its own RTP
 * header in front, with the sequence number and timestamp it is given. Nothing
 * else closes a block: without a level callback, the packets of a partial
 * block (the last ones before a pause or the end of the stream) get no repair
 * until the block's K-th packet comes.
 *
 * A packet whose repair packet would pass the maximum repair size (1504 bytes by
 * default) travels as two source symbols, each half with its own length, and
 * adds one repair packet. So that the repair symbols stay short, the encoder
 * then walks the block in the order in which it lists the packets (below), and
 * again until a walk splits nothing more, and splits as well each packet longer
 * than about half of the longest one split so far. A block holds at most 64
 * source symbols and gets at most 64 repair packets; packets that would take it
 * past 64 symbols wait for the next block.
 *
 * A block lists each stream's packets in the order they were sent, by sequence
 * number and across the wrap from 65535 to 0 (65534, 65535, 0, 1), whatever the
 * order in which they were handed over. A block of several streams (multi-SSRC
 * mode) lists them stream by stream: first the stream of the block's first
 * packet, then the stream whose first packet came next, whatever their numbers.
 * The decoder hands rebuilt packets back in this order.
 *
 * Call order: one of the two new functions, then addMediaPacket for every
 * packet (the setters at any time); deleteCVuroRSRecoveryEncoder at the end,
 * before the library is unloaded. One thread at a time per encoder; the
 * callbacks run on that thread.
 *
 * NULL: a NULL encoder, or NULL data with a length above 0, does nothing and
 * returns 0 (false, or no effect for the functions without a result). The
 * new functions return NULL for a header version they cannot write, so a host
 * that does not check finds every packet refused rather than sent without
 * repair. ctx and the callbacks may be NULL, as each function says.
 */
#ifndef VURO_FEC_ENCODER_H
#define VURO_FEC_ENCODER_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "vuro/export.h"

#ifdef __cplusplus
namespace DALKVURO {
class CVuroRSRecoveryEncoder;
}
typedef DALKVURO::CVuroRSRecoveryEncoder CVuroRSRecoveryEncoder;
#else
typedef struct CVuroRSRecoveryEncoder CVuroRSRecoveryEncoder;
#endif

VURO_EXTERN_C_BEGIN

/* Asked how many repair packets a block of packetsInBlock packets of this SSRC
 * should get, the packet just given counted. largestPayload: the length in bytes
 * of the longest packet as handed to addMediaPacket since the last block closed
 * or was dropped, the packet just given among them (packets held over from a
 * closed block count in packetsInBlock only). At the end of a frame: above 0
 * closes the block now with that many, 0 leaves it open, below 0 drops the block
 * together with the packet that ended the frame. When the block reaches K:
 * above 0 closes it with that many, 0 or less drops it. Counts above 64 are
 * taken as 64; each split packet adds one, up to 64 in all. */
typedef int (*GetFecLevelCB)(void* ctx, uint32_t packetsInBlock, uint32_t ssrc, uint32_t largestPayload);

/* Receives one repair packet of `length` bytes, valid only during the call.
 * sequenceNumber and timestamp are for the host's RTP header: the sequence
 * numbers are consecutive over the encoder's life and run on past 65535 (take
 * the low 16 bits). The first one is rand() % 32768 + 1, with the C runtime's
 * rand() (which the library never seeds) called when the encoder is made. The
 * timestamp is one per block and grows by 160 from block to block. A length of
 * 0 means that this repair packet could not be built (its header and symbol do
 * not fit into 1504 bytes); its sequence number is used all the same. */
typedef void (*SendFecPacketCB)(void* ctx, const uint8_t* packet, size_t length, uint32_t sequenceNumber,
                                uint32_t timestamp);

/* An encoder whose blocks close at k packets (at most 64) with r repair packets
 * (at most 64; 0 drops every block). headerVersion (0 or 1) is the FEC header
 * version written; for another version nothing is made and NULL is returned,
 * the only case of NULL. ctx is passed to every callback; a NULL send callback
 * is skipped. */
VURO_API CVuroRSRecoveryEncoder* newCVuroRSRecoveryEncoderWithoutGetFecLevel(void* ctx, SendFecPacketCB send, uint8_t k,
                                                                             uint8_t r, bool multiSsrc,
                                                                             uint8_t headerVersion);
/* The same, asking `level` (when not NULL) for every block's repair count in
 * place of r; NULL for a header version other than 0 and 1, likewise. */
VURO_API CVuroRSRecoveryEncoder* newCVuroRSRecoveryEncoderWithGetFecLevel(void* ctx, GetFecLevelCB level,
                                                                          SendFecPacketCB send, uint8_t k, uint8_t r,
                                                                          bool multiSsrc, uint8_t headerVersion);
/* Frees an encoder; NULL does nothing. */
VURO_API void deleteCVuroRSRecoveryEncoder(CVuroRSRecoveryEncoder* encoder);

/* New K and R (each at most 64); a block already holding K packets closes with its next one. */
VURO_API void CVuroRSRecoveryEncoder_setNandK(CVuroRSRecoveryEncoder* encoder, uint8_t k, uint8_t r);
/* Hands over one media packet: the whole RTP packet, header included, at most
 * 1502 bytes (copied), with the SSRC and sequence number of its header. The
 * decoder gives a rebuilt packet back as exactly these bytes and nothing beside
 * them, so a rebuilt whole packet carries its own SSRC and sequence number.
 * A packet of 0 bytes (data may then be NULL) is taken like any other: it takes
 * a place in its block, as a source symbol that holds only its length of 0.
 * Returns 1 when it was taken (or its block dropped at the level callback's
 * request), 0 when it was refused: a packet above 1502 bytes (logged at
 * VURO_LOG_LEVEL_WARNING), a block already holding 64 packets, NULL data with
 * a length above 0 or a NULL encoder. */
VURO_API int CVuroRSRecoveryEncoder_addMediaPacket(CVuroRSRecoveryEncoder* encoder, uint32_t ssrc, uint16_t seq,
                                                   const uint8_t* data, size_t length, bool endOfFrame);
/* The size a repair packet should stay within, in bytes; values below 31 are taken as 31. */
VURO_API void CVuroRSRecoveryEncoder_setMaxRepairSize(CVuroRSRecoveryEncoder* encoder, uint16_t size);
VURO_API uint16_t CVuroRSRecoveryEncoder_getMaxRepairSize(const CVuroRSRecoveryEncoder* encoder);
/* One block for all streams (true) or one per SSRC. */
VURO_API void CVuroRSRecoveryEncoder_toggleMultiSsrc(CVuroRSRecoveryEncoder* encoder, bool on);
VURO_API bool CVuroRSRecoveryEncoder_multiSsrc(const CVuroRSRecoveryEncoder* encoder);
/* Stops asking the level callback; blocks then close at K with R repair packets. */
VURO_API void CVuroRSRecoveryEncoder_disableUseOfLevelHandler(CVuroRSRecoveryEncoder* encoder);

VURO_EXTERN_C_END

#endif /* VURO_FEC_ENCODER_H */
