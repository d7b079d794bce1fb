/*
 * The FEC header: the description of one source block that leads every repair
 * packet.
 *
 * A block protects up to 64 RTP media packets, named by SSRC and sequence
 * number and grouped in SSRC entries. Each packet is one source symbol, or two
 * when it was split (fragmented); the repair symbols follow the source symbols.
 * The header says which packets the block holds, where each one's symbols stand
 * (its position) and which symbol the repair packet that carries this copy of
 * the header holds (the encoding-symbol index).
 *
 * Two wire versions exist. Version 0 lists runs of consecutive sequence numbers
 * and keeps the fragmented flags per entry; version 1 lists, per entry, a first
 * sequence number and a map of up to 110 later ones, and keeps the flags of the
 * whole block in one map behind the entries. Both are big-endian.
 *
 * Building a header: newCRsFecHeader, CRsFecHeader_AddSourceSymbol for every
 * packet, the setters, then CRsFecHeader_Generate. Parsing one: newCRsFecHeader
 * (any version) and CRsFecHeader_Read, then the getters. The *FromHeader
 * functions read a serialised header in place; they ignore their object
 * argument, which may be NULL.
 *
 * Failures are logged at VURO_LOG_LEVEL_ERROR and reported as false, 0 or a
 * length of 0; a position or entry index that does not exist is -1. A header is
 * a plain value used by one thread at a time.
 *
 * NULL: a NULL header does nothing, logs nothing and gives the answer for
 * nothing found: 0, false, a length of 0, -1 for a position or an entry
 * index, 0xFFFF from CRsFecHeader_GetSeqStartBySSRC, and NULL and 0 from
 * CRsFecHeader_GetPresentsMap. A NULL buffer with a length above 0 is a
 * failure (logged, 0). A NULL out-parameter is not written. The exceptions are
 * the *FromHeader functions, which ignore their object, and
 * CRsFecHeader_ReadSSRCEntryFromHeader, whose NULL object is logged.
 */
#ifndef VURO_FEC_HEADER_H
#define VURO_FEC_HEADER_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "vuro/export.h"

#ifdef __cplusplus
namespace DALKVURO {
class CRsFecHeader;
}
typedef DALKVURO::CRsFecHeader CRsFecHeader;
#else
typedef struct CRsFecHeader CRsFecHeader;
#endif

VURO_EXTERN_C_BEGIN

/* One SSRC entry of a header (32 bytes). The offset d of a packet is its
 * sequence number minus m_StrSeqStart. */
typedef struct SSRCEntry {
    uint32_t m_StreamNoSSRC; /* SSRC of the stream */
    uint16_t m_StrSeqStart;  /* sequence number of the entry's first packet */
    /* packets besides the first: version 0 the run length minus 1 (0 to 63),
     * version 1 the set bits of m_PresentsMap */
    uint8_t m_SeqCount;
    /* version 0: bit 63 - d set means the packet at offset d is fragmented */
    uint64_t m_FragmentationMap;
    /* version 1: number of the highest set bit of m_PresentsMap, 0 when only the
     * first packet is present */
    uint16_t m_TailPresentPosition;
    /* version 1: bit d + 1 set means the packet at offset d (1 to 110) is
     * present; bit b lies in byte b / 8 under the mask 0x80 >> (b % 8) */
    uint8_t m_PresentsMap[14];
} SSRCEntry;

/* A new empty header of the given version (0 or 1 make a usable header). Never NULL. */
VURO_API CRsFecHeader* newCRsFecHeader(uint8_t version);
/* Frees a header; NULL does nothing. */
VURO_API void deleteCRsFecHeader(CRsFecHeader* header);

/* Empties the header; the version stays. */
VURO_API void CRsFecHeader_Clear(CRsFecHeader* header);
/* Writes the header into out (length bytes). Returns the bytes written, 0 when
 * it does not fit or the version is neither 0 nor 1 (the bytes written so far
 * stay). */
