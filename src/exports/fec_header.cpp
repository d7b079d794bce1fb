/*
 * Gives plain functions for building, parsing and querying an FEC header object, which is itself
 * the handle. Calls that work on an object test it for null and then answer with a fixed value: 0
 * or false, or 0xFFFF or -1 where a sequence number, position or index is asked for. Calls that
 * work on raw header bytes go to static methods instead, so they need no object and accept a null
 * one. The functions keep no state of their own; what a setter or a read changes lives in the
 * object, apart from the error-printing flag.
 */
#include "vuro/fec_header.h"

#include "fec/header/rs_fec_header.h"

// In C++ CRsFecHeader names the library class, so each export is a plain call.
// A NULL header does nothing and answers as the header's conventions say.

CRsFecHeader* newCRsFecHeader(uint8_t version)
{
    // No version is refused at this point: unlike the encoder's factories, this one has no null
    // answer for a high number.
    return new CRsFecHeader(version);
}
void deleteCRsFecHeader(CRsFecHeader* header)
{
    // Pairs with the new in newCRsFecHeader, so the memory is released by the same library that
    // allocated it. Null needs no test.
    delete header;
}

void CRsFecHeader_Clear(CRsFecHeader* header)
{
    if (header != nullptr) {
        header->Clear();
    }
}
size_t CRsFecHeader_Generate(CRsFecHeader* header, uint8_t* out, size_t length)
{
    // With a null header, out is not touched and the answer is 0, so a caller that sends by the
    // returned size sends nothing.
    return header != nullptr ? header->Generate(out, length) : 0;
}
size_t CRsFecHeader_Read(CRsFecHeader* header, const uint8_t* in, size_t length)
{
    return header != nullptr ? header->Read(in, length) : 0;
}
int CRsFecHeader_AddSourceSymbol(CRsFecHeader* header, uint32_t ssrc, uint16_t seq, bool fragmented)
{
    // The bool of the method becomes exactly 1 or 0; a null header gives the same 0 as a symbol
    // that was not added.
    return header != nullptr && header->AddSourceSymbol(ssrc, seq, fragmented) ? 1 : 0;
}
bool CRsFecHeader_SetFragToResgisteredSymbol(CRsFecHeader* header, uint32_t ssrc, uint16_t seq, bool fragmented)
{
    return header != nullptr && header->SetFragToResgisteredSymbol(ssrc, seq, fragmented);
}
void CRsFecHeader_SetEncSymIdx(CRsFecHeader* header, uint8_t index)
{
    if (header != nullptr) {
        header->SetEncSymIdx(index);
    }
}
void CRsFecHeader_SetSourceBlockNumber(CRsFecHeader* header, uint16_t number)
{
    if (header != nullptr) {
        header->SetSourceBlockNumber(number);
    }
}
void CRsFecHeader_SetNumRepairSymbols(CRsFecHeader* header, uint8_t count)
{
    if (header != nullptr) {
        header->SetNumRepairSymbols(count);
    }
}
void CRsFecHeader_SetVersion(CRsFecHeader* header, uint8_t version)
{
    if (header != nullptr) {
        header->SetVersion(version);
    }
}

