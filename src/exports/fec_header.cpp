#include "vuro/fec_header.h"

#include "fec/header/rs_fec_header.h"

// In C++ CRsFecHeader names the library class, so each export is a plain call.

CRsFecHeader* newCRsFecHeader(uint8_t version)
{
    return new CRsFecHeader(version);
}
void deleteCRsFecHeader(CRsFecHeader* header)
{
    delete header;
}

void CRsFecHeader_Clear(CRsFecHeader* header)
{
    header->Clear();
}
size_t CRsFecHeader_Generate(CRsFecHeader* header, uint8_t* out, size_t length)
{
    return header->Generate(out, length);
}
size_t CRsFecHeader_Read(CRsFecHeader* header, const uint8_t* in, size_t length)
{
    return header->Read(in, length);
}
int CRsFecHeader_AddSourceSymbol(CRsFecHeader* header, uint32_t ssrc, uint16_t seq, bool fragmented)
{
    return header->AddSourceSymbol(ssrc, seq, fragmented) ? 1 : 0;
}
bool CRsFecHeader_SetFragToResgisteredSymbol(CRsFecHeader* header, uint32_t ssrc, uint16_t seq, bool fragmented)
{
    return header->SetFragToResgisteredSymbol(ssrc, seq, fragmented);
}
void CRsFecHeader_SetEncSymIdx(CRsFecHeader* header, uint8_t index)
{
    header->SetEncSymIdx(index);
}
void CRsFecHeader_SetSourceBlockNumber(CRsFecHeader* header, uint16_t number)
{
    header->SetSourceBlockNumber(number);
}
void CRsFecHeader_SetNumRepairSymbols(CRsFecHeader* header, uint8_t count)
{
    header->SetNumRepairSymbols(count);
}
void CRsFecHeader_SetVersion(CRsFecHeader* header, uint8_t version)
{
    header->SetVersion(version);
}

size_t CRsFecHeader_GetCurrentHeaderLen(const CRsFecHeader* header)
{
    return header->GetCurrentHeaderLen();
}
uint32_t CRsFecHeader_GetNumExtraFragments(const CRsFecHeader* header)
{
    return header->GetNumExtraFragments();
}
uint8_t CRsFecHeader_GetNumPackets(const CRsFecHeader* header)
{
    return header->GetNumPackets();
}
uint8_t CRsFecHeader_GetNumRepairSymbols(const CRsFecHeader* header)
{
    return header->GetNumRepairSymbols();
}
uint16_t CRsFecHeader_GetNumSymBySSRC(const CRsFecHeader* header, uint32_t ssrc)
{
    return header->GetNumSymBySSRC(ssrc);
}
uint16_t CRsFecHeader_GetSeqStartBySSRC(const CRsFecHeader* header, uint32_t ssrc)
{
    return header->GetSeqStartBySSRC(ssrc);
}
uint8_t CRsFecHeader_GetSeqCountBySSRC(const CRsFecHeader* header, uint32_t ssrc)
{
    return header->GetSeqCountBySSRC(ssrc);
}
int16_t CRsFecHeader_GetPositionSSRCSeq(const CRsFecHeader* header, uint32_t ssrc, uint16_t seq)
{
    return header->GetPositionSSRCSeq(ssrc, seq);
}
bool CRsFecHeader_GetFragmentationSSRCSeq(const CRsFecHeader* header, uint32_t ssrc, uint16_t seq)
{
    return header->GetFragmentationSSRCSeq(ssrc, seq);
}
bool CRsFecHeader_GetFragmentationByPosition(const CRsFecHeader* header, int16_t position)
{
    return header->GetFragmentationByPosition(position);
}
uint8_t CRsFecHeader_GetVersion(const CRsFecHeader* header)
{
    return header->GetVersion();
}
uint8_t CRsFecHeader_GetEncSymIdx(const CRsFecHeader* header)
{
    return header->GetEncSymIdx();
}
uint8_t CRsFecHeader_GetEncSymCount(const CRsFecHeader* header)
{
    return header->GetEncSymCount();
}
uint8_t CRsFecHeader_GetSrcSymCount(const CRsFecHeader* header)
{
    return header->GetSrcSymCount();
}
uint8_t CRsFecHeader_GetRefCount(const CRsFecHeader* header)
{
    return header->GetRefCount();
}
int32_t CRsFecHeader_GetRefIndex(const CRsFecHeader* header, uint32_t ssrc)
{
    return header->GetRefIndex(ssrc);
}
uint16_t CRsFecHeader_GetSourceBlockNumber(const CRsFecHeader* header)
{
    return header->GetSourceBlockNumber();
}
uint64_t CRsFecHeader_GetCheckSum(const CRsFecHeader* header)
{
    return header->GetCheckSum();
}

uint32_t CRsFecHeader_GetStreamNoSSRC(const CRsFecHeader* header, uint8_t index)
{
    return header->GetStreamNoSSRC(index);
}
uint16_t CRsFecHeader_GetStrSeqStart(const CRsFecHeader* header, uint8_t index)
{
    return header->GetStrSeqStart(index);
}
uint8_t CRsFecHeader_GetSeqCount(const CRsFecHeader* header, uint8_t index)
{
    return header->GetSeqCount(index);
}
uint64_t CRsFecHeader_GetFragmentationMap(const CRsFecHeader* header, uint8_t index)
{
    return header->GetFragmentationMap(index);
}
void CRsFecHeader_GetPresentsMap(const CRsFecHeader* header, uint8_t index, const uint8_t** map, uint16_t* length)
{
    header->GetPresentsMap(index, map, length);
}

// The readers of raw bytes are static: their object argument is ignored.
void CRsFecHeader_SetEncSymIdxOnHeader(CRsFecHeader* /*header*/, uint8_t index, uint8_t* bytes)
{
    CRsFecHeader::SetEncSymIdxOnHeader(index, bytes);
}
uint8_t CRsFecHeader_GetVersionFromHeader(const CRsFecHeader* /*header*/, const uint8_t* bytes)
{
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
    SSRCEntry record{};
    const size_t result = CRsFecHeader::ReadSSRCEntryFromHeader(&record, entry, length, version);
    if (out != nullptr) {
        *out = record;
    }
    return result;
}
void CRsFecHeader_SetPrintErrorFlag(CRsFecHeader* /*header*/, bool flag)
{
    CRsFecHeader::SetPrintErrorFlag(flag);
}
