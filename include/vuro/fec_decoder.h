/*
 * Recovery decoder: the receiving half of packet protection.
 *
 * The host hands the decoder every received RTP media packet and every received
 * repair packet of a protected session. The decoder keeps the latest media packets
 * in a ring and the repair packets in a queue; as soon as a source block misses
 * media packets and holds enough repair symbols to rebuild them, it rebuilds them
 * and gives each one back, byte for byte as the sender protected it, through the
 * host's recovered-packet callback, before the receive call returns.
 *
 * Call order:
 *   1. newCVuroRSRecoveryDecoder, optionally
 *      CVuroRSRecoveryDecoder_registerProtectionStatusCBs;
 *   2. CVuroRSRecoveryDecoder_receiveInd for every media and every repair packet,
 *      in the order they arrive;
 *   3. now and then CVuroRSRecoveryDecoder_getMetricsAndResetInterval;
 *   4. deleteCVuroRSRecoveryDecoder, before the process unloads the library.
 *
 * Threads: a decoder is used by one thread at a time. Every callback runs on that
 * thread, inside CVuroRSRecoveryDecoder_receiveInd. A callback may call the
 * flushes or CVuroRSRecoveryDecoder_receiveInd of the same decoder again (for
 * instance with the packet it was just given); it must not delete the decoder.
 *
 * NULL: a NULL decoder, or NULL data with a size above 0, does nothing and
 * returns 0 (no effect for the functions without a result); a NULL
 * out-parameter is not written. ctx, the callbacks and the flush's header may
 * be NULL, as each function says.
 */
#ifndef VURO_FEC_DECODER_H
#define VURO_FEC_DECODER_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "vuro/export.h"
#include "vuro/fec_header.h"

#ifdef __cplusplus
namespace DALKVURO {
class CVuroRSRecoveryDecoder;
}  // namespace DALKVURO
typedef DALKVURO::CVuroRSRecoveryDecoder CVuroRSRecoveryDecoder;
#else
typedef struct CVuroRSRecoveryDecoder CVuroRSRecoveryDecoder;
#endif

VURO_EXTERN_C_BEGIN

/* One rebuilt media packet: the bytes and their length, exactly as the sender's
 * host gave them to its encoder (the whole RTP packet, header included). The
 * bytes are valid only during the call. The rebuilt packets of a block come in
 * the order they were sent: each stream's by sequence number, across the wrap
 * from 65535 to 0 as anywhere else; in a block of several streams, stream by
 * stream, in the order in which each stream's first packet of the block was
 * handed to the encoder. A packet that arrived, or that came back before, is
 * not handed back again while it is among its stream's last 1024 sequence
 * numbers; nor is one that the host passes in from this callback, for the rest
 * of the block. */
typedef void (*RecoveredPacketCB)(void* ctx, const uint8_t* packet, size_t length);

/* The first repair packet of a block not seen before has arrived; the block has
 * that many source symbols. A block is known by its number and the first packet
 * it lists (SSRC and sequence number), so the blocks of an encoder made anew,
 * numbered from 0 again, are new blocks. A block rebuilt or found complete is
 * never announced again, however late its repair packets come, while it is among
 * the last five blocks done or its packets among their streams' last 1024
 * sequence numbers; nor is a block given up once all its packets arrived. Such a
 * late repair packet calls nothing of the block itself: it counts in the metrics,
 * and it judges the block below as a block done does (see BlockUnrecoverableCB),
 * which may report a loss that no other pass found. A repair packet that arrives
 * after a later block is done, of a block that still misses packets, announces it
 * again: its earlier repair packets are dropped then. */
typedef void (*NewProtectedBlockCB)(void* ctx, uint8_t sourceSymbols);

/* A block has been given up: it can no longer be rebuilt. Only one block is ever
 * judged: the one numbered one below a block just rebuilt or found complete (also
 * one that waits for the self-check of CVuroRSRecoveryDecoder_dryRunSuccess, at
 * each of its packets and when its wait ends, and a block done, at each of its
 * late repair packets), and only while some of its repair packets are queued. A
 * block given up is reported once, whichever of these finds it. Other lost blocks
 * are never reported. missingSymbols, in
 * source symbols, is the block's source symbols less those of its packets
 * still in the ring at that moment, so it counts packets pushed out of the ring as
 * well as packets that never arrived. It equals the packets that never arrived when
 * the ring still holds every packet of the block that did: for one stream in order,
 * a ring of 2K - 1 packets or more (K = 5 with 2 lost reports 5 with a ring of 5, 3
 * with 7, 2 from 8 on). A block that was complete when the decoder looked at it is
 * never reported by the block after it, whatever the ring size. */