size_t CRsFecHeader_GetCurrentHeaderLen(const CRsFecHeader* header)
{
    return header != nullptr ? header->GetCurrentHeaderLen() : 0;
}
uint32_t CRsFecHeader_GetNumExtraFragments(const CRsFecHeader* header)
{
    return header != nullptr ? header->GetNumExtraFragments() : 0;
}
uint8_t CRsFecHeader_GetNumPackets(const CRsFecHeader* header)
{
    return header != nullptr ? header->GetNumPackets() : 0;
}
uint8_t CRsFecHeader_GetNumRepairSymbols(const CRsFecHeader* header)
{
    return header != nullptr ? header->GetNumRepairSymbols() : 0;
}
uint16_t CRsFecHeader_GetNumSymBySSRC(const CRsFecHeader* header, uint32_t ssrc)
{
    return header != nullptr ? header->GetNumSymBySSRC(ssrc) : 0;
}
uint16_t CRsFecHeader_GetSeqStartBySSRC(const CRsFecHeader* header, uint32_t ssrc)
{
    // 0xFFFF is also a legal 16-bit sequence number, so it does not prove on its own that there is
    // no header. GetSeqCountBySSRC answers 0 for a null header and makes the clearer test.
    return header != nullptr ? header->GetSeqStartBySSRC(ssrc) : uint16_t{0xFFFF};
}
uint8_t CRsFecHeader_GetSeqCountBySSRC(const CRsFecHeader* header, uint32_t ssrc)
{
    return header != nullptr ? header->GetSeqCountBySSRC(ssrc) : 0;
}
int16_t CRsFecHeader_GetPositionSSRCSeq(const CRsFecHeader* header, uint32_t ssrc, uint16_t seq)
{
    // The result is signed so that -1 can stand for no position; GetFragmentationByPosition takes
    // the same signed type.
    return header != nullptr ? header->GetPositionSSRCSeq(ssrc, seq) : int16_t{-1};
}
bool CRsFecHeader_GetFragmentationSSRCSeq(const CRsFecHeader* header, uint32_t ssrc, uint16_t seq)
{
    // False covers both a null header and a packet that the method reports as not fragmented.
    return header != nullptr && header->GetFragmentationSSRCSeq(ssrc, seq);
}
bool CRsFecHeader_GetFragmentationByPosition(const CRsFecHeader* header, int16_t position)
{
    return header != nullptr && header->GetFragmentationByPosition(position);
}
uint8_t CRsFecHeader_GetVersion(const CRsFecHeader* header)
{
    return header != nullptr ? header->GetVersion() : 0;
}
uint8_t CRsFecHeader_GetEncSymIdx(const CRsFecHeader* header)
{
    return header != nullptr ? header->GetEncSymIdx() : 0;
}
uint8_t CRsFecHeader_GetEncSymCount(const CRsFecHeader* header)
{
    return header != nullptr ? header->GetEncSymCount() : 0;
}
uint8_t CRsFecHeader_GetSrcSymCount(const CRsFecHeader* header)
{
    return header != nullptr ? header->GetSrcSymCount() : 0;
}
uint8_t CRsFecHeader_GetRefCount(const CRsFecHeader* header)
{
    return header != nullptr ? header->GetRefCount() : 0;
}
int32_t CRsFecHeader_GetRefIndex(const CRsFecHeader* header, uint32_t ssrc)
{
    // Test for -1 before using the result as the index of the calls below: they take a uint8_t, in
    // which -1 turns into 255.
    return header != nullptr ? header->GetRefIndex(ssrc) : -1;
}
uint16_t CRsFecHeader_GetSourceBlockNumber(const CRsFecHeader* header)
{
    return header != nullptr ? header->GetSourceBlockNumber() : 0;
}
uint64_t CRsFecHeader_GetCheckSum(const CRsFecHeader* header)
{
    return header != nullptr ? header->GetCheckSum() : 0;
}

