#include "trel/measure/receiver/rate_meter.h"

#include <algorithm>

#include "frame/numeric.h"
#include "frame/wrap.h"
#include "trel/trel_log.h"

namespace DALKVURO::trel {
namespace {

constexpr float MS_PER_SECOND_F = 1000.0f;
constexpr uint64_t MS_PER_SECOND = 1000;
constexpr uint32_t HALF_WAY = 0x80000000U;

bool IsBefore(uint32_t a, uint32_t b)
{
    return IsNewer32(b, a);
}

}  // namespace

CRateMeter::CRateMeter(float alpha, float windowSeconds)
{
    const float windowMs = windowSeconds * MS_PER_SECOND_F;
    const auto interval = TruncateTo<uint32_t>(windowMs / static_cast<float>(BUCKET_COUNT));
    if (interval > DEFAULT_INTERVAL_MS) {
        m_interval = interval;
        m_window = TruncateTo<uint32_t>(windowMs);
    }
    if (alpha >= 0.0f && alpha < 1.0f) {
        m_alpha = alpha;
    }
}

void CRateMeter::measure(uint32_t length, uint32_t nowTick)
{
    if (m_started) {
        RateBucket& current = m_buckets[m_currPos];
        if (IsBefore(nowTick, current.ts)) {
            TREL_LOG(WARNING, "CRateMeter::measure, time rollback, record_ts = " << current.ts << ", ts = " << nowTick);
            reset();
        } else if (nowTick - current.ts > m_interval) {
            m_currPos = (m_currPos + 1) % BUCKET_COUNT;
            m_buckets[m_currPos] = RateBucket{length, nowTick, true};
            m_walk.valid = false;
        } else {
            current.length += length;
        }
    }
    if (!m_started) {
        m_buckets[m_currPos] = RateBucket{length, nowTick, true};
        m_started = true;
        m_walk.valid = false;
    }
    const RateBucket& current = m_buckets[m_currPos];
    TREL_LOG(VERBOSE, "CRateMeter::measure, m_currPos = " << m_currPos << ", record_ts = " << current.ts
                                                          << ", record_length = " << current.length
                                                          << ", ts = " << nowTick << ", length = " << length);
}

uint32_t CRateMeter::Cutoff(uint32_t nowTick) const
{
    const uint32_t cutoff = nowTick - m_window;
    return cutoff == HALF_WAY ? 0 : cutoff;
}

// Back from the current bucket while each one is valid and began within the
// window, at most all ten. On the way, how far the cutoff may move ahead before
// any bucket looked at would change sides.
CRateMeter::WindowWalk CRateMeter::WalkWindow(uint32_t cutoff) const
{
    WindowWalk walk;
    walk.valid = true;
    walk.cutoff = cutoff;
    walk.stableSpan = HALF_WAY;
    uint32_t index = m_currPos;
    for (uint32_t back = 0; back < BUCKET_COUNT; ++back) {
        const RateBucket& bucket = m_buckets[index];
        if (!bucket.valid) {
            break;  // only measure makes a bucket valid, and it drops the walk
        }
        const uint32_t behind = cutoff - bucket.ts;  // how far the cutoff lies past the bucket's start
        if (IsBefore(bucket.ts, cutoff)) {
            // Out until the cutoff is half way round from it.
            walk.stableSpan = std::min(walk.stableSpan, HALF_WAY - behind);
            break;
        }
        // In until the cutoff passes its start.
        walk.stableSpan = std::min(walk.stableSpan, (0U - behind) + 1U);
        if (back == 0) {
            walk.currentCounted = true;
        } else {
            walk.olderSum += bucket.length;
        }
        index = index == 0 ? BUCKET_COUNT - 1 : index - 1;
    }
    return walk;
}

uint32_t CRateMeter::WindowSum(uint32_t nowTick) const
{
    const WindowWalk walk = WalkWindow(Cutoff(nowTick));
    return walk.olderSum + (walk.currentCounted ? m_buckets[m_currPos].length : 0);
}

uint32_t CRateMeter::rate(uint32_t nowTick)
{
    // The rate is asked for after every packet, but the buckets in the window
    // change only when a bucket opens or the window's start passes one; in
    // between only the current bucket grows.
    const uint32_t cutoff = Cutoff(nowTick);
    if (!m_walk.valid || cutoff - m_walk.cutoff >= m_walk.stableSpan) {
        m_walk = WalkWindow(cutoff);
    }
    const uint32_t sum = m_walk.olderSum + (m_walk.currentCounted ? m_buckets[m_currPos].length : 0);
    // 64 bits: a second's worth of bytes times 1000 outgrows 32 bits at about
    // 34 Mbit/s. Below that the narrower division is the quicker one.
    const uint64_t scaled = static_cast<uint64_t>(sum) * MS_PER_SECOND;
    const uint64_t raw = scaled <= UINT32_MAX ? static_cast<uint32_t>(scaled) / m_window : scaled / m_window;
    const float blended = static_cast<float>(m_rate) * m_alpha + static_cast<float>(raw) * (1.0f - m_alpha);
    m_rate = static_cast<uint32_t>(TruncateTo<uint64_t>(blended));
    return m_rate;
}

void CRateMeter::reset()
{
    m_buckets = {};
    m_currPos = 0;
    m_started = false;
    m_rate = 0;
    m_walk.valid = false;
}

}  // namespace DALKVURO::trel
