// A byte rate over a sliding window of ticks.
//
// A ring of ten buckets, each collecting the lengths that arrive within one
// bucket interval of its first packet; ten intervals span the window. The rate
// is the sum of the buckets that began within the window, in bytes per second,
// optionally blended with the previous answer. Because a bucket's packets may
// straddle the window's start, the reading runs a few percent low. A tick that
// goes backwards clears the meter.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace DALKVURO::trel {

struct RateBucket {
    uint32_t length = 0;  // bytes
    uint32_t ts = 0;      // tick of the bucket's first packet
    bool valid = false;
};

class CRateMeter {
public:
    static constexpr uint32_t BUCKET_COUNT = 10;

    // alpha: weight of the previous rate, 0 <= alpha < 1 (otherwise 0, no
    // smoothing). A window of 0.1 s or less keeps the default 100 ms window.
    CRateMeter(float alpha, float windowSeconds);
    virtual ~CRateMeter() = default;
    CRateMeter(const CRateMeter&) = default;
    CRateMeter& operator=(const CRateMeter&) = default;

    void measure(uint32_t length, uint32_t nowTick);
    // Bytes per second over the window that ends at nowTick; remembered for smoothing.
    uint32_t rate(uint32_t nowTick);
    // Forgets every bucket and the last rate; keeps the settings and the tag.
    void reset();

    // The bytes of the buckets in the window that ends at nowTick, found afresh.
    uint32_t WindowSum(uint32_t nowTick) const;

    void SetTag(const std::string& tag) { m_tag = tag; }
    uint32_t Interval() const { return m_interval; }
    uint32_t Window() const { return m_window; }
    float Alpha() const { return m_alpha; }
    uint32_t CurrentPosition() const { return m_currPos; }
    const RateBucket& Bucket(uint32_t index) const { return m_buckets[index]; }

private:
    static constexpr uint32_t DEFAULT_INTERVAL_MS = 10;
    static constexpr uint32_t DEFAULT_WINDOW_MS = 100;

    // Which buckets a window starting at `cutoff` holds, and for how far the
    // start may move ahead before that changes.
    struct WindowWalk {
        bool valid = false;
        uint32_t cutoff = 0;
        uint32_t stableSpan = 0;  // the walk holds for cutoffs less than this far ahead
        bool currentCounted = false;
        uint32_t olderSum = 0;  // bytes of the counted buckets before the current one
    };

    uint32_t Cutoff(uint32_t nowTick) const;
    WindowWalk WalkWindow(uint32_t cutoff) const;

    std::array<RateBucket, BUCKET_COUNT> m_buckets{};
    float m_alpha = 0.0f;
    uint32_t m_currPos = 0;
    bool m_started = false;
    uint32_t m_rate = 0;  // the last rate returned, bytes per second
    uint32_t m_interval = DEFAULT_INTERVAL_MS;
    uint32_t m_window = DEFAULT_WINDOW_MS;
    std::string m_tag;
    WindowWalk m_walk;  // dropped whenever a bucket opens or the meter clears
};

}  // namespace DALKVURO::trel
