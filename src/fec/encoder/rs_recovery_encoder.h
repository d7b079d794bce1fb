// The recovery encoder: media packets in, repair packets out.
//
// Intake (rs_recovery_encoder.cpp) copies each packet into its stream's source
// block and decides whether the block closes; repair generation
// (repair_generation.cpp) turns a closing block into its FEC header and repair
// packets. Both run inside the host's addMediaPacket call.
//
// Source symbol of a packet with payload P of p bytes:
//   whole:      | p (2 bytes, big-endian) | P |
//   fragmented: | ceil(p/2) | first ceil(p/2) bytes of P |  and  | floor(p/2) | last floor(p/2) bytes |
// at the position (and position + 1) that the block's header gives it.
// Repair packet r: | FEC header, byte 4 = k + r | repair symbol r (the longest source symbol's length) |
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fec/code/fec_scheme.h"
#include "fec/encoder/source_block.h"
#include "fec/header/rs_fec_header.h"
#include "vuro/fec_encoder.h"

namespace DALKVURO {

constexpr uint32_t ENCODER_MAX_K = 64;
constexpr uint32_t ENCODER_MAX_REPAIRS = 64;
constexpr uint32_t ENCODER_MAX_SYMBOLS = 64;
// Room for one symbol in the symbol areas, and the most bytes a repair packet
// (header and symbol) may take: a whole source slot.
constexpr size_t ENCODER_SYMBOL_BYTES = SRC_PACKET_BUFFER_BYTES;
// Target size of a repair packet, in bytes, and the least a host may set.
constexpr uint16_t DEFAULT_MAX_REPAIR_SIZE = 1504;
constexpr uint16_t MIN_MAX_REPAIR_SIZE = 31;
// The timestamp of the repair packets grows by this much from block to block.
constexpr uint32_t REPAIR_TIMESTAMP_STEP = 160;

class CVuroRSRecoveryEncoder {
public:
    CVuroRSRecoveryEncoder(void* ctx, SendFecPacketCB send, uint8_t k, uint8_t r, bool multiSsrc,
                           uint8_t headerVersion);
    CVuroRSRecoveryEncoder(void* ctx, GetFecLevelCB level, SendFecPacketCB send, uint8_t k, uint8_t r, bool multiSsrc,
                           uint8_t headerVersion);
    virtual ~CVuroRSRecoveryEncoder();
    CVuroRSRecoveryEncoder(const CVuroRSRecoveryEncoder&) = delete;
    CVuroRSRecoveryEncoder& operator=(const CVuroRSRecoveryEncoder&) = delete;

    int addMediaPacket(uint32_t ssrc, uint16_t seq, const uint8_t* data, size_t length, bool endOfFrame);

    void setNandK(uint8_t k, uint8_t r);
    void setMaxRepairSize(uint16_t size);
    uint16_t getMaxRepairSize() const { return m_maxRepairSize; }
    void toggleMultiSsrc(bool on) { m_multiSsrc = on; }
    bool multiSsrc() const { return m_multiSsrc; }
    void disableUseOfLevelHandler() { m_useLevelHandler = false; }
    // Accepted when not above the version the encoder was built with.
    bool setHeaderVersion(uint8_t newHeaderVersion);
    uint8_t getHeaderVersion() const { return m_current_header_version; }
    bool isFecDisabled() const { return m_k == 0 || m_r == 0; }
    // Whether a block's repair packets were produced since the last call.
    bool takeBlockDone();
    CRsFecHeader* getFecHeader(CRsFecHeader* place) const;

    // The block that takes this SSRC's packets, created when missing.
    uint32_t getSourceBlockIndex(uint32_t ssrc);
    void resetSourceBlock(uint32_t ssrc, uint32_t consumed);

