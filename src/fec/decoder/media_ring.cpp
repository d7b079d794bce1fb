#include "fec/decoder/media_ring.h"

#include <algorithm>
#include <cstring>

#include "fec/decoder/decoder_limits.h"
#include "frame/byte_order.h"

namespace DALKVURO {

static_assert(MAX_RING_SIZE < 0xFF, "slot numbers and the empty mark share one byte");

CMediaRing::CMediaRing(uint32_t ringSize) : m_slots(std::clamp<uint32_t>(ringSize, 1, MAX_RING_SIZE))
{
    for (Slot& slot : m_slots) {
        slot.buffer = NewAlignedBytes(PACKET_BUFFER_BYTES);
        std::memset(slot.buffer.get(), 0, PACKET_BUFFER_BYTES);
    }
    m_index.fill(NO_SLOT);
}

size_t CMediaRing::Home(uint32_t ssrc, uint16_t seq)
{
    // Multiplying by 2^32 over the golden ratio and keeping the top bits spreads the
    // consecutive numbers of a stream evenly over the index, so that the probe runs
    // stay short; the SSRC moves each stream's pattern elsewhere.
    static_assert(INDEX_ENTRIES == 256, "the top 8 bits pick the entry");
    const uint32_t key = ssrc * 0x85EBCA77U + seq;
    return (key * 0x9E3779B1U) >> 24;
}

// The entry that holds the packet, or the empty entry where it would go.
size_t CMediaRing::Probe(uint32_t ssrc, uint16_t seq) const
{
    size_t entry = Home(ssrc, seq);
    while (m_index[entry] != NO_SLOT) {
        const Slot& slot = m_slots[m_index[entry]];
        if (slot.ssrc == ssrc && slot.seq == seq) {
            break;
        }
        entry = (entry + 1) % INDEX_ENTRIES;
    }
    return entry;
}

void CMediaRing::Index(uint32_t slot)
{
    m_index[Probe(m_slots[slot].ssrc, m_slots[slot].seq)] = static_cast<uint8_t>(slot);
}

void CMediaRing::Unindex(uint32_t slot)
{
    size_t hole = Probe(m_slots[slot].ssrc, m_slots[slot].seq);
    m_index[hole] = NO_SLOT;
    // Shift later members of the probe run back, so that no run is cut short.
    for (size_t entry = (hole + 1) % INDEX_ENTRIES; m_index[entry] != NO_SLOT; entry = (entry + 1) % INDEX_ENTRIES) {
        const Slot& moved = m_slots[m_index[entry]];
        const size_t home = Home(moved.ssrc, moved.seq);
        const bool homeWithinHoleToEntry = (entry - home) % INDEX_ENTRIES >= (entry - hole) % INDEX_ENTRIES;
        if (homeWithinHoleToEntry) {
            m_index[hole] = m_index[entry];
            m_index[entry] = NO_SLOT;
            hole = entry;
        }
    }
}

void CMediaRing::Empty(uint32_t slot)
{
    ++m_changes;
    --m_stored;
    Unindex(slot);
    // A slot of length 0 is empty whatever its SSRC and number: they stay as they were.
    m_slots[slot].length = 0;
}

bool CMediaRing::Store(uint32_t ssrc, uint16_t seq, const uint8_t* payload, size_t size, uint32_t call)
{
    size_t entry = Probe(ssrc, seq);
    if (m_index[entry] != NO_SLOT) {
        return StoreAgain(m_index[entry], payload, size, call);
    }
    ++m_changes;
    const uint32_t target = m_writeIndex;
    if (m_slots[target].length != 0) {
        Empty(target);
        // Emptying moves entries back: the packet's place may have moved too.
        entry = Probe(ssrc, seq);
    }
    m_writeIndex = (m_writeIndex + 1) % Size();
    Slot& slot = m_slots[target];
    StoreBE16(slot.buffer.get(), static_cast<uint16_t>(size));
    if (size != 0) {
        std::memcpy(slot.buffer.get() + SYMBOL_PREFIX_BYTES, payload, size);
    }
    slot.length = static_cast<uint16_t>(size + SYMBOL_PREFIX_BYTES);
    slot.storedAtCall = call;
    slot.ssrc = ssrc;
    slot.seq = seq;
    m_index[entry] = static_cast<uint8_t>(target);
    ++m_stored;
    return false;
}

bool CMediaRing::StoreAgain(uint32_t slot, const uint8_t* payload, size_t size, uint32_t call)
{
    ++m_changes;
    Slot& stored = m_slots[slot];
    // A copy that the network made has the same bytes; a packet stored too long ago
    // is of an earlier round of the numbers.
    const bool otherBytes = !HasExpired(stored.storedAtCall, call) &&
                            (stored.length != size + SYMBOL_PREFIX_BYTES ||
                             (size != 0 && std::memcmp(stored.buffer.get() + SYMBOL_PREFIX_BYTES, payload, size) != 0));
    StoreBE16(stored.buffer.get(), static_cast<uint16_t>(size));
    if (size != 0) {
        std::memcpy(stored.buffer.get() + SYMBOL_PREFIX_BYTES, payload, size);
    }
    stored.length = static_cast<uint16_t>(size + SYMBOL_PREFIX_BYTES);
    stored.storedAtCall = call;
    if (otherBytes) {
        DropStreamBut(stored.ssrc, slot);
    }
    return otherBytes;
}

void CMediaRing::DropStreamBut(uint32_t ssrc, uint32_t kept)
{
    for (uint32_t slot = 0; slot < Size(); ++slot) {
        if (slot != kept && m_slots[slot].length != 0 && m_slots[slot].ssrc == ssrc) {
            Empty(slot);
        }
    }
}

int CMediaRing::Find(uint32_t ssrc, uint16_t seq, uint32_t call)
{
    const uint8_t found = m_index[Probe(ssrc, seq)];
    if (found == NO_SLOT) {
        return NOT_FOUND;
    }
    if (HasExpired(m_slots[found].storedAtCall, call)) {
        Empty(found);
        return NOT_FOUND;
    }
    return found;
}

void CMediaRing::DropBelowWriteIndex(const std::bitset<MAX_RING_SIZE>& marked)
{
    uint32_t dropping = 0;
    for (uint32_t slot = 0; slot < m_writeIndex; ++slot) {
        dropping += marked[slot] && m_slots[slot].length != 0 ? 1U : 0U;
    }
    if (dropping == 0) {
        return;
    }
    if (dropping == m_stored) {
        // Every packet goes (a block's, mostly, once it is rebuilt): the index empties
        // at once rather than entry by entry, and no packet is left to move down.
        for (uint32_t slot = 0; slot < m_writeIndex; ++slot) {
            m_slots[slot].length = 0;
        }
        m_index.fill(NO_SLOT);
        m_changes += dropping;
        m_stored = 0;
        m_writeIndex = 0;
        return;
    }
    for (uint32_t slot = 0; slot < m_writeIndex; ++slot) {
        if (marked[slot] && m_slots[slot].length != 0) {
            Empty(slot);
        }
    }
    CloseGapsBelowWriteIndex();
}

void CMediaRing::CloseGapsBelowWriteIndex()
{
    uint32_t filled = 0;
    for (uint32_t slot = 0; slot < m_writeIndex; ++slot) {
        if (m_slots[slot].length == 0) {
            continue;
        }
        if (slot != filled) {
            ++m_changes;
            // Whole slots change places, buffers included: no payload is copied.
            Unindex(slot);
            std::swap(m_slots[slot], m_slots[filled]);
            Index(filled);
        }
        ++filled;
    }
    m_writeIndex = filled;
}

void CMediaRing::Clear()
{
    ++m_changes;
    for (Slot& slot : m_slots) {
        slot.length = 0;
    }
    m_index.fill(NO_SLOT);
    m_stored = 0;
    m_writeIndex = 0;
}

}  // namespace DALKVURO
