// The decoder's self-check of the erasure code: now and then a complete block's first
// packet, which the decoder holds, is rebuilt from the others and the repair symbols
// and compared with the one that arrived.
#include <cstring>

#include "fec/decoder/recovery_decoder.h"
#include "frame/byte_order.h"

namespace DALKVURO {

namespace {
// An output symbol that the decode left untouched still carries this index.
constexpr uint16_t UNSET_INDEX = 0xFFFF;
}  // namespace

// PassCompleteBlock calls this only when the block can spare its first packet: with k = 10 that
// takes 11 symbols, or 12 if the packet was sent in halves. Once verified, later calls return at
// once until the caller's countdown clears the flag.
void CVuroRSRecoveryDecoder::dryRun(CRepairQueue::BlockRef block, int slot)
{
    if (m_dryRunVerified) {
        DebugPrint("dryRun is already verified.. no point doing it again\n");
        return;
    }
    const CRsFecHeader& header = m_queue.Header(block);
    const uint32_t k = header.GetSrcSymCount();
    const uint32_t n = header.GetEncSymCount();
    if (slot < 0 || m_fecScheme == nullptr || k > MAX_SOURCE_SYMBOLS || n > MAX_ENCODING_SYMBOLS) {
        return;
    }
    DecodeArea& area = AreaOfThisDepth();
    // All entries are reset, not just k, because the count after the decode stops at the first
    // unset index and an index left from an earlier decode would be counted.
    for (uint32_t i = 0; i < MAX_SOURCE_SYMBOLS; ++i) {
        area.out[i] = {area.bytes.get() + size_t{i} * PACKET_BUFFER_STRIDE, static_cast<uint16_t>(PACKET_BUFFER_BYTES),
                       UNSET_INDEX};
    }
    uint32_t inputs = 0;
    GatherInputs(block, slot, inputs);
    // Decode reads k inputs whatever was gathered, so fewer would make it read stale entries.
    if (inputs < k) {
        return;
    }
    const FecParams params{static_cast<uint8_t>(k), static_cast<uint8_t>(n)};
    const int result = m_fecScheme->Decode(&params, m_inputs.data(), area.out.data());
    uint32_t rebuilt = 0;
    while (rebuilt < MAX_SOURCE_SYMBOLS && area.out[rebuilt].index != UNSET_INDEX) {
        ++rebuilt;
    }
    if (result != FEC_OK) {
        DebugPrint("Dry Run Decode FAILED ??? : ret = %d\n", result);
        return;
    }
    if (rebuilt == 0) {
        return;
    }

    const uint16_t symbolLength = m_queue.SymbolLength(block);
    const uint8_t* first = area.out[0].data + SYMBOL_PREFIX_BYTES;
    const uint32_t firstLength = LoadBE16(area.out[0].data);
    // The length comes from rebuilt bytes, which a faulty decode could fill with anything, so it
    // is bounded before it serves as a compare length. A symbol length of 1202 allows at most
    // 1200.
    if (firstLength == 0 || firstLength + SYMBOL_PREFIX_BYTES > symbolLength) {
        return;
    }
    const uint8_t* second = nullptr;
    uint32_t secondLength = 0;
    // A packet in halves takes two neighbouring source symbols, and Decode returns lost sources in
    // ascending order, so the second half is in out[1].
    if (m_view.kinds[area.out[0].index] == SymbolKind::FIRST_HALF) {
        if (rebuilt < 2) {
            return;
        }
        second = area.out[1].data + SYMBOL_PREFIX_BYTES;
        secondLength = LoadBE16(area.out[1].data);
        if (secondLength == 0 || secondLength + SYMBOL_PREFIX_BYTES > symbolLength ||
            firstLength + secondLength > MAX_MEDIA_PAYLOAD_BYTES) {
            return;
        }
    }
    const uint8_t* kept = m_ring.Symbol(slot) + SYMBOL_PREFIX_BYTES;
    const size_t keptLength = m_ring.Length(slot) - SYMBOL_PREFIX_BYTES;
    // Comparing lengths first keeps both compares inside the kept packet. For 1001 bytes in halves
    // of 501 and 500, the second compare starts at byte 501.
    m_dryRunVerified = keptLength == firstLength + secondLength && std::memcmp(kept, first, firstLength) == 0 &&
                       (secondLength == 0 || std::memcmp(kept + firstLength, second, secondLength) == 0);
    DebugPrint("Dry Run completed and : %s\n", m_dryRunVerified ? "VERIFIED" : "FAILED");
    if (!m_dryRunVerified) {
        DebugPrint("Dry Run completed and : FAILED!!\n");
    }
}

}  // namespace DALKVURO