uint32_t CRsFecHeader_GetStreamNoSSRC(const CRsFecHeader* header, uint8_t index)
{
    // 0 is a possible SSRC too, so this answer does not tell a null header from a stream numbered
    // 0.
    return header != nullptr ? header->GetStreamNoSSRC(index) : 0;
}
uint16_t CRsFecHeader_GetStrSeqStart(const CRsFecHeader* header, uint8_t index)
{
    // A null header gives 0 here, but 0xFFFF in the lookup by SSRC; code that moves from one to
    // the other must change its test.
    return header != nullptr ? header->GetStrSeqStart(index) : 0;
}
uint8_t CRsFecHeader_GetSeqCount(const CRsFecHeader* header, uint8_t index)
{
    return header != nullptr ? header->GetSeqCount(index) : 0;
}
uint64_t CRsFecHeader_GetFragmentationMap(const CRsFecHeader* header, uint8_t index)
{
    return header != nullptr ? header->GetFragmentationMap(index) : 0;
}
void CRsFecHeader_GetPresentsMap(const CRsFecHeader* header, uint8_t index, const uint8_t** map, uint16_t* length)
{
    // With a header, both out-pointers go to the method as given; the null tests further down
    // serve only the case without one.
    if (header != nullptr) {
        header->GetPresentsMap(index, map, length);
        return;
    }
    // No header has no entry in use.
    if (map != nullptr) {
        *map = nullptr;
    }
    // Each out-pointer is tested on its own, so a caller may ask for the map or the length alone.
    if (length != nullptr) {
        *length = 0;
    }
}

// The readers of raw bytes are static: their object argument is ignored.
void CRsFecHeader_SetEncSymIdxOnHeader(CRsFecHeader* /*header*/, uint8_t index, uint8_t* bytes)
{
    CRsFecHeader::SetEncSymIdxOnHeader(index, bytes);
}
uint8_t CRsFecHeader_GetVersionFromHeader(const CRsFecHeader* /*header*/, const uint8_t* bytes)
{
    // No length goes along with the bytes, so the caller must know that enough of the header is
    // present before asking.
    return CRsFecHeader::GetVersionFromHeader(bytes);
}
uint8_t CRsFecHeader_GetEncSymIdxFromHeader(const CRsFecHeader* /*header*/, const uint8_t* bytes)
{
    return CRsFecHeader::GetEncSymIdxFromHeader(bytes);
}
uint8_t CRsFecHeader_GetEncSymCountFromHeader(const CRsFecHeader* /*header*/, const uint8_t* bytes)
{
    return CRsFecHeader::GetEncSymCountFromHeader(bytes);
}
uint8_t CRsFecHeader_GetSrcSymCountFromHeader(const CRsFecHeader* /*header*/, const uint8_t* bytes)
{
    return CRsFecHeader::GetSrcSymCountFromHeader(bytes);
}
uint8_t CRsFecHeader_GetRefCountFromHeader(const CRsFecHeader* /*header*/, const uint8_t* bytes)
{
    return CRsFecHeader::GetRefCountFromHeader(bytes);
}
uint16_t CRsFecHeader_GetSourceBlockNumberFromHeader(const CRsFecHeader* /*header*/, const uint8_t* bytes)
{
    return CRsFecHeader::GetSourceBlockNumberFromHeader(bytes);
}
size_t CRsFecHeader_GetLengthFromHeader(const CRsFecHeader* /*header*/, const uint8_t* bytes, size_t length)
{
    return CRsFecHeader::GetLengthFromHeader(bytes, length);
}
size_t CRsFecHeader_ReadSSRCEntryFromHeader(const CRsFecHeader* header, SSRCEntry* out, const uint8_t* entry,
                                            size_t length, uint8_t version)
{
    if (header == nullptr) {
        // Without an object the reader is given no record: it logs and answers 0.
        return CRsFecHeader::ReadSSRCEntryFromHeader(nullptr, entry, length, version);
    }
    // The method fills this local record, so it has a place to write even when out is null and the
    // caller wants only the result. Zeroing it first means that fields the method leaves alone
    // read as 0.
    SSRCEntry record{};
    const size_t result = CRsFecHeader::ReadSSRCEntryFromHeader(&record, entry, length, version);
    // Copied whatever the result is: after a failed read the caller's old entry is still
    // overwritten. Only a null header leaves out untouched.
    if (out != nullptr) {
        *out = record;
    }
    return result;
}
void CRsFecHeader_SetPrintErrorFlag(CRsFecHeader* /*header*/, bool flag)
{
    // The flag is set without an object, so it cannot be limited to the header that was passed in.
    CRsFecHeader::SetPrintErrorFlag(flag);
}