typedef void (*BlockUnrecoverableCB)(void* ctx, uint32_t missingSymbols);

/* Packet counts and losses of one statistics interval. A loss is a byte from 0
 * (none) to 255 (everything). The losses count media packets, one that travelled
 * in two halves as one; the two per-block figures count source symbols, in
 * which such a packet counts 2, as it takes two repair packets to rebuild. The
 * damaged blocks are the interval's rebuilt and given-up blocks. missingPerBlock90
 * is the fewest missing symbols per block such that the damaged blocks missing no
 * more, all rebuilt, would bring 90 % of the interval's expected media packets
 * through (the received ones and those blocks' packets); maxMissingPerBlock when no
 * count does, and 0 without damaged blocks or without expected packets. */
typedef struct RSRecoveryMetrics {
    uint32_t mediaPackets;      /* media packets of the streams repair packets have named, from each one's first */
    uint8_t lossBeforeRecovery; /* media loss of the interval before repair */
    uint8_t lossAfterRecovery;  /* media loss of the interval after repair: each number once, arrived or rebuilt */
    uint8_t maxMissingPerBlock; /* most source symbols one damaged block of the interval missed */
    uint8_t missingPerBlock90;  /* missing source symbols per damaged block that cover 90 % of the media */
    uint32_t fecPackets;        /* repair packets received since the decoder was made, whatever their numbers */
    uint8_t fecLoss;            /* repair-packet loss of the interval, from the gaps in their numbers */
    bool flag;                  /* always false */
} RSRecoveryMetrics;

/* Makes a decoder. recovered receives every rebuilt packet (NULL: rebuilt packets
 * are dropped); ctx is passed to every callback first. ringSize is the number of
 * media packets kept for recovery, at most 128 (more counts as 128, 0 as 1); a packet
 * pushed out before its block is rebuilt is rebuilt as if lost, but not handed back:
 * no packet that arrived, or that was handed back before, is handed back (among each
 * stream's last 1024 sequence numbers). A packet that arrives late, after it was
 * rebuilt, reaches the host twice, so the host drops a packet whose SSRC and sequence
 * number it holds already. Repair packets with header version 0 or 1 are accepted.
 * Never returns NULL. */
VURO_API CVuroRSRecoveryDecoder* newCVuroRSRecoveryDecoder(void* ctx, RecoveredPacketCB recovered, uint32_t ringSize);

/* Destroys a decoder; NULL does nothing. */
VURO_API void deleteCVuroRSRecoveryDecoder(CVuroRSRecoveryDecoder* decoder);

/* Hands the decoder one received packet. For a media packet (isFec false), data
 * and size are the bytes the sender protected: the whole RTP packet, header
 * included, at most 1502 bytes; ssrc and seq are those of its header. For a
 * repair packet (isFec true), the bytes after the RTP header: the FEC header, then
 * the repair symbol; ssrc is not read, and seq, the repair packet's own sequence
 * number, feeds only the metrics' fecLoss. The bytes are copied. Returns 1 when
 * this call rebuilt a block and delivered its packets, otherwise 0 (for rejected
 * input as for packets that completed nothing). A repair packet whose symbol index
 * lies outside its block's repair symbols, or whose header lists more than 64
 * source symbols, is refused: it is not queued, announced or counted.
 * Each media stream is followed as RFC 3550 (Appendix A.1) tells a receiver to: a
 * number more than 3000 ahead of the stream's highest one, or more than 100 behind
 * it, is a stray, stored for recovery but not counted; when the stream's next
 * packet follows the stray, the sender has restarted and the stream's record starts
 * over at the stray. A media packet whose SSRC and number the decoder holds with
 * other bytes means that the sender left its earlier run: that stream's older
 * packets are dropped. Either way, no packet of the earlier run enters a rebuild.
 * A media packet of 0 bytes (data may then be NULL) is taken and counts as
 * received. Lost, it is rebuilt with its block (the call returns 1 and
 * CVuroRSRecoveryDecoder_getLastBlockRecoveryCount counts it) but never handed
 * back, so it stays lost in lossAfterRecovery. A complete block whose first packet
 * has 0 bytes is not checked when the self-check's turn comes to it:
 * CVuroRSRecoveryDecoder_dryRunSuccess then reads 0 until the next check, 1001
 * complete blocks later. */