VURO_API size_t CRsFecHeader_Generate(CRsFecHeader* header, uint8_t* out, size_t length);
/* Parses a header of either version from in; length may include the repair
 * symbol behind it. Returns the header's length, 0 when it is refused (the
 * object must then be cleared or read again before use). */
VURO_API size_t CRsFecHeader_Read(CRsFecHeader* header, const uint8_t* in, size_t length);

/* Registers one packet: 1 when taken, 0 when refused (already registered, 64
 * packets or SSRC entries reached, or an unsupported version). */
VURO_API int CRsFecHeader_AddSourceSymbol(CRsFecHeader* header, uint32_t ssrc, uint16_t seq, bool fragmented);
/* Sets or clears a registered packet's fragmented flag; false when the packet
 * is not registered. */
VURO_API bool CRsFecHeader_SetFragToResgisteredSymbol(CRsFecHeader* header, uint32_t ssrc, uint16_t seq,
                                                      bool fragmented);
VURO_API void CRsFecHeader_SetEncSymIdx(CRsFecHeader* header, uint8_t index);
VURO_API void CRsFecHeader_SetSourceBlockNumber(CRsFecHeader* header, uint16_t number);
/* Stores the repair count; the symbol counts follow it. */
VURO_API void CRsFecHeader_SetNumRepairSymbols(CRsFecHeader* header, uint8_t count);
/* Stores the version unchecked; the fields are then read by that version's rules. */
VURO_API void CRsFecHeader_SetVersion(CRsFecHeader* header, uint8_t version);

/* The length CRsFecHeader_Generate would write now. */
VURO_API size_t CRsFecHeader_GetCurrentHeaderLen(const CRsFecHeader* header);
/* The number of fragmented packets. */
VURO_API uint32_t CRsFecHeader_GetNumExtraFragments(const CRsFecHeader* header);
VURO_API uint8_t CRsFecHeader_GetNumPackets(const CRsFecHeader* header);
VURO_API uint8_t CRsFecHeader_GetNumRepairSymbols(const CRsFecHeader* header);
/* Packets (not symbols) of that SSRC. */
VURO_API uint16_t CRsFecHeader_GetNumSymBySSRC(const CRsFecHeader* header, uint32_t ssrc);
/* The smallest first sequence number of that SSRC's entries, as a plain number;
 * 0xFFFF when there is none. */
VURO_API uint16_t CRsFecHeader_GetSeqStartBySSRC(const CRsFecHeader* header, uint32_t ssrc);
/* m_SeqCount of that SSRC's first entry; 0 when there is none. */
VURO_API uint8_t CRsFecHeader_GetSeqCountBySSRC(const CRsFecHeader* header, uint32_t ssrc);
/* The index of the packet's first source symbol; -1 when it is not registered. */
VURO_API int16_t CRsFecHeader_GetPositionSSRCSeq(const CRsFecHeader* header, uint32_t ssrc, uint16_t seq);
/* The packet's fragmented flag; false when it is not registered. */
VURO_API bool CRsFecHeader_GetFragmentationSSRCSeq(const CRsFecHeader* header, uint32_t ssrc, uint16_t seq);
/* The fragmented flag of the packet owning the source symbol at that position;
 * false when none does. */
