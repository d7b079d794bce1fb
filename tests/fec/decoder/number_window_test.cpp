#include "fec/decoder/number_window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>

namespace DALKVURO {
namespace {

// The window as a plain set: the numbers marked, kept while they lie within 1024 of
// the highest one marked, the shorter way round.
class Model {
public:
    void Mark(std::set<uint16_t>& marks, uint16_t seq)
    {
        if (!m_started || IsNewer16(seq, m_top)) {
            m_top = seq;
            m_started = true;
        }
        marks.insert(seq);
        for (std::set<uint16_t>* plane : {&m_held, &m_done}) {
            for (auto it = plane->begin(); it != plane->end();) {
                it = Within(*it) ? std::next(it) : plane->erase(it);
            }
        }
    }
    bool Within(uint16_t seq) const { return m_started && static_cast<uint16_t>(m_top - seq) < 1024; }

    std::set<uint16_t> m_held;
    std::set<uint16_t> m_done;

private:
    uint16_t m_top = 0;
    bool m_started = false;
};

TEST(NumberWindow, RemembersTheLast1024NumbersAsASetWould)
{
    // Steps of every kind: the next number, short and long jumps ahead (across words,
    // across the whole window, across 65535 -> 0), late numbers and copies.
    std::mt19937 random(7);
    const int steps[] = {1, 1, 1, 0, -3, -1000, -1023, -1024, 2, 63, 64, 65, 700, 1023, 1024, 5000, 30000};
    for (const uint16_t start : {uint16_t{0}, uint16_t{65000}}) {
        SCOPED_TRACE(start);
        CNumberWindow window;
        Model model;
        uint16_t top = start;
        for (int i = 0; i < 20000; ++i) {
            const auto seq = static_cast<uint16_t>(top + steps[random() % std::size(steps)]);
            if (IsNewer16(seq, top)) {
                top = seq;
            }
            if (random() % 3 == 0) {
                window.MarkDone(seq);
                model.Mark(model.m_done, seq);
            } else {
                window.MarkHeld(seq);
                model.Mark(model.m_held, seq);
            }
            for (int back = -2; back < 1100; back += 1 + static_cast<int>(random() % 7)) {
                const auto probe = static_cast<uint16_t>(top - back);
                ASSERT_EQ(window.Holds(probe), model.m_held.count(probe) != 0) << i << " " << probe;
                ASSERT_EQ(window.IsDone(probe), model.m_done.count(probe) != 0) << i << " " << probe;
            }
        }
    }
}

TEST(NumberWindow, AFreshWindowHoldsNothing)
{
    CNumberWindow window;
    EXPECT_FALSE(window.Holds(0));
    EXPECT_FALSE(window.IsDone(0));
    window.MarkDone(10);
    EXPECT_TRUE(window.IsDone(10));
    EXPECT_FALSE(window.Holds(10));
    EXPECT_FALSE(window.IsDone(11));
}

}  // namespace
}  // namespace DALKVURO
