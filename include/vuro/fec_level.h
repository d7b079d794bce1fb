/*
 * The FEC level calculator: a stand-alone recommendation of how many repair
 * packets a source block should get, which a host can return from the
 * encoder's level callback.
 *
 * Call order: newVuroFecLevel, the setters, then VuroFecLevel_BlockProtectionLevel
 * at the end of each block; deleteVuroFecLevel at the end.
 *
 * Two modes. With a fill level set, the answer lifts the media rate to the fill
 * level (rate and fill level in one unit of the host's choosing; only their
 * ratio counts). With the fill level at 0, a budget of maxFecRate bits per
 * second, earned since the last answer with repair packets, pays for the
 * minimum burst protection of each block or, for media faster than twice the
 * budget divided by the factor, for factor repair packets per source packet. A
 * minimum burst that does not fit is answered with 0 for 70 ms, then cut down.
 *
 * Answers never exceed 64, nor maxN minus the block's packets; when that cap
 * applies a line starting "Trying to send too large FEC blocks" is written to
 * standard output. Ticks are in milliseconds. One thread at a time per object.
 * Ticks 0 and 2^32: docs/host-guide.md#values-that-stand-for-none.
 *
 * NULL: a NULL calculator does nothing and answers 0 (no repair packets).
 */
#ifndef VURO_FEC_LEVEL_H
#define VURO_FEC_LEVEL_H

#include <stdint.h>

#include "vuro/export.h"

#ifdef __cplusplus
namespace DALKVURO {
class VuroFecLevel;
}
typedef DALKVURO::VuroFecLevel VuroFecLevel;
#else
typedef struct VuroFecLevel VuroFecLevel;
#endif

VURO_EXTERN_C_BEGIN

/* A calculator with maxFecRate 1 bit/s, fill level 0, maxN 32, no minimum
 * burst and factor 1.0: unconfigured. Never NULL. */
VURO_API VuroFecLevel* newVuroFecLevel(void);
/* Frees a calculator; NULL does nothing. */
VURO_API void deleteVuroFecLevel(VuroFecLevel* level);

/* Repair packets for a block of k source packets of packetBytes bytes at tick
 * nowMs, with the media at `rate`. 0 or less means none: -1 when neither a fill
 * level nor a minimum burst is set, maxN - k (possibly negative) when the block
 * already fills maxN. */
VURO_API int VuroFecLevel_BlockProtectionLevel(VuroFecLevel* level, uint32_t rate, uint8_t k, uint32_t nowMs,
                                               uint32_t packetBytes);
/* The largest block, source plus repair packets. */
VURO_API void VuroFecLevel_setMaxN(VuroFecLevel* level, uint32_t maxN);
/* The repair budget in bits per second. */
VURO_API void VuroFecLevel_setMaxFecRate(VuroFecLevel* level, uint32_t bitsPerSecond);
VURO_API uint32_t VuroFecLevel_maxFecRate(const VuroFecLevel* level);
/* The fill level; 0 selects the budget mode. */
VURO_API void VuroFecLevel_setFecFillLevel(VuroFecLevel* level, uint32_t fillLevel);
/* The same setting as VuroFecLevel_setFecFillLevel: the later call wins. */
VURO_API void VuroFecLevel_setForceFecProtection(VuroFecLevel* level, uint32_t fillLevel);
/* Repair packets wanted per block in the budget mode (capped at 3 per source packet). */
VURO_API void VuroFecLevel_setMinimumFecBurstProt(VuroFecLevel* level, uint32_t packets);
/* Repair packets per source packet for fast media. */
VURO_API void VuroFecLevel_setFecFactor(VuroFecLevel* level, float factor);

VURO_EXTERN_C_END

#endif /* VURO_FEC_LEVEL_H */
