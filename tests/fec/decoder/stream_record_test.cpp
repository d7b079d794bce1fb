/*
 * A random mix of events drives CStreamRecord and a simple Model side by side, and the two must
 * agree. After each step the test probes which numbers are held; at interval ends it also compares
 * the counters, then resets both. The model keeps two tops, the highest number that arrived and
 * the highest that arrived or was handed back, and figures before and after recovery are measured
 * from them.
 */
#include "fec/decoder/stream_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <set>

namespace DALKVURO {
namespace {

// The record's rules as plainly as they can be said: numbers as 64-bit integers that
// never wrap, the held numbers as a set, every figure worked out from its definition.
class Model {
public:
    void Arrive(uint16_t seq)
    {
        if (!m_started) {
            m_started = true;
            m_highest = seq;
            m_throughTop = m_highest;
            // An interval's start is the last number before it, so top minus start gives the
            // expected count; here the first packet makes that 1.
            m_startBefore = m_highest - 1;
            m_startAfter = m_startBefore;
            Count(m_highest);
            return;
        }
        const int64_t ahead = Distance(seq, m_highest);
        // A number this far off is not counted at first. If the next arrival is its follower the
        // stream has restarted there; any other far number replaces it as the candidate.
        if (ahead > CStreamRecord::MAX_DROPOUT || ahead < -CStreamRecord::MAX_MISORDER) {
            if (m_strayNext == seq) {
                Restart(seq);
            } else {
                m_strayNext = static_cast<uint16_t>(seq + 1);
            }
            return;
        }
        // An arrival within range cancels the pending stray, so a restart needs two far numbers
        // with no accepted packet between them.
        m_strayNext.reset();
        Count(m_highest + ahead);
    }

    void HandBack(uint16_t seq)
    {
        const int64_t ahead = m_started ? Distance(seq, m_highest) : 0;
        if (!m_started || ahead > CStreamRecord::MAX_DROPOUT || ahead <= -1024) {
            return;
        }
        const int64_t number = m_highest + ahead;
        // A number that is already held, by arrival or by an earlier hand back, is not counted a
        // second time.
        if (!Within(number) || m_held.count(number) != 0) {
            return;
        }
        m_held.insert(number);
        m_throughTop = std::max(m_throughTop, number);
        // Numbers up to m_startAfter belong to an earlier interval: they become held but add
        // nothing to this one. Neither m_highest nor the arrival counts change, as the packet did
        // not arrive.
        m_through += number > m_startAfter ? 1 : 0;
    }

    void Forget() { m_held.clear(); }

    // The held numbers and the pending stray outlive the interval, so a copy that comes after the
    // reset is still recognised as one.
    void Reset()
    {
        m_startBefore = m_highest;
        m_startAfter = m_throughTop;
        m_arrived = 0;
        m_through = 0;
        m_carried = {};
    }

    bool Holds(uint16_t seq) const
    {
        if (!m_started) {
            return false;
        }
        const int64_t number = m_throughTop + Distance(seq, m_throughTop);
        return Within(number) && m_held.count(number) != 0;
    }

    uint32_t received = 0;

    uint32_t ExpectedBefore() const
    {
        return static_cast<uint32_t>(m_carried.expectedBefore + m_highest - m_startBefore);
    }
    uint32_t ReceivedBefore() const
    {
        // The cap absorbs copies and late packets: 10, 11, 11, 11 as a first interval gives 4
        // arrivals but 2 expected numbers, so 2 is returned.
        return static_cast<uint32_t>(m_carried.receivedBefore + std::min(m_arrived, m_highest - m_startBefore));
    }
    uint32_t ExpectedAfter() const
    {
        return static_cast<uint32_t>(m_carried.expectedAfter + m_throughTop - m_startAfter);
    }
    uint32_t ThroughAfter() const
    {
        // Needs a cap too, because after Forget a copy of a number already counted is inserted and
        // counted again.
        return static_cast<uint32_t>(m_carried.throughAfter + std::min(m_through, m_throughTop - m_startAfter));
    }

private:
    // Signed distance the shorter way round: from 65535 to 1 it is 2, from 1 to 65535 it is -2.
    // Exactly half the range, 0x8000, counts as behind, -32768.
    static int64_t Distance(uint16_t seq, int64_t from)
    {
        const auto d = static_cast<uint16_t>(seq - static_cast<uint16_t>(from));
        return d < 0x8000 ? d : int64_t{d} - 0x10000;
    }
    // Numbers that fall more than 1023 below the top stay in m_held, so lookups must test this
    // window as well as the set.
    bool Within(int64_t number) const { return number > m_throughTop - 1024 && number <= m_throughTop + 3000; }

