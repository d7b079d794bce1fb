// Decides when the receiver should not wait for the regular feedback interval:
// when the queuing delay has clearly risen since the last feedback.
//
// The delay is smoothed so that it rises slowly and falls fast. A rise counts
// when it exceeds the time one average packet takes at the average receive rate,
// held to 5..20 ms, and only once the observation since the last feedback spans
// a minimum time and holds two packets.
//
// All values are signed 32-bit and wrap like the host's ticks do.
#pragma once

#include <cstdint>

namespace DALKVURO::trel {

class CEarlyFeedbackChecker {
public:
    explicit CEarlyFeedbackChecker(int32_t minSpanMs) : m_minSpan(minSpanMs) {}
    virtual ~CEarlyFeedbackChecker() = default;
    CEarlyFeedbackChecker(const CEarlyFeedbackChecker&) = default;
    CEarlyFeedbackChecker& operator=(const CEarlyFeedbackChecker&) = default;

    // Folds in one packet: the source's queuing delay (ms), the receive rate
    // (bytes per second) and the packet's length (bytes) at a tick.
    void Update(int32_t delay, int32_t rate, int32_t length, int32_t nowTick);
    bool Check() const;
    // Starts a new observation after a feedback; its smoothed delay becomes the reference.
    void Reset();

    void UpdateDelay(int32_t delay);
    // Unlike Update, these fold in any non-zero value, negative ones included.
    void UpdateRate(int32_t rate);
    void UpdateLength(int32_t length);
    // The rise, in ms, that the smoothed delay must exceed.
    int32_t GetThreshold() const;

    int32_t SmoothedDelay() const { return m_smoothedDelay; }
    int32_t ReferenceDelay() const { return m_referenceDelay; }
    int32_t FirstTick() const { return m_firstTick; }

private:
    int32_t m_smoothedDelay = 0;  // ms; 0 means no sample yet
    int32_t m_referenceDelay = 0;
    int32_t m_avgRate = 0;    // bytes per second; 0 means none yet
    int32_t m_avgLength = 0;  // bytes; 0 means none yet
    int32_t m_samples = 0;    // packets with a positive length since the last reset
    int32_t m_minSpan;        // ms
    int32_t m_firstTick = 0;  // 0 means none
    int32_t m_lastTick = 0;
};

}  // namespace DALKVURO::trel
