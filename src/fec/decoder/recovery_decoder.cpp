#include "fec/decoder/recovery_decoder.h"

#include <algorithm>
#include <cstring>

#include "fec/decoder/listed_packets.h"
#include "frame/byte_order.h"
#include "frame/log.h"

namespace DALKVURO {

namespace {

// A half of a packet of at most 1502 bytes, behind its prefix, fits this stride.
constexpr size_t HALF_STRIDE_BYTES = 768;

// Counts host callbacks, and their nesting, for as long as one runs.
class CCallbackScope {
public:
    CCallbackScope(uint32_t& depth, uint32_t& made) : m_depth(depth)
    {
        ++m_depth;
        ++made;
    }
    ~CCallbackScope() { --m_depth; }
    CCallbackScope(const CCallbackScope&) = delete;
    CCallbackScope& operator=(const CCallbackScope&) = delete;

private:
    uint32_t& m_depth;
};

}  // namespace

CVuroRSRecoveryDecoder::CVuroRSRecoveryDecoder(void* ctx, RecoveredPacketCB recovered, uint32_t ringSize,
                                               uint8_t highestVersion)
    : m_version(highestVersion),
      m_ctx(ctx),
      m_recoveredCb(recovered),
      m_ring(ringSize),
      m_lastRecoveredHeader(0),
      m_dryRunCountdown(DRY_RUN_INTERVAL_BLOCKS),
      m_halves(NewAlignedBytes(MAX_SOURCE_SYMBOLS * HALF_STRIDE_BYTES))
{
    AreaOfThisDepth();
    CreateFecScheme(FEC_SCHEME_TYPE_RS, &m_fecScheme);
}

CVuroRSRecoveryDecoder::~CVuroRSRecoveryDecoder()
{
    DestroyFecScheme(&m_fecScheme);
}

void CVuroRSRecoveryDecoder::registerProtectionStatusCBs(BlockUnrecoverableCB unrecoverable,
                                                         NewProtectedBlockCB newBlock)
{
    m_unrecoverableCb = unrecoverable;
    m_newBlockCb = newBlock;
}

CVuroRSRecoveryDecoder::DecodeArea& CVuroRSRecoveryDecoder::AreaOfThisDepth()
{
    while (m_areas.size() <= m_callbackDepth) {
        auto area = std::make_unique<DecodeArea>();
        area->bytes = NewAlignedBytes(MAX_SOURCE_SYMBOLS * PACKET_BUFFER_STRIDE);
        m_areas.push_back(std::move(area));
    }
    return *m_areas[m_callbackDepth];
}

void CVuroRSRecoveryDecoder::CallRecovered(const uint8_t* packet, size_t length)
{
    if (m_recoveredCb != nullptr) {
        const CCallbackScope scope(m_callbackDepth, m_callbacksMade);
        m_recoveredCb(m_ctx, packet, length);
    }
}

void CVuroRSRecoveryDecoder::CallUnrecoverable(uint32_t lost)
{
    if (m_unrecoverableCb != nullptr) {
        const CCallbackScope scope(m_callbackDepth, m_callbacksMade);
        m_unrecoverableCb(m_ctx, lost);
    }
}

void CVuroRSRecoveryDecoder::CallNewBlock(uint8_t sourceSymbols)
{
    if (m_newBlockCb != nullptr) {
        const CCallbackScope scope(m_callbackDepth, m_callbacksMade);
        m_newBlockCb(m_ctx, sourceSymbols);
    }
}

int CVuroRSRecoveryDecoder::receiveInd(uint32_t ssrc, uint16_t seq, const uint8_t* data, size_t size, bool isFec)
{
    if (data == nullptr && size != 0) {
        return 0;
    }
    ++m_call;
    m_queue.Expire(m_call);
    return isFec ? ReceiveRepair(seq, data, size) : ReceiveMedia(ssrc, seq, data, size);
}

int CVuroRSRecoveryDecoder::ReceiveMedia(uint32_t ssrc, uint16_t seq, const uint8_t* data, size_t size)
{
    if (size <= MAX_MEDIA_PAYLOAD_BYTES) {
        if (m_ring.Store(ssrc, seq, data, size, m_call)) {
            // The sender has left its earlier run: none of its numbers is held any more,
            // so that no packet of that run passes for one of the new.
            m_stats.ForgetNumbers(ssrc);
        }
        m_stats.OnMediaPacket(ssrc, seq, m_call);
        DebugStoredMedia(ssrc, seq);
    }
    CRepairQueue::BlockRef block;
    return m_queue.FirstListing(ssrc, seq, &block) ? recover(block) : 0;
}

int CVuroRSRecoveryDecoder::ReceiveRepair(uint16_t seq, const uint8_t* data, size_t size)
{
    // A block's repair packets mostly come one after another, their headers alike but
    // for the symbol index: the block's entry serves for them as it stands.
    if (const auto repeated = m_queue.EntryRepeatedBy(data, size)) {
        return ReceiveRepeatedRepair(seq, *repeated, data);
    }
    CRsFecHeader& header = m_queue.Incoming();
    // A read that fails early leaves the header as it was; one that succeeds sets every
    // field its version uses. So only the version needs resetting.
    header.SetVersion(0);
    const size_t headerLength = header.Read(data, size);
    if (header.GetVersion() > m_version) {
        VURO_LOG(WARNING,
                 "CVuroRSRecoveryDecoder::receiveInd The received header version is not support, "
                 "rsrp.GetVersion()="
                     << unsigned{header.GetVersion()} << ", m_version=" << unsigned{m_version});
        return 0;
    }
    if (headerLength == 0) {
        VURO_LOG(WARNING, "CVuroRSRecoveryDecoder::receiveInd hdrLen is 0");
        return 0;
    }
    if (headerLength >= size || size - headerLength > PACKET_BUFFER_BYTES) {
        return 0;
    }
    // A symbol index outside the block's repair symbols cannot be combined with them,
    // and no block has more source symbols than the code takes.
    const uint8_t index = header.GetEncSymIdx();
    const uint8_t sourceSymbols = header.GetSrcSymCount();
    if (index < sourceSymbols || index >= header.GetEncSymCount() || sourceSymbols > MAX_SOURCE_SYMBOLS) {
        return 0;
    }

    const BlockId id = BlockIdOf(header);
    const bool finished = m_blocks.IsFinished(id, m_call);
    if (sourceSymbols != 0 && finished) {
        // The block is done; its symbol would only be flushed again at once.
        m_stats.OnRepairPacket(seq);
        FollowStreamsOf(header);
        RevisitFinishedBlock(id.number);
        return 0;
    }
    // The waiting block was seen, though its queued packets may have been flushed.
    const bool isNewBlock = !finished && !m_blocks.IsWaiting(id) && !m_queue.HoldsBlock(id);
    if (isNewBlock && IsFinished(header)) {
        // A late repair packet of a block finished before the five remembered: it only
        // counts, whatever its block number has come to mean since.
        m_stats.OnRepairPacket(seq);
        FollowStreamsOf(header);
        return 0;
    }
    bool duplicate = false;
    const CRepairQueue::BlockRef block =
        m_queue.Add(data, headerLength, static_cast<uint16_t>(size - headerLength), id, m_call, duplicate);
    m_stats.OnRepairPacket(seq);
    FollowStreamsOfEntry(block);

    if (isNewBlock) {
        const uint32_t callbacksBefore = m_callbacksMade;
        CallNewBlock(sourceSymbols);
        if (m_callbacksMade != callbacksBefore) {
            // The host may have handed in the packets that finish the block.
            return m_queue.IsValid(block) ? recover(block) : 0;
        }
    }
    // The block was found unfinished above, and nothing since has finished a block.
    m_unfinishedEntry = UnfinishedEntry{block, m_blocks.Finishes()};
    return RecoverUnfinished(block);
}

int CVuroRSRecoveryDecoder::ReceiveRepeatedRepair(uint16_t seq, CRepairQueue::BlockRef block, const uint8_t* data)
{
    // What ReceiveRepair does with the header that a parse would give: it parses the
    // same bytes without a fault, and its symbol fits, as the entry's did. Only the
    // symbol index is the packet's own.
    const CRsFecHeader& header = m_queue.Header(block);
    const uint8_t index = CRsFecHeader::GetEncSymIdxFromHeader(data);
    if (index < header.GetSrcSymCount() || index >= header.GetEncSymCount()) {
        return 0;
    }
    const BlockId id = m_queue.Id(block);
    // A block's repair packets mostly come one after another, and none but the last
    // finishes it: the block memory is asked again only when it has finished a block.
    const bool knownUnfinished =
        m_unfinishedEntry && m_unfinishedEntry->block == block && m_unfinishedEntry->finishes == m_blocks.Finishes();
    if (!knownUnfinished && header.GetSrcSymCount() != 0 && m_blocks.IsFinished(id, m_call)) {
        m_stats.OnRepairPacket(seq);
        FollowStreamsOf(header);
        RevisitFinishedBlock(id.number);
        return 0;
    }
    m_unfinishedEntry = UnfinishedEntry{block, m_blocks.Finishes()};
    // Not a new block: its entry is queued. Nothing from here on finishes a block.
    bool duplicate = false;
    m_queue.AddRepeated(block, data, m_call, duplicate);
    m_stats.OnRepairPacket(seq);
    FollowStreamsOfEntry(block);
    return RecoverUnfinished(block);
}

void CVuroRSRecoveryDecoder::FollowStreamsOf(const CRsFecHeader& header)
{
    for (uint32_t i = 0; i < header.GetRefCount(); ++i) {
        const uint32_t ssrc = header.GetStreamNoSSRC(static_cast<uint8_t>(i));
        if (m_stats.Follows(ssrc)) {
            continue;
        }
        m_stats.Follow(ssrc, m_call);
    }
}

void CVuroRSRecoveryDecoder::FollowStreamsOfAnotherEntry(CRepairQueue::BlockRef block)
{
    const uint32_t before = m_stats.FollowCalls();
    FollowStreamsOf(m_queue.Header(block));
    if (m_stats.FollowCalls() == before) {
        m_followedEntry = FollowedEntry{block, before};
    }
}

void CVuroRSRecoveryDecoder::ViewBlock(const CRsFecHeader& header, BlockView& view)
{
    const uint32_t k = header.GetSrcSymCount();
    view.presentSymbols = 0;
    view.oldestStoredAtCall = m_call;
    view.foundSlots.reset();
    view.everyPacketLookedUp = true;
    view.memberCount = 0;
    view.absentCount = 0;
    std::fill(view.kinds.begin(), view.kinds.begin() + k, SymbolKind::UNLISTED);
    int expected = 0;  // where the packet after the last one found would stand
    ForEachListedPacket(header, [&](uint32_t ssrc, uint16_t seq, uint32_t position, bool fragmented) {
        const uint32_t width = fragmented ? 2U : 1U;
        if (position + width > k) {
            view.everyPacketLookedUp = false;
            return;
        }
        view.kinds[position] = fragmented ? SymbolKind::FIRST_HALF : SymbolKind::WHOLE_PACKET;
        if (fragmented) {
            view.kinds[position + 1] = SymbolKind::SECOND_HALF;
        }
        const int slot = m_ring.FindFrom(expected, ssrc, seq, m_call);
        if (slot == CMediaRing::NOT_FOUND || view.foundSlots[static_cast<size_t>(slot)]) {
            if (position + width <= MAX_SOURCE_SYMBOLS) {
                view.absent[view.absentCount++] = {ssrc, seq, static_cast<uint8_t>(position)};
            }
            return;
        }
        expected = slot + 1;
        view.foundSlots[static_cast<size_t>(slot)] = true;
        view.presentSymbols += width;
        const uint32_t storedAt = m_ring.StoredAtCall(slot);
        if (m_call - storedAt > m_call - view.oldestStoredAtCall) {
            view.oldestStoredAtCall = storedAt;
        }
        if (position + width <= MAX_SOURCE_SYMBOLS) {
            view.members[view.memberCount++] = {static_cast<uint8_t>(slot), static_cast<uint8_t>(position), fragmented};
        }
    });
}

void CVuroRSRecoveryDecoder::ViewQueuedBlock(CRepairQueue::BlockRef block)
{
    // A block's repair packets mostly come one after another, with no media packet
    // between them: each would find the same packets again.
    if (ViewIsCurrent() && m_viewSource->block == block) {
        return;
    }
    ViewBlock(m_queue.Header(block), m_view);
    m_viewSource = ViewSource{block, m_ring.Changes(), m_viewSource ? m_viewSource->number + 1 : 0};
}

int CVuroRSRecoveryDecoder::recover(CRepairQueue::BlockRef block)
{
    const BlockId& id = m_queue.Id(block);
    if (m_queue.Header(block).GetSrcSymCount() != 0 && m_blocks.IsFinished(id, m_call)) {
        RevisitFinishedBlock(id.number);
        return 0;
    }
    return RecoverUnfinished(block);
}

int CVuroRSRecoveryDecoder::ViewAndRecover(CRepairQueue::BlockRef block)
{
    const CRsFecHeader& header = m_queue.Header(block);
    const uint32_t k = header.GetSrcSymCount();
    if (k == 0) {
        return 0;
    }
    const BlockId id = m_queue.Id(block);
    ViewQueuedBlock(block);
    if (m_view.presentSymbols < k) {
        // Mostly the block still waits for more of its symbols. The waiting block was
        // found complete: a packet of it that has left the ring since is not lost, and is
        // not handed back again.
        const bool enough = m_view.presentSymbols + m_queue.SymbolCount(block) >= k;
        return enough && !m_blocks.IsWaiting(id) ? RecoverMissing(block) : 0;
    }
    MarkFinished(header);
    PassCompleteBlock(block);
    return 0;
}

uint32_t CVuroRSRecoveryDecoder::FindMissing(MissingPackets& missing) const
{
    missing.held.reset();
    uint32_t notHeld = 0;
    for (uint32_t i = 0; i < m_view.absentCount; ++i) {
        const Absent& absent = m_view.absent[i];
        missing.packets[absent.position] = {absent.ssrc, absent.seq};
        if (m_stats.Holds(absent.ssrc, absent.seq)) {
            missing.held[absent.position] = true;
        } else {
            ++notHeld;
        }
    }
    return notHeld;
}

int CVuroRSRecoveryDecoder::RecoverMissing(CRepairQueue::BlockRef block)
{
    const CRsFecHeader* header = &m_queue.Header(block);
    const uint32_t k = header->GetSrcSymCount();
    const BlockId id = m_queue.Id(block);
    const uint16_t blockNumber = id.number;
    const uint32_t callbacksBefore = m_callbacksMade;
    reportOldUnrecoveredBlock(blockNumber);
    if (m_callbacksMade != callbacksBefore) {
        // The host's callback may have changed what is stored: look again.
        if (!m_queue.IsValid(block)) {
            return 0;
        }
        header = &m_queue.Header(block);
        ViewQueuedBlock(block);
        if (m_view.presentSymbols >= k || m_view.presentSymbols + m_queue.SymbolCount(block) < k) {
            return 0;
        }
    }

    // A packet pushed out of the ring is rebuilt with the lost ones, but the host holds
    // it already, as it holds those it was handed: none of them is handed back again.
    MissingPackets missing;
    if (FindMissing(missing) == 0 && missing.held.any()) {
        FinishBlock(id);
        MarkFinished(*header);
        FlushWith(blockNumber);
        return 0;
    }

    DecodeArea& area = AreaOfThisDepth();
    const int result = doRsRecovery(area, block);
    if (result != FEC_OK) {
        DebugPrint("CVuroRSRecoveryDecoder::recoverfecScheme->Decode failed [%d]\n", result);
        FlushWith(blockNumber);
        return 0;
    }
    const uint32_t rebuilt = k - m_presentSourceSymbols;
    // In symbol order; the decode writes them so already, and this sort takes no memory.
    for (uint32_t i = 1; i < rebuilt; ++i) {
        for (uint32_t j = i; j > 0 && area.out[j - 1].index > area.out[j].index; --j) {
            std::swap(area.out[j - 1], area.out[j]);
        }
    }
    m_lastRecoveredHeader.CopyListedPackets(*header);
    m_lastRecoveredView = m_viewSource->number;
    m_lastRecoveredAtCall = m_call;
    m_haveLastRecovered = true;
    if (!PlanDeliveries(area, rebuilt, m_queue.SymbolLength(block))) {
        FlushWith(blockNumber);
        return 0;
    }

    uint32_t handedBack = rebuilt;
    if (missing.held.any()) {
        uint32_t deliveries = 0;
        for (uint32_t i = 0; i < area.deliveryCount; ++i) {
            const DecodeArea::Delivery& delivery = area.deliveries[i];
            if (missing.held[delivery.position]) {
                handedBack -= delivery.symbols;
                continue;
            }
            area.deliveries[deliveries++] = delivery;
        }
        area.deliveryCount = deliveries;
    }

    // Everything the decoder keeps about the block is settled before the host is called,
    // so that a callback that hands a packet back finds the block done.
    m_lastBlockRecoveryCount = static_cast<uint8_t>(handedBack);
    const uint32_t rebuildNumber = ++m_blocksRebuilt;
    m_stats.OnRebuiltBlock(handedBack, area.deliveryCount);
    FinishBlock(id);
    MarkFinished(*header);
    // A packet that the host hands in from a callback, as it may, is not handed back.
    const uint32_t callBefore = m_call;
    uint32_t passedIn = 0;
    for (uint32_t i = 0; i < area.deliveryCount; ++i) {
        const DecodeArea::Delivery& delivery = area.deliveries[i];
        const auto& [ssrc, seq] = missing.packets[delivery.position];
        if (m_call != callBefore && m_stats.Holds(ssrc, seq)) {
            passedIn += delivery.symbols;
            continue;
        }
        m_stats.OnHandedBack(ssrc, seq);
        CallRecovered(delivery.packet, delivery.length);
    }
    if (passedIn != 0 && m_blocksRebuilt == rebuildNumber) {
        m_lastBlockRecoveryCount = static_cast<uint8_t>(handedBack - passedIn);
    }
    FlushWith(blockNumber);
    return 1;
}

bool CVuroRSRecoveryDecoder::PlanDeliveries(DecodeArea& area, uint32_t rebuilt, uint16_t symbolLength) const
{
    // A rebuilt packet is trusted only when its length fits the symbol and, for a packet
    // sent in two halves, the halves are those of one packet of at most 1502 bytes;
    // otherwise the decode combined symbols that do not belong together, and none of
    // its packets is delivered.
    const auto fits = [symbolLength](uint32_t length) { return length + SYMBOL_PREFIX_BYTES <= symbolLength; };
    area.deliveryCount = 0;
    for (uint32_t i = 0; i < rebuilt; ++i) {
        uint8_t* symbol = area.out[i].data;
        const uint16_t index = area.out[i].index;
        const uint32_t length = LoadBE16(symbol);
        switch (m_view.kinds[index]) {
            case SymbolKind::WHOLE_PACKET:
                if (!fits(length)) {
                    return false;
                }
                if (length != 0) {
                    area.deliveries[area.deliveryCount++] = {symbol + SYMBOL_PREFIX_BYTES,
                                                             static_cast<uint16_t>(length), index, 1};
                }
                break;
            case SymbolKind::FIRST_HALF: {
                if (i + 1 >= rebuilt || area.out[i + 1].index != index + 1) {
                    return false;
                }
                const uint8_t* second = area.out[i + 1].data;
                const uint32_t secondLength = LoadBE16(second);
                const bool halves = length == secondLength || length == secondLength + 1;
                if (!fits(length) || !fits(secondLength) || !halves ||
                    length + secondLength > MAX_MEDIA_PAYLOAD_BYTES) {
                    return false;
                }
                // The second half joins the first in its own buffer.
                std::memmove(symbol + SYMBOL_PREFIX_BYTES + length, second + SYMBOL_PREFIX_BYTES, secondLength);
                if (length + secondLength != 0) {
                    area.deliveries[area.deliveryCount++] = {symbol + SYMBOL_PREFIX_BYTES,
                                                             static_cast<uint16_t>(length + secondLength), index, 2};
                }
                ++i;
                break;
            }
            case SymbolKind::SECOND_HALF:
            case SymbolKind::UNLISTED:
                break;
        }
    }
    return true;
}

uint32_t CVuroRSRecoveryDecoder::GatherInputs(CRepairQueue::BlockRef block, int leftOut, uint32_t& inputs)
{
    uint32_t count = 0;
    for (uint32_t i = 0; i < m_view.memberCount; ++i) {
        const Member& member = m_view.members[i];
        if (member.slot == leftOut) {
            continue;
        }
        // The decode only reads its inputs; the ring's buffers serve as they are.
        uint8_t* symbol = const_cast<uint8_t*>(m_ring.Symbol(member.slot));
        const uint16_t length = m_ring.Length(member.slot);
        if (!member.fragmented) {
            m_inputs[count++] = {symbol, length, member.position};
            continue;
        }
        // A packet sent in two halves: each half is a symbol with its own length prefix.
        const uint16_t payload = static_cast<uint16_t>(length - SYMBOL_PREFIX_BYTES);
        const auto second = static_cast<uint16_t>(payload / 2);
        const auto first = static_cast<uint16_t>(payload - second);
        uint8_t* firstHalf = m_halves.get() + size_t{member.position} * HALF_STRIDE_BYTES;
        uint8_t* secondHalf = firstHalf + HALF_STRIDE_BYTES;
        StoreBE16(firstHalf, first);
        std::memcpy(firstHalf + SYMBOL_PREFIX_BYTES, symbol + SYMBOL_PREFIX_BYTES, first);
        StoreBE16(secondHalf, second);
        std::memcpy(secondHalf + SYMBOL_PREFIX_BYTES, symbol + SYMBOL_PREFIX_BYTES + first, second);
        m_inputs[count++] = {firstHalf, static_cast<uint16_t>(first + SYMBOL_PREFIX_BYTES), member.position};
        m_inputs[count++] = {secondHalf, static_cast<uint16_t>(second + SYMBOL_PREFIX_BYTES),
                             static_cast<uint16_t>(member.position + 1)};
    }
    const uint32_t sources = count;
    m_queue.ForEachSymbol(block, [this, &count](const uint8_t* symbol, uint16_t length, uint8_t index) {
        if (count < m_inputs.size()) {
            m_inputs[count++] = {const_cast<uint8_t*>(symbol), length, index};
        }
    });
    // The decode reads the first k inputs, never more than were gathered: the entries
    // beyond keep what an earlier decode left there.
    inputs = count;
    return sources;
}

int CVuroRSRecoveryDecoder::doRsRecovery(DecodeArea& area, CRepairQueue::BlockRef block)
{
    const CRsFecHeader& header = m_queue.Header(block);
    if (m_fecScheme == nullptr) {
        return FEC_ERR_UNDETERMINED_BLOCK;
    }
    const uint32_t k = header.GetSrcSymCount();
    const uint32_t n = header.GetEncSymCount();
    if (k > MAX_SOURCE_SYMBOLS) {
        return FEC_ERR_TOO_MANY_SOURCE;
    }
    if (n > MAX_ENCODING_SYMBOLS) {
        return FEC_ERR_TOO_MANY_REPAIR;
    }
    const uint16_t blockNumber = header.GetSourceBlockNumber();
    const uint8_t version = header.GetVersion();
    if (const auto other = m_queue.OtherVersionOf(blockNumber, version)) {
        VURO_LOG(WARNING,
                 "CVuroRSRecoveryEncoder::doRsRecovery Fec header versions are inconsistent within the same "
                 "source block, rsrp.GetVersion()="
                     << unsigned{version} << ", fecPkt.header.GetVersion()=" << unsigned{*other});
        FinishBlock(m_queue.Id(block));
        return FEC_ERR_UNDETERMINED_BLOCK;
    }

    uint32_t inputs = 0;
    m_presentSourceSymbols = GatherInputs(block, -1, inputs);
    if (inputs < k) {
        // Never a decode from fewer real symbols than the block has.
        return FEC_ERR_UNDETERMINED_BLOCK;
    }
    for (uint32_t i = 0; i < k - m_presentSourceSymbols; ++i) {
        area.out[i] = {area.bytes.get() + size_t{i} * PACKET_BUFFER_STRIDE, static_cast<uint16_t>(PACKET_BUFFER_BYTES),
                       static_cast<uint16_t>(i)};
    }
    DebugInputs(m_presentSourceSymbols, inputs);
    const FecParams params{static_cast<uint8_t>(k), static_cast<uint8_t>(n)};
    return m_fecScheme->Decode(&params, m_inputs.data(), area.out.data());
}

void CVuroRSRecoveryDecoder::FlushWith(uint16_t blockNumber)
{
    if (m_haveLastRecovered && !HasExpired(m_lastRecoveredAtCall, m_call)) {
        // Right after a recovery the view of its block still tells where its packets are.
        const bool viewed =
            ViewIsCurrent() && m_lastRecoveredView == m_viewSource->number && m_view.everyPacketLookedUp;
        std::bitset<MAX_RING_SIZE> listed;
        if (viewed) {
            listed = m_view.foundSlots;
        } else {
            ForEachListedPacket(m_lastRecoveredHeader, [this, &listed](uint32_t ssrc, uint16_t seq, uint32_t, bool) {
                const int slot = m_ring.Find(ssrc, seq, m_call);
                if (slot != CMediaRing::NOT_FOUND) {
                    listed[static_cast<size_t>(slot)] = true;
                }
            });
        }
        m_ring.DropBelowWriteIndex(listed);
    }
    m_queue.DropUpTo(blockNumber);
    m_queue.Trim(REPAIR_QUEUE_LIMIT);
}

void CVuroRSRecoveryDecoder::flushSrcPacketsWithRsFecHeader(const CRsFecHeader* header)
{
    if (header != nullptr) {
        FlushWith(header->GetSourceBlockNumber());
    }
}

void CVuroRSRecoveryDecoder::flushSrcPacketsWithoutRsFecHeader()
{
    m_ring.Clear();
    m_queue.Clear();
    // The host flushes when a sender restarted: what its earlier run left is forgotten.
    m_stats.ForgetAllNumbers();
}

void CVuroRSRecoveryDecoder::getMetricsAndResetInterval(RSRecoveryMetrics* metrics)
{
    m_stats.TakeMetricsAndResetInterval(*metrics);
}

}  // namespace DALKVURO
