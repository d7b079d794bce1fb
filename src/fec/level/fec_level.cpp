#include "fec/level/fec_level.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "frame/numeric.h"

namespace DALKVURO {

namespace {

// Interval assumed at the first call, or after a tick from the past.
constexpr uint32_t ASSUMED_INTERVAL_MS = 32;
// Interval assumed for a second call within one tick.
constexpr uint32_t SAME_TICK_INTERVAL_MS = 33;
constexpr uint64_t MS_PER_SECOND = 1000;
constexpr uint64_t BITS_PER_BYTE = 8;
// Media faster than this many times the repair budget counts as fast.
constexpr uint64_t FAST_MEDIA_BUDGET_FACTOR = 2;
// Share of the fast media's own repair rate that may be spent.
constexpr double FAST_MEDIA_ALLOWANCE = 0.9;
// A minimum burst takes at most this many repair packets per source packet.
constexpr uint64_t BURST_PER_SOURCE_PACKET = 3;
// How long a minimum burst may stay over budget before it is cut down.
constexpr uint32_t OVER_BUDGET_GRACE_MS = 70;
constexpr int64_t MAX_REPAIR_PACKETS = 64;

// count packets of `bytes` bytes in bits, saturating instead of wrapping.
uint64_t BitsOf(uint64_t count, uint64_t bytes)
{
    if (bytes != 0 && count > std::numeric_limits<uint64_t>::max() / BITS_PER_BYTE / bytes) {
        return std::numeric_limits<uint64_t>::max();
    }
    return count * bytes * BITS_PER_BYTE;
}

// The largest count, from `start` (at most 64) down, whose bits stay within `allowed`; 0 when none.
int64_t LargestFitting(int64_t start, uint32_t packetBytes, uint64_t allowed)
{
    int64_t n = start;
    while (n > 0 && BitsOf(static_cast<uint64_t>(n), packetBytes) > allowed) {
        --n;
    }
    return n;
}

// Whether media at blockRate outruns budgetLimit / factor. A factor of 0 puts the
// threshold at the infinity of its sign, so that +0 never and -0 always makes
// media fast; without a budget 0 / 0 is no number, which nothing outruns.
bool IsFastMedia(float blockRate, float budgetLimit, float factor)
{
    if (factor == 0.0F) {
        return std::signbit(factor) && budgetLimit != 0.0F;
    }
    return blockRate > budgetLimit / factor;
}

}  // namespace

int VuroFecLevel::BlockProtectionLevel(uint32_t rate, uint8_t k, uint32_t nowMs, uint32_t packetBytes)
{
    if (lastProtectionTime == 0 || lastProtectionTime > nowMs) {
        lastProtectionTime = nowMs - ASSUMED_INTERVAL_MS;
    }
    uint32_t elapsedMs = nowMs - lastProtectionTime;
    if (elapsedMs == 0) {
        elapsedMs = SAME_TICK_INTERVAL_MS;
    }

    int64_t n = fecFillLevel != 0 ? FillModeCount(rate, k) : BudgetModeCount(k, nowMs, packetBytes, elapsedMs);
    if (n <= 0) {
        return static_cast<int>(std::max<int64_t>(n, std::numeric_limits<int>::min()));
    }
    n = std::min(n, MAX_REPAIR_PACKETS);
    overBudgetSince = 0;
    lastProtectionTime = nowMs;
    if (k + static_cast<uint64_t>(n) > maxN) {
        // Written to standard output whatever the logging hooks say; hosts watch for it there.
        std::printf("Trying to send too large FEC blocks k=%u.  Capping at: %d", static_cast<unsigned>(n),
                    static_cast<int>(static_cast<int64_t>(maxN) - k));
        n = static_cast<int64_t>(maxN) - k;
    }
    return static_cast<int>(n);
}

int64_t VuroFecLevel::FillModeCount(uint32_t rate, uint8_t k) const
{
    if (fecFillLevel <= rate || k == 0 || rate == 0) {
        return 0;
    }
    const float missingShare = static_cast<float>(fecFillLevel - rate) / static_cast<float>(rate);
    const float packets = static_cast<float>(k) * missingShare;
    // Capped before it is narrowed: a large share must not wrap to a small count.
    return std::min(TruncateTo<int64_t>(std::floor(static_cast<double>(packets) + 0.5)), MAX_REPAIR_PACKETS);
}

int64_t VuroFecLevel::BudgetModeCount(uint8_t k, uint32_t nowMs, uint32_t packetBytes, uint32_t elapsedMs)
{
    if (minimumFecBurstProt == 0) {
        return -1;
    }
    if (uint64_t{k} + minimumFecBurstProt >= maxN) {
        return static_cast<int64_t>(maxN) - k;
    }
    // Formed in 64 bits: a 32-bit product wraps after about 4295 ms at 1 Mbit/s.
    const uint64_t budgetBits = uint64_t{m_maxFecRate} * elapsedMs / MS_PER_SECOND;
    const uint64_t blockBitsPerSecond = uint64_t{packetBytes} * BITS_PER_BYTE * MS_PER_SECOND * k / elapsedMs;

    if (IsFastMedia(static_cast<float>(blockBitsPerSecond), static_cast<float>(FAST_MEDIA_BUDGET_FACTOR * m_maxFecRate),
                    fecFactor)) {
        const int64_t wanted = TruncateTo<int64_t>(static_cast<float>(k) * fecFactor);
        if (wanted <= 0) {
            return wanted;
        }
        const double ownShare = static_cast<double>(elapsedMs) * FAST_MEDIA_ALLOWANCE *
                                static_cast<double>(blockBitsPerSecond) * static_cast<double>(fecFactor) / 1000.0;
        const auto allowed = TruncateTo<uint64_t>(std::max(static_cast<double>(budgetBits), ownShare));
        // Answers above 64 are capped anyway, so the search starts there.
        return LargestFitting(std::min(wanted, MAX_REPAIR_PACKETS), packetBytes, allowed);
    }
    if (BitsOf(minimumFecBurstProt, packetBytes) < budgetBits) {
        return static_cast<int64_t>(std::min<uint64_t>(minimumFecBurstProt, BURST_PER_SOURCE_PACKET * k));
    }
    if (overBudgetSince == 0) {
        overBudgetSince = nowMs;
        return 0;
    }
    if (nowMs - overBudgetSince <= OVER_BUDGET_GRACE_MS) {
        return 0;
    }
    return LargestFitting(std::min<int64_t>(minimumFecBurstProt, MAX_REPAIR_PACKETS), packetBytes, budgetBits);
}

}  // namespace DALKVURO