    void Count(int64_t number)
    {
        m_highest = std::max(m_highest, number);
        m_throughTop = std::max(m_throughTop, number);
        ++received;
        ++m_arrived;
        // The tops are raised first, since the window hangs on m_throughTop. The order of the
        // conditions matters as well: a number outside the window must not be inserted.
        if (Within(number) && m_held.insert(number).second && number > m_startAfter) {
            ++m_through;
        }
    }

    void Restart(uint16_t seq)
    {
        m_strayNext.reset();
        m_carried.expectedBefore += m_highest - m_startBefore;
        m_carried.receivedBefore += std::min(m_arrived, m_highest - m_startBefore);
        m_carried.expectedAfter += m_throughTop - m_startAfter;
        m_carried.throughAfter += std::min(m_through, m_throughTop - m_startAfter);
        // The unsigned distance keeps the 64-bit number moving forward even when the stream jumps
        // back: from 500 to 400 it adds 65436, giving 65936, which is 400 modulo 65536.
        const int64_t number = m_highest + static_cast<uint16_t>(seq - static_cast<uint16_t>(m_highest));
        m_held.clear();
        // Starting two below makes the stray and its follower the two expected numbers of the new
        // run. Both are counted now, since the stray was skipped when it came.
        m_highest = number - 2;
        m_throughTop = m_highest;
        m_startBefore = m_highest;
        m_startAfter = m_highest;
        m_arrived = 0;
        m_through = 0;
        Count(number - 1);
        Count(number);
    }

    // Totals of runs that a restart ended within the current interval; Reset clears them.
    struct Carried {
        int64_t expectedBefore = 0;
        int64_t receivedBefore = 0;
        int64_t expectedAfter = 0;
        int64_t throughAfter = 0;
    };

    bool m_started = false;
    int64_t m_highest = 0;
    int64_t m_throughTop = 0;
    int64_t m_startBefore = 0;
    int64_t m_startAfter = 0;
    int64_t m_arrived = 0;
    int64_t m_through = 0;
    Carried m_carried;
    std::optional<uint16_t> m_strayNext;
    std::set<int64_t> m_held;
};

TEST(StreamRecord, CountsAsThePlainRulesSayHoweverTheNumbersGo)
{
    // Steps of every kind: the next number most often, gaps, late packets and copies,
    // strays ahead and behind, restarts (a stray and its follower), packets handed back
    // around the highest, forgotten numbers, interval ends; across 65535 -> 0 too.
    const int steps[] = {1, 1, 1, 1, 1, 1, 2, 9, 3000, 3001, 0, -1, -5, -100, -101, -2000, 30000, 32768, 40000};
    for (const uint32_t seed : {1U, 2U, 3U}) {
        SCOPED_TRACE(seed);
        // Fixed seeds make a failure repeatable, and the trace names the seed.
        std::mt19937 random(seed);
        CStreamRecord record(7, 0);
        Model model;
        auto seq = static_cast<uint16_t>(random());
        for (int i = 0; i < 30000; ++i) {
            // Of 100 steps about 70 are arrivals, 23 hand backs, 1 a forget and 6 interval ends.
            const auto kind = static_cast<uint32_t>(random() % 100);
            if (kind < 70) {
                seq = static_cast<uint16_t>(seq + steps[random() % std::size(steps)]);
                record.OnArrival(seq, 0);
                model.Arrive(seq);
                // One arrival in four is followed by its successor, which turns a stray into a
                // restart. seq itself stays put, so the next step may repeat or pass the follower.
                if (random() % 4 == 0) {
                    const auto follower = static_cast<uint16_t>(seq + 1);
                    record.OnArrival(follower, 0);
                    model.Arrive(follower);
                }
            } else if (kind < 93) {
                const auto back = static_cast<uint16_t>(seq + static_cast<int>(random() % 80) - 60);
                record.OnHandedBack(back);
                model.HandBack(back);
            } else if (kind < 94) {
                record.ForgetNumbers();
                model.Forget();
            } else {
                ASSERT_EQ(record.Received(), model.received) << i;
                ASSERT_EQ(record.ExpectedBefore(), model.ExpectedBefore()) << i;
                ASSERT_EQ(record.ReceivedBefore(), model.ReceivedBefore()) << i;
                ASSERT_EQ(record.ExpectedAfter(), model.ExpectedAfter()) << i;
                ASSERT_EQ(record.ThroughAfter(), model.ThroughAfter()) << i;
                record.ResetInterval();
                model.Reset();
            }
            // Probes run from 3 ahead of seq to at most 1029 behind it, past the 1024-number
            // window, in random strides of 1 to 50.
            for (int back = -3; back < 1030; back += 1 + static_cast<int>(random() % 50)) {
                const auto probe = static_cast<uint16_t>(seq - back);
                ASSERT_EQ(record.Holds(probe), model.Holds(probe)) << i << " " << probe;
            }
        }
    }
}

}  // namespace
}  // namespace DALKVURO
