/*
 * Takes in media packets one at a time and decides when the source block holding them is closed.
 * addMediaPacket finds or creates the block, and the block closes on the level callback's answer
 * at a frame end or on reaching m_k packets. Closing means generateRepairPackets, then
 * resetSourceBlock with the count it returned, so packets it did not use open the next block. A
 * block closed without repairs is simply emptied.
 */
#include "fec/encoder/rs_recovery_encoder.h"

#include <algorithm>
#include <cstdlib>

#include "frame/log.h"

namespace DALKVURO {

namespace {

#ifdef VURO_FEC_DEBUG
constexpr bool DEBUG_DUMPS = true;
#else
constexpr bool DEBUG_DUMPS = false;
#endif

// The first repair sequence number is random, as RTP wants, in 0 to 32767.
constexpr int FIRST_SEQUENCE_RANGE = 32768;
// Larger than any packet count, so SourceBlock::Reset takes its emptying branch.
constexpr uint32_t DISCARD_WHOLE_BLOCK = 0xFFFFFFFF;

}  // namespace

CVuroRSRecoveryEncoder::CVuroRSRecoveryEncoder(void* ctx, SendFecPacketCB send, uint8_t k, uint8_t r, bool multiSsrc,
                                               uint8_t headerVersion)
    : m_debug(DEBUG_DUMPS),
      m_version(headerVersion),
      m_current_header_version(headerVersion),
      m_multiSsrc(multiSsrc),
      m_send(send),
      m_ctx(ctx),
      m_sequenceNumber(static_cast<uint32_t>(std::rand() % FIRST_SEQUENCE_RANGE)),
      m_repairArea(ENCODER_MAX_REPAIRS * ENCODER_SYMBOL_BYTES),
      m_sourceArea(ENCODER_MAX_SYMBOLS * ENCODER_SYMBOL_BYTES),
      m_repairSymbols(ENCODER_MAX_REPAIRS),
      m_sourceSymbols(ENCODER_MAX_SYMBOLS)
{
    DumpSettings(k, r);
    // The scheme is owned through a raw pointer that the destructor gives back, which is why the
    // class cannot be copied.
    CreateFecScheme(FEC_SCHEME_TYPE_RS, &fecScheme);
    m_k = static_cast<uint8_t>(std::min<uint32_t>(k, ENCODER_MAX_K));
    m_r = static_cast<uint8_t>(std::min<uint32_t>(r, ENCODER_MAX_REPAIRS));
}

CVuroRSRecoveryEncoder::CVuroRSRecoveryEncoder(void* ctx, GetFecLevelCB level, SendFecPacketCB send, uint8_t k,
                                               uint8_t r, bool multiSsrc, uint8_t headerVersion)
    : CVuroRSRecoveryEncoder(ctx, send, k, r, multiSsrc, headerVersion)
{
    m_level = level;
    m_useLevelHandler = true;
}

CVuroRSRecoveryEncoder::~CVuroRSRecoveryEncoder()
{
    DestroyFecScheme(&fecScheme);
}

void CVuroRSRecoveryEncoder::setNandK(uint8_t k, uint8_t r)
{
    DumpSettings(k, r);
    // A new k applies to open blocks too: with 5 packets held and k lowered to 3, the next packet
    // makes 6 >= 3 and closes the block.
    m_k = static_cast<uint8_t>(std::min<uint32_t>(k, ENCODER_MAX_K));
    m_r = static_cast<uint8_t>(std::min<uint32_t>(r, ENCODER_MAX_REPAIRS));
}

void CVuroRSRecoveryEncoder::setMaxRepairSize(uint16_t size)
{
    m_maxRepairSize = std::max(size, MIN_MAX_REPAIR_SIZE);
}

bool CVuroRSRecoveryEncoder::setHeaderVersion(uint8_t newHeaderVersion)
{
    // The limit is the version given at construction, not the current one, so an encoder built
    // with 2 can go down to 1 and back to 2, but 3 is refused.
    if (newHeaderVersion > m_version) {
        VURO_LOG(WARNING,
                 "CVuroRSRecoveryEncoder::setHeaderVersion The new header version is not supported, "
                 "newHeaderVersion="
                     << unsigned{newHeaderVersion} << ", m_current_header_version="
                     << unsigned{m_current_header_version} << ", m_version=" << unsigned{m_version});
        return false;
    }
    m_current_header_version = newHeaderVersion;
    return true;
}

bool CVuroRSRecoveryEncoder::takeBlockDone()
{
    // Reading clears the flag, so several blocks finished between two calls are reported once.
    const bool done = m_blockDone;
    m_blockDone = false;
    return done;
}

CRsFecHeader* CVuroRSRecoveryEncoder::getFecHeader(CRsFecHeader* place) const
{
    *place = m_header;
    return place;
}

uint32_t CVuroRSRecoveryEncoder::getSourceBlockIndex(uint32_t ssrc)
{
    if (const SourceBlock* block = FindBlock(ssrc)) {
        return static_cast<uint32_t>(block - m_blocks.data());
    }
    m_blocks.emplace_back(ssrc);
    return static_cast<uint32_t>(m_blocks.size() - 1);
}

SourceBlock* CVuroRSRecoveryEncoder::FindBlock(uint32_t ssrc)
{
    // In multi-SSRC mode the first block takes every stream's packets, whatever SSRC it was
    // created for.
    if (m_multiSsrc && !m_blocks.empty()) {
        return &m_blocks[0];
    }
    for (SourceBlock& block : m_blocks) {
        if (block.ssrc == ssrc) {
            return &block;
        }
    }
    return nullptr;
}

void CVuroRSRecoveryEncoder::resetSourceBlock(uint32_t ssrc, uint32_t consumed)
{
    SourceBlock* block = FindBlock(ssrc);
    if (block != nullptr) {
        block->Reset(consumed);
    }
}

bool CVuroRSRecoveryEncoder::AskLevel(uint32_t packets, uint32_t ssrc, size_t largestPayload, int* answer) const
{
    if (!m_useLevelHandler || m_level == nullptr) {
        return false;
    }
    *answer = m_level(m_ctx, packets, ssrc, static_cast<uint32_t>(largestPayload));
    return true;
}

int CVuroRSRecoveryEncoder::addMediaPacket(uint32_t ssrc, uint16_t seq, const uint8_t* data, size_t length,
                                           bool endOfFrame)
{
    if (length > SRC_PACKET_MAX_PAYLOAD_BYTES) {
        VURO_LOG(WARNING, "Source media packet is too big. data_size=" << length << ", max_size="
                                                                       << SRC_PACKET_MAX_PAYLOAD_BYTES);
        return 0;
    }
    SourceBlock* found = FindBlock(ssrc);
    // Creating a block may move the others in m_blocks, so the reference is taken only afterwards.
    SourceBlock& block = found != nullptr ? *found : m_blocks[getSourceBlockIndex(ssrc)];
    if (block.Full()) {
        return 0;
    }
    int closeWith = 0;
    // The packet is not stored yet, so the callback gets the count and largest size as if it were.
    // A negative answer drops the block together with this packet, which still counts as accepted.
    if (endOfFrame && AskLevel(block.count + 1U, ssrc, std::max(block.largestPayload, length), &closeWith) &&
        closeWith < 0) {
        resetSourceBlock(ssrc, DISCARD_WHOLE_BLOCK);
        return 1;
    }
    block.Add(ssrc, seq, data, length);
    // Zero, also the value when nobody was asked, leaves the block open unless the check against
    // m_k closes it.
    if (closeWith > 0) {
        resetSourceBlock(ssrc, generateRepairPackets(static_cast<uint32_t>(closeWith), ssrc));
        return 1;
    }
    if (block.count >= m_k) {
        int requested = m_r;
        // Without a callback in use, requested keeps m_r; otherwise the answer replaces it, and
        // zero or less discards the block.
        AskLevel(block.count, ssrc, block.largestPayload, &requested);
        if (requested > 0) {
            resetSourceBlock(ssrc, generateRepairPackets(static_cast<uint32_t>(requested), ssrc));
        } else {
            resetSourceBlock(ssrc, DISCARD_WHOLE_BLOCK);
        }
    }
    return 1;
}

}  // namespace DALKVURO
