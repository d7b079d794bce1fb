/*
 * Drives the three oscillation dampers through rises and falls of a value and checks the factor
 * and the floors they hold. A rise, a fall and a further rise close an oscillation: its highest
 * value becomes the roof, its lowest the ground, and the span between them is split into floors.
 * Later rises that pass floors double the factor below the roof and halve it above, not below 1.
 * The dampers differ in how they space the floors, while counting oscillations, resetting and
 * guarding against overflow are tested as shared behaviour. Steps build on each other, so a
 * sequence cannot be reordered.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "trel/bandwidth/damper/equipartition_damper.h"
#include "trel/bandwidth/damper/expopartition_damper.h"
#include "trel/bandwidth/damper/hybridpartition_damper.h"
#include "trel/bandwidth/metrics/captured_log.h"

namespace DALKVURO::trel {
namespace {

// The names match the three damper calls that Drive makes.
enum Move { INC, DEC, RESET };

// One call and the state expected right after it. RESET takes no value, so its `value` is only a
// filler that shows up in the failure message.
struct Step {
    Move move;
    uint32_t value;
    // What the damper holds afterwards.
    uint32_t factor;
    uint32_t nextFloor;
    uint32_t height;
};

// Checks after each step and not just at the end, so a failure points to the first step that went
// wrong. It takes the base class, which lets one script format serve all dampers.
void Drive(COscillationDamper& damper, const std::vector<Step>& steps)
{
    for (const Step& s : steps) {
        switch (s.move) {
            case INC:
                damper.OnIncrease(s.value);
                break;
            case DEC:
                damper.OnDecrease(s.value);
                break;
            case RESET:
                damper.OnReset();
                break;
        }
        EXPECT_EQ(damper.GetDampingFactor(), s.factor) << "after " << s.value;
        EXPECT_EQ(damper.NextFloor(), s.nextFloor) << "after " << s.value;
        EXPECT_EQ(damper.CurrentFloorHeight(), s.height) << "after " << s.value;
    }
}

TEST(ExpopartitionDamper, HalvesTheWayToTheRoofAndDoublesTheFactorPerFloor)
{
    // The arguments are the largest and the smallest floor count. The first close gives the
    // smallest, 3 floors. Half of 100 - 50 puts floor 1 at 75, and half of the remaining 25, cut
    // to 12, puts floor 2 at 87. The last floor repeats the height of 12 and lands on 99, one
    // short of the roof through rounding.
    CExpopartitionDamper damper(8, 3);
    EXPECT_EQ(damper.GetDampingFactor(), 1U);
    Drive(damper, {
                      // No roof yet: the factor stays.
                      {INC, 100, 1, 0, 0},
                      {DEC, 50, 1, 0, 0},
                      // The oscillation 100..50 closes: three floors, the first 25 high.
                      {INC, 60, 1, 75, 25},
                      {INC, 80, 2, 87, 12},
                      {INC, 95, 4, 99, 12},
                      // Past floor 99 (no change) and 111 (above the roof: halved).
                      {INC, 120, 2, 122, 11},
                  });
    EXPECT_EQ(damper.FloorCount(), 3U);
    EXPECT_EQ(damper.Roof(), 100U);
    EXPECT_EQ(damper.Ground(), 50U);
}

TEST(EquipartitionDamper, DividesTheOscillationIntoEqualFloors)
{
    // The height is 50 / 3 = 16 in whole numbers, the same for each floor, so the floors start at
    // 50 + 16 = 66 and go on in steps of 16.
    CEquipartitionDamper damper(8, 3);
    Drive(damper, {
                      {INC, 100, 1, 0, 0},
                      {DEC, 50, 1, 0, 0},
                      {INC, 60, 1, 66, 16},
                      {INC, 80, 2, 82, 16},
                      // Floors 98 (doubling), 114 (the roof) and 130 (above it: halved).
                      {INC, 120, 2, 130, 16},
                  });
}

TEST(HybridpartitionDamper, HalvesForItsFirstFloorsThenSharesTheRestEqually)
{
    // The third argument is how many floors are placed by halving before the rest are shared out
    // equally. A single rise can pass several floors: 1050 goes past 900, which doubles 4 to 8,
    // and past the roof at 1000, which changes nothing.
    CHybridpartitionDamper damper(8, 4, 2);
    Drive(damper, {
                      {INC, 1000, 1, 0, 0},
                      {DEC, 200, 1, 0, 0},
                      // Four floors, the first 400 high.
                      {INC, 300, 1, 600, 400},
                      // Floor 1 halves the way left: 200.
                      {INC, 700, 2, 800, 200},
                      // Floor 2 shares the 200 left among the 2 remaining floors.
                      {INC, 850, 4, 900, 100},
                      // Floors 3 (doubling) and 4 (the roof).
                      {INC, 1050, 8, 1100, 100},
                      // Floor 5 halves above the roof; floor 6 halves and doubles the distance.
                      {INC, 1250, 2, 1400, 200},
                      {INC, 1350, 2, 1400, 200},
                      {INC, 1500, 1, 1800, 400},
                  });
}

// A fall or a reset means nothing until a first rise has set a maximum, so both leave the damper
// as it was built.
TEST(OscillationDamper, IgnoresFallsAndResetsBeforeItRises)
{
    CExpopartitionDamper damper(8, 3);
    Drive(damper, {
                      {DEC, 10, 1, 0, 0},
                      {RESET, 0, 1, 0, 0},
                      {INC, 100, 1, 0, 0},
                      {DEC, 50, 1, 0, 0},
                      {INC, 60, 1, 75, 25},
                      {INC, 80, 2, 87, 12},
                      // A reset forgets the floors and the factor.
                      {RESET, 0, 1, 0, 0},
                      {INC, 200, 1, 0, 0},
                  });
    // The count reads 1 after the reset although the minimum is 3: the minimum comes in when an
    // oscillation closes, and the single rise to 200 has closed none.
    EXPECT_EQ(damper.FloorCount(), 1U);
}

TEST(OscillationDamper, AGroundOfZeroKeepsTheFactorUntilTheNextOscillation)
{
    // Over 100..0 the floor is still placed, at 100 / 3 = 33, but 60 and 90 go past it without
    // changing the factor or the floor. The next close has a ground of 40. Its first floor, 40 +
    // 12 = 52, lies below the closing value 60, so that same call already doubles the factor to 2.
    CEquipartitionDamper damper(8, 3);
    Drive(damper, {
                      {INC, 100, 1, 0, 0},
                      {DEC, 0, 1, 0, 0},
                      {INC, 60, 1, 33, 33},
                      {INC, 90, 1, 33, 33},
                      {DEC, 40, 1, 33, 33},
                      // A close near the last one: four floors of 12 over 90..40.
                      {INC, 60, 2, 64, 12},
                      {INC, 90, 8, 100, 12},
                  });
}

TEST(OscillationDamper, AnOscillationNearTheLastOneAddsAFloorAndAFarOneHalvesThem)
{
    CEquipartitionDamper damper(4, 1);
    // Each pass closes one oscillation. The first finds no earlier one nearby and takes the
    // minimum of 1; the following ones add a floor until the maximum of 4 holds the count.
    const uint32_t counts[] = {1, 2, 3, 4, 4};
    for (uint32_t expected : counts) {
        damper.OnIncrease(100);
        damper.OnDecrease(50);
        damper.OnIncrease(60);
        EXPECT_EQ(damper.FloorCount(), expected);
    }
    // Extremes a hundred times larger count as far away, so 4 floors become 2.
    damper.OnIncrease(10000);
    damper.OnDecrease(5000);
    damper.OnIncrease(6000);
    EXPECT_EQ(damper.FloorCount(), 2U);
}

TEST(OscillationDamper, AClimbToTheTopOfTheRangeEnds)
{
    // From an oscillation 100..50, the floors above the roof would pass the
    // largest value and come round again, for ever.
    std::vector<std::unique_ptr<COscillationDamper>> dampers;
    dampers.push_back(std::make_unique<CExpopartitionDamper>(8, 3));
    dampers.push_back(std::make_unique<CHybridpartitionDamper>(8, 3, 2));
    for (auto& damper : dampers) {
        damper->OnIncrease(100);
        damper->OnDecrease(50);
        damper->OnIncrease(60);
        damper->OnIncrease(0xF0000000U);
        // The next floor stops at the largest 32-bit value. As a floor is passed only by a value
        // above it, nothing can pass this one and the climb ends.
        EXPECT_EQ(damper->NextFloor(), 0xFFFFFFFFU);
        EXPECT_GE(damper->GetDampingFactor(), 1U);
    }
    // Equal floors over a wide range would wrap to the same few floors, too.
    CEquipartitionDamper wide(2, 1);
    // One floor over this range is 0xE0000000 high and sits at 0xF0000000. The one after it would
    // be 0x1D0000000, which wrapped to 32 bits is 0xD0000000, below the value being climbed to.
    wide.OnIncrease(0xF0000000U);
    wide.OnDecrease(0x10000000U);
    wide.OnIncrease(0x20000000U);
    wide.OnIncrease(0xFFFFFFF0U);
    EXPECT_EQ(wide.NextFloor(), 0xFFFFFFFFU);
}

TEST(OscillationDamper, AFloorCountAtTheLargestNumberStaysThereWhenANearOscillationAddsOne)
{
    // A minimum of 0xFFFFFFFF lifts the count there at the first close; the near close
    // after it must not wrap the count to 0 floors, which equal floors divide by.
    CEquipartitionDamper damper(8, 0xFFFFFFFFU);
    // A span of 50 over so many floors divides to 0, so the height is raised to 1. Rising to 60
    // then passes floors 51 to 59, nine doublings, hence 512; floor 60 is not passed because 60 is
    // not above it.
    Drive(damper, {
                      {INC, 100, 1, 0, 0},
                      {DEC, 50, 1, 0, 0},
                      {INC, 60, 512, 60, 1},
                      {DEC, 50, 512, 60, 1},
                      // Eight floors of 1 over 60..50: floors 1 to 7 double, 8 is the roof, 9 halves.
                      {INC, 60, 64, 60, 1},
                  });
    EXPECT_EQ(damper.FloorCount(), 8U);
    // The second roof is 60, not 100: after a close the maximum starts again from the value that
    // closed it.
    EXPECT_EQ(damper.Roof(), 60U);
    EXPECT_EQ(damper.Ground(), 50U);
}

TEST(OscillationDamper, AFloorCountMaximumOfZeroCountsAsOne)
{
    CEquipartitionDamper damper(0, 0);
    // The second round is the one that would add a floor for a near oscillation. The count has to
    // stay at 1, which also keeps the division of the span away from 0.
    for (int i = 0; i < 2; ++i) {
        damper.OnIncrease(100);
        damper.OnDecrease(50);
        damper.OnIncrease(60);
    }
    EXPECT_EQ(damper.FloorCount(), 1U);
    EXPECT_EQ(damper.CurrentFloorHeight(), 50U);
}

TEST(OscillationDamper, AFactorThatDoubledPastThirtyTwoBitsIsAnsweredAsOne)
{
    auto& log = testing::CapturedLog::Install();
    // Keeps the lines about placing floors out of the capture, so the exact line count below
    // holds.
    log.lowestLevel = 3;
    // 40 floors below the roof, each doubling.
    CEquipartitionDamper damper(40, 40);
    damper.OnIncrease(100000);
    damper.OnDecrease(50000);
    damper.OnIncrease(60000);
    // The floors are 50000 / 40 = 1250 apart, and 99999 lies above the 39 of them below the roof.
    // Thirty-nine doublings give 2^39, which leaves 0 in 32 bits, and the getter answers 1 in its
    // place.
    damper.OnIncrease(99999);
    EXPECT_EQ(damper.GetDampingFactor(), 1U);
    ASSERT_EQ(log.lines.size(), 1U);
    EXPECT_EQ(log.lines[0].second.rfind(" [trel] COscillationDamper::GetDampingFactor(), m_dampingFactor < "
                                        "DAMPING_FACTOR_MIN!!!. return DAMPING_FACTOR_MIN instead this=",
                                        0),
              0U);
}

TEST(HybridpartitionDamper, AMaximumNotAboveTheHalvingFloorsIsWarnedAboutAndPinsTheFactor)
{
    auto& log = testing::CapturedLog::Install();
    CHybridpartitionDamper damper(4, 2, 4);
    // The warning comes from the constructor, before any value has been fed in.
    ASSERT_EQ(log.lines.size(), 1U);
    EXPECT_EQ(log.lines[0].first, 3);
    EXPECT_NE(log.lines[0].second.find(
                  "CHybridpartitionDamper: Warning!!! FLOOR_COUNT_MAX = 4, FLOOR_COUNT_MIN = 2, FLOOR_COUNT_EXPO = 4"),
              std::string::npos);
    damper.OnIncrease(100);
    damper.OnDecrease(50);
    damper.OnIncrease(60);
    // These values climb past floors both below and above the roof at 100, and the factor stays 1
    // throughout.
    for (uint32_t v : {80U, 95U, 99U, 200U}) {
        damper.OnIncrease(v);
        EXPECT_EQ(damper.GetDampingFactor(), 1U);
    }
}

TEST(OscillationDamper, InconsistentExtremesAreLoggedAndStartOver)
{
    auto& log = testing::CapturedLog::Install();
    log.lowestLevel = 3;
    CExpopartitionDamper damper(8, 3);
    // A rise and a fall to the same value give a maximum equal to the minimum, an oscillation with
    // no span to divide.
    damper.OnIncrease(50);
    damper.OnDecrease(50);
    damper.OnIncrease(70);
    const std::vector<std::string> texts = log.Texts();
    ASSERT_EQ(texts.size(), 1U);
    EXPECT_EQ(texts[0].rfind(" [trel] CExpopartitionDamper::Repartition, m_maxValueUp <= m_minValueDown!!! "
                             "m_minValueDown = 50, m_maxValueUp = 50. Reset oscillation damper! this=",
                             0),
              0U);
    EXPECT_EQ(damper.Roof(), 0U);
    // The damper goes on from the value that closed the oscillation.
    damper.OnDecrease(30);
    damper.OnIncrease(40);
    EXPECT_EQ(damper.Roof(), 70U);
    EXPECT_EQ(damper.Ground(), 30U);
}

TEST(OscillationDamper, EachDamperNamesItselfWhenItPlacesItsFloors)
{
    struct Row {
        std::unique_ptr<COscillationDamper> damper;
        const char* warning;
        const char* floors;
    };
    // The texts do not follow the type of the damper: the hybrid one logs under the expopartition
    // name, and the equal-floor one logs its floors under the base class name. Anyone renaming a
    // class or moving a log call has to keep these strings in step.
    Row rows[] = {
        {std::make_unique<CExpopartitionDamper>(8, 3), "CExpopartitionDamper::Repartition, m_maxValueUp",
         "CExpopartitionDamper::Down_Inc: m_floorCount = 3, m_dampingFactor = 1, m_roof = 100, m_ground = 50, "
         "m_currentFloorHeight = 25, m_nextFloor = 75 this="},
        {std::make_unique<CHybridpartitionDamper>(8, 3, 2), "CExpopartitionDamper::Repartition, m_maxValueUp",
         "CExpopartitionDamper::Down_Inc: m_floorCount = 3, m_dampingFactor = 1, m_roof = 100, m_ground = 50, "
         "m_currentFloorHeight = 25, m_nextFloor = 75 this="},
        {std::make_unique<CEquipartitionDamper>(8, 3), "CEquipartitionDamper::Repartition, m_maxValueUp",
         "COscillationDamper::Down_Inc: m_floorCount = 3, m_dampingFactor = 1, m_roof = 100, m_ground = 50, "
         "m_currentFloorHeight = 16, m_nextFloor = 66 this="},
    };
    // The rows own their dampers through unique_ptr, so they can only be taken by reference.
    for (Row& row : rows) {
        // The first two rows look for the same warning, so each row needs a log that starts empty.
        auto& log = testing::CapturedLog::Install();
        log.lowestLevel = 1;
        row.damper->OnIncrease(50);
        row.damper->OnDecrease(50);
        // This closes the empty oscillation 50..50 and gives the warning, then serves as the rise
        // to 100 that the next close uses as its roof. One run thus produces both lines.
        row.damper->OnIncrease(100);
        row.damper->OnDecrease(50);
        row.damper->OnIncrease(60);
        ASSERT_EQ(log.Containing(row.warning).size(), 1U) << row.warning;
        const std::vector<std::string> floors = log.Containing("::Down_Inc: m_floorCount");
        ASSERT_EQ(floors.size(), 1U) << row.floors;
        EXPECT_NE(floors[0].find(row.floors), std::string::npos) << floors[0];
    }
}

}  // namespace
}  // namespace DALKVURO::trel