    // Closes the block of this SSRC: sends its repair packets and returns how
    // many of its packets (in arrival order) it used up; the rest wait.
    uint32_t generateRepairPackets(uint32_t requested, uint32_t ssrc);
    // Fills the header for the block's packets, registered stream by stream in the
    // order of each stream's first packet, each stream's in sending order.
    void generateHeader(uint32_t requested, uint32_t ssrc);
    // Splits the packets whose repair packet would be too large; returns the header length.
    size_t fragmentOversizePackets(uint32_t ssrc);
    // Puts one repair symbol behind the header in `buffer`; returns the packet
    // length, or 0 when it cannot be built.
    size_t assembleRepairPacket(uint8_t* buffer, size_t headerLength, size_t bufferSize, const uint8_t* data,
                                size_t symbolLength);

private:
    // The block that takes this SSRC's packets, or null while it has none.
    SourceBlock* FindBlock(uint32_t ssrc);
    // Asks the level callback when it is in use; false when it is not.
    bool AskLevel(uint32_t packets, uint32_t ssrc, size_t largestPayload, int* answer) const;
    void RegisterListed(SourceBlock& block, uint32_t requested);
    // Whether the listed packets are one stream's, numbered one after another and none split.
    bool IsOneRun(const SourceBlock& block) const;
    // Whether every packet of the block travels whole behind a header of this length:
    // then none is split, since the equal-size rule starts from a split.
    bool FitsWhole(const SourceBlock& block, size_t headerLength) const;
    // Keeps the block within 64 source symbols by holding back the packets
    // that arrived last; returns how many packets stay in this block.
    uint32_t HoldBackOverflow(SourceBlock& block, uint32_t requested);
    // Points m_blockSymbols at the listed packets' source symbols; returns the fragmented ones.
    uint32_t LayOutSourceSymbols(SourceBlock& block);
    // inPlace: the repair symbols were encoded behind room for the header.
    void SendRepairPackets(uint32_t repairs, bool inPlace);

    // Standard-output dumps, compiled in with VURO_FEC_DEBUG (encoder_debug.cpp).
#ifdef VURO_FEC_DEBUG
    void DumpSettings(unsigned k, unsigned r) const;
    void DumpSymbols(uint32_t repairs, uint32_t requested, uint32_t fragments) const;
#else
    void DumpSettings(unsigned /*k*/, unsigned /*r*/) const {}
    void DumpSymbols(uint32_t /*repairs*/, uint32_t /*requested*/, uint32_t /*fragments*/) const {}
#endif

    bool m_debug;
    uint8_t m_version;
    uint8_t m_current_header_version;
    bool m_multiSsrc;
    uint8_t m_k = 0;
    uint8_t m_r = 0;
    SendFecPacketCB m_send;
    GetFecLevelCB m_level = nullptr;
    bool m_useLevelHandler = false;
    void* m_ctx;
    uint32_t m_repairIndex = 0;
    uint32_t m_blockNumber = 0;
    uint16_t m_maxRepairSize = DEFAULT_MAX_REPAIR_SIZE;
    uint8_t m_blockRepairCount = 0;
    uint8_t m_blockSourceCount = 0;
    bool m_equalSize = true;
    bool m_blockDone = false;
    uint32_t m_sequenceNumber;
    uint32_t m_timestamp = 0;
    CRsFecHeader m_header{0};
    std::vector<SourceBlock> m_blocks;
    IFecScheme* fecScheme = nullptr;
    std::vector<uint8_t> m_repairArea;
    std::vector<uint8_t> m_sourceArea;
    std::vector<FecSymbol> m_repairSymbols;
    std::vector<FecSymbol> m_sourceSymbols;
    // The closing block's source symbols: its own list, or m_sourceSymbols when it
    // splits or reorders packets.
    const FecSymbol* m_blockSymbols = nullptr;

    // The closing block's slots in the order they were registered (the streams in
    // the order of their first packet, each in sending order), and how many of them
    // the header lists.
    std::array<uint8_t, SOURCE_BLOCK_MAX_PACKETS> m_order{};
    uint32_t m_listed = 0;
};

}  // namespace DALKVURO
