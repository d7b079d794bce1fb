// The receiver's feedback generator: measures the path from the packets that
// arrive and says when to tell the sender.
//
// The host reports every received RTP packet with OnDataReceived. The generator
// keeps, per source, the loss of the last second and the queuing delay (the
// excess of each packet's one-way delay over the smallest one of the last few
// minutes), and for all sources together the receive rate of the last second.
// OnDataReceived answers 1 when feedback is due: on the first packet, 250 ms or
// more after the last answer 1, or earlier when the queuing delay has clearly
// risen. The host then calls GetNetworkMetricFeedback with the same tick, before
// the next packet, and carries the three values to the sender (for instance in
// the RA feedback packet of vuro/ra_packet.h).
// Queuing delay 0, ticks 0 and 2^31: docs/host-guide.md#values-that-stand-for-none.
//
// A generator tracks a fixed number of sources at once (8 by default). A source
// silent for 5 seconds loses its place to the next new source within the next
// 5 seconds; a packet from a new source while every place is taken is ignored.
//
// Call order: CreateFeedbackGenerator (or InitFeedbackGenerator in memory of
// your own); optionally SetTag; OnDataReceived for every packet, and
// GetNetworkMetricFeedback after each answer 1; DestroyFeedbackGenerator (or
// DeinitFeedbackGenerator).
//
// Threads: a generator is used by one thread at a time. Nothing here locks.
#ifndef VURO_TREL_FEEDBACK_GENERATOR_HPP
#define VURO_TREL_FEEDBACK_GENERATOR_HPP

#include <stdint.h>
#include <cstddef>
#include <string>

#include "vuro/export.h"
#include "vuro/trel/types.hpp"

namespace DALKVURO {
namespace trel {

// The feedback values: three 32-bit words.
struct NetworkMetricFeedback {
    uint32_t receiveRate;  // bytes per second received over the last second, all sources together
    uint32_t qdelay;       // the largest queuing delay among the sources, 0.1 ms
    float lossRatio;       // loss ratio over the last second, all sources together, 0 to 1
};

static_assert(sizeof(NetworkMetricFeedback) == 12, "NetworkMetricFeedback is three 32-bit words");
static_assert(offsetof(NetworkMetricFeedback, receiveRate) == 0, "word 0");
static_assert(offsetof(NetworkMetricFeedback, qdelay) == 4, "word 1");
static_assert(offsetof(NetworkMetricFeedback, lossRatio) == 8, "word 2");

// The order of the operations is part of the interface.
class IQoSFeedbackGenerator {
public:
    // One received RTP packet. nowTick: the host's millisecond tick. sourceId:
    // any 32-bit value that tells the sources apart (the SSRC, say). sequence:
    // the RTP sequence number. length: the packet's length in bytes.
    // txTimestamp, rxTimestamp: its send time on the sender's clock and its
    // receive time on the receiver's, both in 0.1 ms; they may wrap at 2^32 and
    // may carry any constant offset between the two clocks.
    // Returns 0 when no feedback is due yet, 1 when it is due now, 2 when the
    // packet came from a new source while every place was taken (it is ignored).
    virtual int32_t OnDataReceived(uint32_t nowTick, uint32_t sourceId, uint16_t sequence, uint32_t length,
                                   uint32_t txTimestamp, uint32_t rxTimestamp) = 0;

    // Fills *out (not null): the receive rate at nowTick; the largest average
    // queuing delay of the sources since the previous call (0 for a source that
    // sent nothing since); the loss ratio of the last second. When nothing was
    // received or lost in that second, lossRatio is left as the caller set it.
    // Returns 0.
    virtual int32_t GetNetworkMetricFeedback(uint32_t nowTick, NetworkMetricFeedback* out) = 0;

    // The text that starts every log line of the generator and its parts.
    virtual void SetTag(const std::string& tag) = 0;

    virtual ~IQoSFeedbackGenerator() {}
};

// A new generator for up to maxItems sources at once (8 when 0), on the heap.
// The policy is not used. Give it back to DestroyFeedbackGenerator.
VURO_API IQoSFeedbackGenerator* CreateFeedbackGenerator(unsigned int maxItems, AdjustmentPolicy policy);

// Destroys a generator made by CreateFeedbackGenerator; null does nothing.
VURO_API void DestroyFeedbackGenerator(IQoSFeedbackGenerator* generator);

// Bytes a generator needs when built in memory of your own.
VURO_API unsigned int GetFeedbackGeneratorSize();

// Bytes of one per-source item in item memory of your own.
VURO_API unsigned int GetFeedbackItemSize();

// Builds a generator for up to maxItems sources (8 when 0) in generatorMemory,
// which holds GetFeedbackGeneratorSize() bytes aligned as malloc aligns; null
// returns null. itemMemory, when not null, holds 8 + n * GetFeedbackItemSize()
// bytes aligned likewise, n being maxItems or 8: the generator writes n into
// its first 8 bytes as a 64-bit number and keeps its items behind. With null
// itemMemory the generator allocates its items itself. Both memories stay
// yours; the generator uses them until DeinitFeedbackGenerator. The policy is
// not used. Returns generatorMemory, as the interface.
VURO_API IQoSFeedbackGenerator* InitFeedbackGenerator(void* generatorMemory, void* itemMemory, unsigned int maxItems,
                                                      AdjustmentPolicy policy);

// Ends a generator built by InitFeedbackGenerator without freeing either memory
// (items that it allocated itself are freed). Null does nothing.
VURO_API void DeinitFeedbackGenerator(IQoSFeedbackGenerator* generator);

}  // namespace trel
}  // namespace DALKVURO

#endif  // VURO_TREL_FEEDBACK_GENERATOR_HPP
