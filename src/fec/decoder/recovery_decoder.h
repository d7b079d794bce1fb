// The recovery decoder: takes every received media and repair packet, and rebuilds
// the lost media packets of a source block as soon as the block holds enough symbols.
//
// A short receiveInd and recover work over parts that each keep their own invariant:
// the media ring (the latest media packets, found by SSRC and number), the repair
// queue (repair symbols grouped by the block description they came with), what is
// known of the blocks that ended, and the statistics with each stream's record.
// Everything runs inside the host's call; the host's callbacks may call back into
// the decoder.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "fec/code/fec_scheme.h"
#include "fec/decoder/block_id.h"
#include "fec/decoder/block_memory.h"
#include "fec/decoder/decoder_limits.h"
#include "fec/decoder/media_ring.h"
#include "fec/decoder/recovery_stats.h"
#include "fec/decoder/repair_queue.h"
#include "fec/header/rs_fec_header.h"
#include "frame/cache_line.h"
#include "vuro/fec_decoder.h"

#if defined(__GNUC__)
#define VURO_FEC_DEBUG_FORMAT __attribute__((format(printf, 1, 2)))
#else
#define VURO_FEC_DEBUG_FORMAT
#endif

namespace DALKVURO {

class CVuroRSRecoveryDecoder {
public:
    // ringSize media packets are kept (at most 128, 0 counts as 1); repair packets of a
    // header version above highestVersion are refused.
    CVuroRSRecoveryDecoder(void* ctx, RecoveredPacketCB recovered, uint32_t ringSize, uint8_t highestVersion);
    ~CVuroRSRecoveryDecoder();
    CVuroRSRecoveryDecoder(const CVuroRSRecoveryDecoder&) = delete;
    CVuroRSRecoveryDecoder& operator=(const CVuroRSRecoveryDecoder&) = delete;

    // 1 when this call rebuilt a block and delivered its packets, else 0.
    int receiveInd(uint32_t ssrc, uint16_t seq, const uint8_t* data, size_t size, bool isFec);
    void registerProtectionStatusCBs(BlockUnrecoverableCB unrecoverable, NewProtectedBlockCB newBlock);

    void flushSrcPacketsWithRsFecHeader(const CRsFecHeader* header);
    void flushSrcPacketsWithoutRsFecHeader();

    uint8_t getLastBlockRecoveryCount() const { return m_lastBlockRecoveryCount; }
    bool dryRunSuccess() const { return m_dryRunVerified; }
    void getMetricsAndResetInterval(RSRecoveryMetrics* metrics);

private:
    // What each source symbol position of a block is.
    enum class SymbolKind : uint8_t { UNLISTED, WHOLE_PACKET, FIRST_HALF, SECOND_HALF };

    // A media packet of the ring that a block lists.
    struct Member {
        uint8_t slot;
        uint8_t position;
        bool fragmented;
    };

    // A packet of a block that the ring does not hold.
    struct Absent {
        uint32_t ssrc;
        uint16_t seq;
        uint8_t position;
    };

    // What the ring holds of one block, worked out from its header.
    struct BlockView {
        uint32_t presentSymbols = 0;
        uint32_t oldestStoredAtCall = 0;        // of the packets found
        std::bitset<MAX_RING_SIZE> foundSlots;  // the slots of the packets found
        bool everyPacketLookedUp = true;        // none was passed over for standing beyond k
        uint32_t memberCount = 0;
        std::array<Member, MAX_SOURCE_SYMBOLS> members{};
        uint32_t absentCount = 0;
        std::array<Absent, MAX_SOURCE_SYMBOLS> absent{};
        std::array<SymbolKind, 256> kinds{};
    };

    // The rebuilt symbols of one decode and the packets made of them. Each nesting
    // depth of host callbacks has its own, so that a decode inside a callback leaves
    // the packets still to be delivered alone.
    struct DecodeArea {
        AlignedBytes bytes;  // a symbol every PACKET_BUFFER_STRIDE bytes
        std::array<FecSymbol, MAX_SOURCE_SYMBOLS> out{};
        struct Delivery {
            const uint8_t* packet;
            uint16_t length;
            uint16_t position;  // of its first symbol in the block
            uint8_t symbols;    // 2 for a packet sent in halves
        };
        std::array<Delivery, MAX_SOURCE_SYMBOLS> deliveries{};
        uint32_t deliveryCount = 0;
    };