VURO_API bool CRsFecHeader_GetFragmentationByPosition(const CRsFecHeader* header, int16_t position);
VURO_API uint8_t CRsFecHeader_GetVersion(const CRsFecHeader* header);
VURO_API uint8_t CRsFecHeader_GetEncSymIdx(const CRsFecHeader* header);
/* Source plus repair symbols, modulo 256. */
VURO_API uint8_t CRsFecHeader_GetEncSymCount(const CRsFecHeader* header);
/* Packets plus fragmented packets, modulo 256. */
VURO_API uint8_t CRsFecHeader_GetSrcSymCount(const CRsFecHeader* header);
/* SSRC entries in use, 0 to 64. */
VURO_API uint8_t CRsFecHeader_GetRefCount(const CRsFecHeader* header);
/* The index of that SSRC's first entry; -1 when there is none. */
VURO_API int32_t CRsFecHeader_GetRefIndex(const CRsFecHeader* header, uint32_t ssrc);
VURO_API uint16_t CRsFecHeader_GetSourceBlockNumber(const CRsFecHeader* header);
/* A checksum of the bytes the last successful Read consumed, byte 4 left out
 * (so every copy of one block's header gives the same one). Never sent. */
VURO_API uint64_t CRsFecHeader_GetCheckSum(const CRsFecHeader* header);

/* Fields of entry `index`; an index of CRsFecHeader_GetRefCount or more gives 0
 * and a log line. */
VURO_API uint32_t CRsFecHeader_GetStreamNoSSRC(const CRsFecHeader* header, uint8_t index);
VURO_API uint16_t CRsFecHeader_GetStrSeqStart(const CRsFecHeader* header, uint8_t index);
VURO_API uint8_t CRsFecHeader_GetSeqCount(const CRsFecHeader* header, uint8_t index);
VURO_API uint64_t CRsFecHeader_GetFragmentationMap(const CRsFecHeader* header, uint8_t index);
/* Version 1 and an entry in use: *map points at the entry's 14-byte present map
 * inside the object (valid while the object is unchanged) and *length is 14;
 * otherwise NULL and 0, without a log line. */
VURO_API void CRsFecHeader_GetPresentsMap(const CRsFecHeader* header, uint8_t index, const uint8_t** map,
                                          uint16_t* length);

/* Readers of a serialised header in place. The single-field ones need the
 * header's first 8 bytes; given NULL they log and return 0 (or write nothing). */
VURO_API void CRsFecHeader_SetEncSymIdxOnHeader(CRsFecHeader* header, uint8_t index, uint8_t* bytes);
VURO_API uint8_t CRsFecHeader_GetVersionFromHeader(const CRsFecHeader* header, const uint8_t* bytes);
VURO_API uint8_t CRsFecHeader_GetEncSymIdxFromHeader(const CRsFecHeader* header, const uint8_t* bytes);
VURO_API uint8_t CRsFecHeader_GetEncSymCountFromHeader(const CRsFecHeader* header, const uint8_t* bytes);
VURO_API uint8_t CRsFecHeader_GetSrcSymCountFromHeader(const CRsFecHeader* header, const uint8_t* bytes);
VURO_API uint8_t CRsFecHeader_GetRefCountFromHeader(const CRsFecHeader* header, const uint8_t* bytes);
VURO_API uint16_t CRsFecHeader_GetSourceBlockNumberFromHeader(const CRsFecHeader* header, const uint8_t* bytes);
/* The length of the serialised header in bytes (length bytes), 0 when it runs
 * past them. It only measures: a header it measures may still be refused by
 * CRsFecHeader_Read. No byte at or beyond length is read. */
VURO_API size_t CRsFecHeader_GetLengthFromHeader(const CRsFecHeader* header, const uint8_t* bytes, size_t length);
/* Parses the SSRC entry that starts at `entry` (length bytes) as the given
 * version into *out and returns its wire length, 0 on failure (*out then holds
 * what was read before it). With a NULL object nothing is written and 0 is
 * returned. */
VURO_API size_t CRsFecHeader_ReadSSRCEntryFromHeader(const CRsFecHeader* header, SSRCEntry* out, const uint8_t* entry,
                                                     size_t length, uint8_t version);
/* Kept for hosts that set it; no line depends on it (the logging callbacks decide). */
VURO_API void CRsFecHeader_SetPrintErrorFlag(CRsFecHeader* header, bool flag);

VURO_EXTERN_C_END

#endif /* VURO_FEC_HEADER_H */
