#include "trel/measure/receiver/rate_meter.h"

#include "frame/numeric.h"
#include "trel/trel_log.h"

namespace DALKVURO::trel {
namespace {

constexpr float MS_PER_SECOND_F = 1000.0f;
constexpr uint64_t MS_PER_SECOND = 1000;
constexpr uint32_t HALF_WAY = 0x80000000U;

// Tick a lies before tick b when the way forward from a to b is the shorter one.
bool IsBefore(uint32_t a, uint32_t b)
{
    return b - a < a - b;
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
        } else {
            current.length += length;
        }
    }
    if (!m_started) {
        m_buckets[m_currPos] = RateBucket{length, nowTick, true};
        m_started = true;
    }
    const RateBucket& current = m_buckets[m_currPos];
    TREL_LOG(VERBOSE, "CRateMeter::measure, m_currPos = " << m_currPos << ", record_ts = " << current.ts
                                                          << ", record_length = " << current.length
                                                          << ", ts = " << nowTick << ", length = " << length);
}

uint32_t CRateMeter::rate(uint32_t nowTick)
{
    uint32_t cutoff = nowTick - m_window;
    if (cutoff == HALF_WAY) {
        cutoff = 0;
    }
    uint32_t sum = 0;
    uint32_t index = m_currPos;
    while (m_buckets[index].valid && !IsBefore(m_buckets[index].ts, cutoff)) {
        sum += m_buckets[index].length;
        index = index == 0 ? BUCKET_COUNT - 1 : index - 1;
        if (index == m_currPos) {
            break;
        }
    }
    // 64 bits: a second's worth of bytes times 1000 outgrows 32 bits at about 34 Mbit/s.
    const uint64_t raw = static_cast<uint64_t>(sum) * MS_PER_SECOND / m_window;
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
}

}  // namespace DALKVURO::trel
