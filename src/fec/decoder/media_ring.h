// The media packets kept for recovery: a ring of slots, each holding one packet as
// its source symbol (2-byte big-endian payload length, then the payload), found by
// SSRC and sequence number through an index.
//
// Invariants: a slot with length 0 is empty, whatever its SSRC and number; the index
// holds exactly the non-empty slots; no two non-empty slots hold the same packet;
// the write index is below the ring size.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fec/decoder/decoder_limits.h"
#include "frame/cache_line.h"

namespace DALKVURO {

class CMediaRing {
public:
    static constexpr int NOT_FOUND = -1;

    // ringSize slots are used: at most 128, and 0 counts as 1.
    explicit CMediaRing(uint32_t ringSize);

    uint32_t Size() const { return static_cast<uint32_t>(m_slots.size()); }

    // Stores a packet of at most 1502 bytes: it takes the slot at the write index,
    // pushing out the oldest. A packet stored already keeps its slot and takes the
    // newer bytes. When they differ, the sender has left its earlier run of numbers:
    // the stream's other packets are of that run, and leave the ring. Returns whether
    // that happened.
    bool Store(uint32_t ssrc, uint16_t seq, const uint8_t* payload, size_t size, uint32_t call);

    // The slot of a stored packet, or NOT_FOUND. A packet stored too many calls ago
    // has expired: its slot is emptied and it is not found.
    int Find(uint32_t ssrc, uint16_t seq, uint32_t call);
    // Find, looking first in this slot (any number): the packets of a stream that
    // arrive one after another stand in consecutive slots.
    int FindFrom(int slot, uint32_t ssrc, uint16_t seq, uint32_t call)
    {
        // No other slot holds the packet, so the index would give this one.
        const auto guess = static_cast<size_t>(slot);
        if (guess >= m_slots.size() || m_slots[guess].length == 0 || m_slots[guess].ssrc != ssrc ||
            m_slots[guess].seq != seq) {
            return Find(ssrc, seq, call);
        }
        if (HasExpired(m_slots[guess].storedAtCall, call)) {
            Empty(static_cast<uint32_t>(guess));
            return NOT_FOUND;
        }
        return slot;
    }

    // The packet as a source symbol: prefix and payload, Length(slot) bytes.
    const uint8_t* Symbol(int slot) const { return m_slots[static_cast<size_t>(slot)].buffer.get(); }
    uint16_t Length(int slot) const { return m_slots[static_cast<size_t>(slot)].length; }
    uint32_t Ssrc(int slot) const { return m_slots[static_cast<size_t>(slot)].ssrc; }
    uint16_t Seq(int slot) const { return m_slots[static_cast<size_t>(slot)].seq; }
    uint32_t WriteIndex() const { return m_writeIndex; }
    uint32_t StoredAtCall(int slot) const { return m_slots[static_cast<size_t>(slot)].storedAtCall; }
    // Counts every change of what the ring holds or where, so that a reader can tell
    // that what it found is still so.
    uint32_t Changes() const { return m_changes; }

    // Empties the marked slots that lie below the write index, then moves the packets
    // left below it down, in their order, so that they fill the ring from slot 0 and
    // the write index points just past them. Slots from the write index on stay.
    void DropBelowWriteIndex(const std::bitset<MAX_RING_SIZE>& marked);

    // Empties every slot.
    void Clear();

private:
    struct Slot {
        AlignedBytes buffer;  // allocated once, kept for the ring's life
        uint16_t length = 0;  // payload length + 2; 0 when empty
        uint32_t ssrc = 0;
        uint16_t seq = 0;
        uint32_t storedAtCall = 0;
    };

    // Open addressing over twice the largest ring, so that a probe ends quickly.
    static constexpr size_t INDEX_ENTRIES = 256;
    static constexpr uint8_t NO_SLOT = 0xFF;

    static size_t Home(uint32_t ssrc, uint16_t seq);
    size_t Probe(uint32_t ssrc, uint16_t seq) const;
    void Index(uint32_t slot);
    void Unindex(uint32_t slot);
    void Empty(uint32_t slot);
    // Store of a packet that this slot holds already.
    bool StoreAgain(uint32_t slot, const uint8_t* payload, size_t size, uint32_t call);
    // Empties every slot of the stream but this one.
    void DropStreamBut(uint32_t ssrc, uint32_t kept);
    void CloseGapsBelowWriteIndex();

    std::vector<Slot> m_slots;
    uint32_t m_stored = 0;  // the non-empty slots
    uint32_t m_writeIndex = 0;
    uint32_t m_changes = 0;
    std::array<uint8_t, INDEX_ENTRIES> m_index{};
};

}  // namespace DALKVURO
