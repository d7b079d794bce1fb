// How a block ends: found complete (and perhaps waiting for the codec's self-check),
// rebuilt, or given up once the block above it is done and it can no longer be rebuilt.
// Every block that ends is known by its number and its first packet, and its runs'
// first packets are marked done, so that its late repair packets find it so.
#include <algorithm>

#include "fec/decoder/listed_packets.h"
#include "fec/decoder/recovery_decoder.h"

namespace DALKVURO {

bool CVuroRSRecoveryDecoder::RunsAreDone(const CRsFecHeader& header) const
{
    // A header without streams lists nothing that could be done. A new block's first
    // packet is not done yet: mostly one lookup tells.
    for (uint32_t i = 0; i < header.GetRefCount(); ++i) {
        const auto entry = static_cast<uint8_t>(i);
        if (!m_stats.IsDone(header.GetStreamNoSSRC(entry), header.GetStrSeqStart(entry))) {
            return false;
        }
    }
    return header.GetRefCount() != 0;
}

bool CVuroRSRecoveryDecoder::IsFinished(const CRsFecHeader& header) const
{
    if (!RunsAreDone(header)) {
        return false;
    }
    bool held = true;
    ForEachListedPacket(header, [this, &held](uint32_t ssrc, uint16_t seq, uint32_t, bool) {
        held = held && m_stats.Holds(ssrc, seq);
    });
    return held;
}

void CVuroRSRecoveryDecoder::MarkFinished(const CRsFecHeader& header)
{
    // The first packet of each run stands for the run: a packet belongs to one block.
    for (uint32_t i = 0; i < header.GetRefCount(); ++i) {
        const auto entry = static_cast<uint8_t>(i);
        m_stats.MarkDone(header.GetStreamNoSSRC(entry), header.GetStrSeqStart(entry));
    }
}

void CVuroRSRecoveryDecoder::PassCompleteBlock(CRepairQueue::BlockRef block)
{
    const CRsFecHeader& header = m_queue.Header(block);
    const uint32_t k = header.GetSrcSymCount();
    // Read before any callback, which may change the queue that holds the header.
    const BlockId id = m_queue.Id(block);
    if (m_dryRunDone) {
        if (--m_dryRunCountdown <= 0) {
            m_dryRunDone = false;
            m_dryRunVerified = false;
        }
    } else {
        const int slot = m_ring.Find(id.firstSsrc, id.firstSeq, m_call);
        const uint32_t spared = header.GetFragmentationSSRCSeq(id.firstSsrc, id.firstSeq) ? 2U : 1U;
        if (m_view.presentSymbols + m_queue.SymbolCount(block) >= k + spared) {
            dryRun(block, slot);
            m_dryRunDone = true;
            m_dryRunCountdown = DRY_RUN_INTERVAL_BLOCKS;
        } else {
            EndWaitOfWaitingBlock(id);
            m_blocks.Wait(id);
        }
    }
    if (m_blocks.IsWaiting(id)) {
        // It waits, but it is complete: whether the block below it is lost does not
        // depend on which of its packets is listed first.
        reportOldUnrecoveredBlock(id.number);
        return;
    }
    FinishBlock(id);
    reportOldUnrecoveredBlock(id.number);
    FlushWith(id.number);
}

void CVuroRSRecoveryDecoder::FinishBlock(const BlockId& block)
{
    m_blocks.Finish(block, m_call);
    // A block waits only until another one is done.
    EndWaitOfWaitingBlock(block);
}

void CVuroRSRecoveryDecoder::EndWaitOfWaitingBlock(const BlockId& block)
{
    // The waiting block was found complete: it is done, so that its later packets find
    // it so and the next block does not give it up once its packets left the ring. The
    // block below it may have had its repair packets queued only since its last pass.
    if (const auto ended = m_blocks.EndWaitUnless(block, m_call)) {
        reportOldUnrecoveredBlock(ended->number);
    }
}

void CVuroRSRecoveryDecoder::reportOldUnrecoveredBlock(uint16_t blockNumber)
{
    // Block numbers start at 0 and the block before block 0 is never reported.
    if (blockNumber == 0) {
        return;
    }
    const auto previous = m_queue.LatestOf(static_cast<uint16_t>(blockNumber - 1));
    if (!previous) {
        return;
    }
    const CRsFecHeader& header = m_queue.Header(*previous);
    // A block that ended is not judged again: one found complete is not lost, though
    // it waits for the check of the codec, and one given up was reported once.
    const BlockId id = m_queue.Id(*previous);
    if (m_blocks.IsFinished(id, m_call) || m_blocks.IsWaiting(id) || m_blocks.WasGivenUp(id, m_call) ||
        RunsAreDone(header)) {
        return;
    }
    const uint32_t needed = header.GetSrcSymCount();
    // A view of its own: m_view stays that of the block being handled.
    BlockView view;
    ViewBlock(header, view);
    const uint32_t found = view.presentSymbols;
    const uint32_t fecFound = m_queue.SymbolCount(*previous);
    if (needed <= found + fecFound) {
        return;
    }
    const uint32_t lost = needed - found;
    // Settled before the host is called: the callback may hand packets in.
    m_blocks.GiveUp(id, m_call);
    MarkFinished(header);
    m_stats.OnBlockGivenUp(lost, LostPackets(view, needed));
    DebugPrint(
        "There seems to be old unrecovered blocks: packets needed: %ldu, packets found: %ldu, fecPackets found: %ldu\n",
        static_cast<long>(needed), static_cast<long>(found), static_cast<long>(fecFound));
    dumpSrcPackets();
    CallUnrecoverable(lost);
}

uint32_t CVuroRSRecoveryDecoder::LostPackets(const BlockView& view, uint32_t sourceSymbols)
{
    // Counted here, for the few blocks given up, rather than at every view.
    const auto listed = static_cast<uint32_t>(std::count_if(
        view.kinds.begin(), view.kinds.begin() + sourceSymbols,
        [](SymbolKind kind) { return kind == SymbolKind::WHOLE_PACKET || kind == SymbolKind::FIRST_HALF; }));
    const auto found = static_cast<uint32_t>(view.foundSlots.count());
    return listed > found ? listed - found : 0;
}

void CVuroRSRecoveryDecoder::RevisitFinishedBlock(uint16_t blockNumber)
{
    reportOldUnrecoveredBlock(blockNumber);
    FlushWith(blockNumber);
    DebugPrint("Block source already recovered: SourceBlockNumber = %x \n", unsigned{blockNumber});
}

}  // namespace DALKVURO