    // The listed packets of a block that the ring misses, by position: only those
    // positions are written and read.
    struct MissingPackets {
        struct Packet {
            uint32_t ssrc;
            uint16_t seq;
        };
        std::array<Packet, MAX_SOURCE_SYMBOLS> packets;
        std::bitset<MAX_SOURCE_SYMBOLS> held;  // by the host already
    };

    int ReceiveMedia(uint32_t ssrc, uint16_t seq, const uint8_t* data, size_t size);
    int ReceiveRepair(uint16_t seq, const uint8_t* data, size_t size);
    // A repair packet whose header repeats that of the packet queued last, of this entry.
    int ReceiveRepeatedRepair(uint16_t seq, CRepairQueue::BlockRef block, const uint8_t* data);
    void FollowStreamsOf(const CRsFecHeader& header);
    // FollowStreamsOf for a queued block entry's header, which stays as it is while the
    // entry does: once all its streams were found followed, it is not looked at again
    // until the statistics follow another stream. Inline for that, as for a block's
    // later repair packets.
    void FollowStreamsOfEntry(CRepairQueue::BlockRef block)
    {
        if (!m_followedEntry || m_followedEntry->followCalls != m_stats.FollowCalls() ||
            !(m_followedEntry->block == block)) {
            FollowStreamsOfAnotherEntry(block);
        }
    }
    void FollowStreamsOfAnotherEntry(CRepairQueue::BlockRef block);

    int recover(CRepairQueue::BlockRef block);
    // recover for a block that the caller found unfinished in this call, with no
    // callback since. Inline for a block whose view is current and whose present and
    // queued symbols are still too few, as for each of a block's repair packets but the
    // last: ViewQueuedBlock would keep the view, and the block would wait, with nothing
    // done.
    int RecoverUnfinished(CRepairQueue::BlockRef block)
    {
        if (ViewIsCurrent() && m_viewSource->block == block &&
            m_view.presentSymbols + m_queue.SymbolCount(block) < m_queue.Header(block).GetSrcSymCount()) {
            return 0;
        }
        return ViewAndRecover(block);
    }
    int ViewAndRecover(CRepairQueue::BlockRef block);
    // Whether each run of the header's block starts with a packet marked done: the
    // block was finished or given up before.
    bool RunsAreDone(const CRsFecHeader& header) const;
    // Whether the header's block was finished before: its runs are done and the host
    // holds every packet it lists.
    bool IsFinished(const CRsFecHeader& header) const;
    void MarkFinished(const CRsFecHeader& header);
    // Fills `missing` from m_view; the number of missing packets that the host does not
    // hold. A block whose missing packets the host all holds is done.
    uint32_t FindMissing(MissingPackets& missing) const;
    // Rebuilds a block whose present and queued symbols suffice.
    int RecoverMissing(CRepairQueue::BlockRef block);
    void PassCompleteBlock(CRepairQueue::BlockRef block);
    int doRsRecovery(DecodeArea& area, CRepairQueue::BlockRef block);
    void dryRun(CRepairQueue::BlockRef block, int slot);
    // Gives up the block numbered one below, once, if it can no longer be rebuilt.
    void reportOldUnrecoveredBlock(uint16_t blockNumber);
    // A packet of a block rebuilt or found complete before.
    void RevisitFinishedBlock(uint16_t blockNumber);
    void FlushWith(uint16_t blockNumber);
    // Lists a block as done, and ends the wait of the waiting block.
    void FinishBlock(const BlockId& block);
    // Lists the waiting block as done, unless it is this block; the block ended so
    // judges the block below it.
    void EndWaitOfWaitingBlock(const BlockId& block);

    void ViewBlock(const CRsFecHeader& header, BlockView& view);
    // The packets a view's block lists that the ring does not hold.
    static uint32_t LostPackets(const BlockView& view, uint32_t sourceSymbols);
    // m_view of a queued block, worked out anew only when it may have changed.
    void ViewQueuedBlock(CRepairQueue::BlockRef block);
    // Whether m_view still shows what the ring holds of its block.
    bool ViewIsCurrent() const
    {
        return m_viewSource && m_viewSource->ringChanges == m_ring.Changes() &&
               !HasExpired(m_view.oldestStoredAtCall, m_call);
    }
    // Fills the inputs with the block's source symbols (leaving one slot out, or none
    // with -1) and then its queued repair symbols; the number of source symbols.
    uint32_t GatherInputs(CRepairQueue::BlockRef block, int leftOut, uint32_t& inputs);
    bool PlanDeliveries(DecodeArea& area, uint32_t rebuilt, uint16_t symbolLength) const;
    DecodeArea& AreaOfThisDepth();