VURO_API int CVuroRSRecoveryDecoder_receiveInd(CVuroRSRecoveryDecoder* decoder, uint32_t ssrc, uint16_t seq,
                                               const uint8_t* data, size_t size, bool isFec);

/* Drops the media packets of the block last rebuilt that arrived since the ring
 * last came round, and every queued repair packet of header's block or of one
 * before it (the shorter way round the block numbers). header NULL: nothing
 * is dropped. */
VURO_API void CVuroRSRecoveryDecoder_flushSrcPacketsWithRsFecHeader(CVuroRSRecoveryDecoder* decoder,
                                                                    const CRsFecHeader* header);

/* Drops every stored media and repair packet, and forgets which packets the host
 * holds and which blocks it finished; statistics, the last five blocks done and
 * the callbacks stay. A host that learns that a sender restarted calls it, for a
 * restart that reuses numbers the decoder can no longer tell from late ones. */
VURO_API void CVuroRSRecoveryDecoder_flushSrcPacketsWithoutRsFecHeader(CVuroRSRecoveryDecoder* decoder);

/* Source symbols rebuilt and handed back for the block last rebuilt (a packet that
 * travelled in two halves counts 2); packets of it that had arrived do not count. */
VURO_API uint8_t CVuroRSRecoveryDecoder_getLastBlockRecoveryCount(const CVuroRSRecoveryDecoder* decoder);

/* 1 when the periodic self-check of the erasure code, which rebuilds a packet the
 * decoder already holds, last matched. The check is made at a repair packet of a
 * complete block: the first, then every 1001st (complete blocks 0, 1001, 2002, ...).
 * It reads 0 until the first check and, though every check matched, from a repair
 * packet of the 1000th complete block after a check until the next check. */
VURO_API uint8_t CVuroRSRecoveryDecoder_dryRunSuccess(const CVuroRSRecoveryDecoder* decoder);

/* Installs the status callbacks, replacing earlier ones; either may be NULL, and
 * then that report is not made. Note the order: unrecoverable block first. */
VURO_API void CVuroRSRecoveryDecoder_registerProtectionStatusCBs(CVuroRSRecoveryDecoder* decoder,
                                                                 BlockUnrecoverableCB unrecoverable,
                                                                 NewProtectedBlockCB newBlock);

/* Fills *metrics with the figures of the interval since the previous call and
 * starts a new interval. With metrics NULL the interval is restarted all the same;
 * a NULL decoder fills *metrics with an interval in which nothing arrived (every
 * field 0).
 * For lossBeforeRecovery and fecLoss, each media stream that a repair packet has
 * named, and the repair packets by their own sequence numbers, expect in an
 * interval the numbers above the highest one seen before it, up to the highest one
 * seen in it (the shorter way round, so 0 follows 65535). Every packet that arrives
 * in the interval counts as received there, a late one or a duplicate too, and more
 * received than expected is no loss. So packets lost at an interval's start count
 * as lost, a late packet stretches nothing back, and an interval without packets of
 * a stream expects none of it. For lossAfterRecovery, each stream expects the
 * numbers above the highest one that arrived or came back before the interval, up
 * to the highest one that did in it, and counts each number once, when it arrived
 * or came back, however often; an interval whose packets all came through before
 * the call reads 0. Streams are counted each on its own, at most what each
 * expects, and then added up. In the interval of a restart, a stream's packets
 * before it count against the range that ended there, those after against the
 * new one. A stream is counted from its first media packet, for
 * 256 streams at most (one more pushes out the one idle longest), whatever the ring
 * keeps; once a repair packet first names it, all it received and expected since that
 * first packet counts in that repair packet's interval. One exception: every interval
 * in which no repair packet arrived, once one has, reads fecLoss 255, as it expected
 * the next one, and not only the first such interval; a host that asks more often than
 * blocks close sees that between blocks. An interval without media packets reads
 * lossBeforeRecovery and lossAfterRecovery 0. */
VURO_API void CVuroRSRecoveryDecoder_getMetricsAndResetInterval(CVuroRSRecoveryDecoder* decoder,
                                                                RSRecoveryMetrics* metrics);

VURO_EXTERN_C_END

#endif /* VURO_FEC_DECODER_H */