    void CallRecovered(const uint8_t* packet, size_t length);
    void CallUnrecoverable(uint32_t lost);
    void CallNewBlock(uint8_t sourceSymbols);

    // Diagnostic dumps to standard output, compiled in with VURO_FEC_DEBUG
    // (decoder_debug.cpp); without it they are empty here, and cost no call.
#ifdef VURO_FEC_DEBUG
    void DebugStoredMedia(uint32_t ssrc, uint16_t seq) const;
    void DebugInputs(uint32_t sourceSymbols, uint32_t inputs) const;
    void dumpSrcPackets() const;
#else
    void DebugStoredMedia(uint32_t /*ssrc*/, uint16_t /*seq*/) const {}
    void DebugInputs(uint32_t /*sourceSymbols*/, uint32_t /*inputs*/) const {}
    void dumpSrcPackets() const {}
#endif
    static void DebugPrint(const char* format, ...) VURO_FEC_DEBUG_FORMAT;

    const uint8_t m_version;
    void* const m_ctx;
    const RecoveredPacketCB m_recoveredCb;
    BlockUnrecoverableCB m_unrecoverableCb = nullptr;
    NewProtectedBlockCB m_newBlockCb = nullptr;

    // The two callback counts stand apart: side by side, a compiler may raise both in one
    // 8-byte step, whose load at the next callback cannot take its bytes from the
    // 4-byte store that lowered the depth after the last one, and waits for the cache.
    uint32_t m_callbackDepth = 0;
    uint32_t m_call = 0;  // receive calls so far, the clock of every expiry
    uint32_t m_callbacksMade = 0;
    uint32_t m_blocksRebuilt = 0;

    CMediaRing m_ring;
    CRepairQueue m_queue;
    CRecoveryStats m_stats;
    CBlockMemory m_blocks;

    CRsFecHeader m_lastRecoveredHeader;  // only its listed packets are read: see CopyListedPackets
    uint32_t m_lastRecoveredAtCall = 0;
    bool m_haveLastRecovered = false;
    uint8_t m_lastBlockRecoveryCount = 0;
    uint32_t m_presentSourceSymbols = 0;

    bool m_dryRunVerified = false;
    bool m_dryRunDone = false;
    int32_t m_dryRunCountdown;

    IFecScheme* m_fecScheme = nullptr;
    BlockView m_view;
    // What m_view shows and was worked out from: it stays true while the ring is as it
    // was and none of the packets found has grown too old to be found again.
    struct ViewSource {
        CRepairQueue::BlockRef block;
        uint32_t ringChanges = 0;
        uint32_t number = 0;  // counts the views worked out
    };
    std::optional<ViewSource> m_viewSource;
    // The entry whose streams were all followed at that count of Follow calls.
    struct FollowedEntry {
        CRepairQueue::BlockRef block;
        uint32_t followCalls = 0;
    };
    std::optional<FollowedEntry> m_followedEntry;
    // The entry whose block was found unfinished when the block memory had counted this
    // many finished blocks: until it counts another, the block is still unfinished.
    struct UnfinishedEntry {
        CRepairQueue::BlockRef block;
        uint32_t finishes = 0;
    };
    std::optional<UnfinishedEntry> m_unfinishedEntry;
    // m_view is of the last recovered header while its source has this number.
    std::optional<uint32_t> m_lastRecoveredView;
    std::array<FecSymbol, MAX_ENCODING_SYMBOLS> m_inputs{};
    // The two halves of fragmented packets, each behind its own length prefix.
    AlignedBytes m_halves;
    std::vector<std::unique_ptr<DecodeArea>> m_areas;
};

#ifndef VURO_FEC_DEBUG
inline void CVuroRSRecoveryDecoder::DebugPrint(const char* /*format*/, ...) {}
#endif

}  // namespace DALKVURO
