// Dampers follow a value that rises and falls and answer with a damping factor.
//
// A damper remembers the top (roof) and bottom (ground) of the value's last full
// oscillation and divides the range above the ground into floors. While the
// value climbs again, the factor doubles for each floor passed below the roof and
// halves for each floor passed above it; the variants differ in where they put
// the floors. The number of floors grows while oscillations repeat near the last
// one and shrinks when they move away.
//
// Call OnIncrease and OnDecrease with each move of the value, OnReset to start
// over, and GetDampingFactor for the answer (never below 1). A damper is used by
// one thread at a time.
#pragma once

#include <cstdint>
#include <string>

#include "frame/numeric.h"

namespace DALKVURO::trel {

class COscillationDamper {
public:
    static constexpr uint32_t DAMPING_FACTOR_MIN = 1;

    // The floor count stays between the two bounds; a maximum of 0 counts as 1.
    COscillationDamper(uint32_t floorCountMax, uint32_t floorCountMin);
    virtual ~COscillationDamper() = default;
    COscillationDamper(const COscillationDamper&) = delete;
    COscillationDamper& operator=(const COscillationDamper&) = delete;

    // More floors when the oscillation just closed stayed near the last one, fewer otherwise.
    virtual void AdaptFloorCount();
    // Takes the closed oscillation as the new roof and ground and places the first floor.
    virtual void Repartition() = 0;
    // Moves the factor for every floor that `value` has passed.
    virtual void UpdateDampingFactor(uint32_t value) = 0;

    void OnReset();
    void OnIncrease(uint32_t value);
    void OnDecrease(uint32_t value);
    uint32_t GetDampingFactor();

    uint32_t Roof() const { return m_roof; }
    uint32_t Ground() const { return m_ground; }
    uint32_t FloorCount() const { return m_floorCount; }
    uint32_t NextFloor() const { return m_nextFloor; }
    uint32_t CurrentFloorHeight() const { return m_currentFloorHeight; }

protected:
    enum State : int { Init = 0, Up = 1, Down = 2 };

    static constexpr uint32_t NO_VALUE_DOWN = 0xFFFFFFFFU;

    // Closes an oscillation: the value rose again after falling.
    void Down_Inc(uint32_t value);
    void ResetFields();
    // Takes the closed oscillation as the new roof and ground, with a first floor
    // of its range divided by `rangeDivisor` (at least 1 high); one without a
    // range is warned about and starts the damper over. The names start the
    // warning and the floors line.
    void PlaceFloors(const char* damper, const char* floorsLine, uint32_t rangeDivisor);
    // Whether a closed oscillation has left usable floors.
    bool HasFloors() const;

    // Runs `step(i, floorCount)` for every floor that `value` passes, i being the
    // number of the floor passed. The next floor only grows, and stops at the
    // largest value, so the climb always ends.
    template <typename Step>
    void PassFloors(uint32_t value, Step&& step)
    {
        while (value > m_nextFloor) {
            const uint32_t i = m_currentFloor;
            m_currentFloor = i + 1;
            step(i, m_floorCount);
        }
    }
    void RaiseNextFloor(uint32_t height) { m_nextFloor = SaturatingAdd(m_nextFloor, height); }
    void DoubleFactor() { m_dampingFactor *= 2U; }
    void HalveFactor() { m_dampingFactor = AtLeastOne(m_dampingFactor / 2U); }
    static uint32_t AtLeastOne(uint32_t v) { return v < 1U ? 1U : v; }
    // a - b, or 0 when b is not below a.
    static uint32_t Above(uint32_t a, uint32_t b) { return a > b ? a - b : 0U; }

    int m_state = Init;
    uint32_t m_roof = 0;
    uint32_t m_ground = 0;
    uint32_t m_floorCount = 1;
    uint32_t m_nextFloor = 0;
    uint32_t m_currentFloor = 1;
    uint32_t m_currentFloorHeight = 0;
    uint32_t m_maxValueUp = 0;
    uint32_t m_minValueDown = NO_VALUE_DOWN;
    uint32_t m_dampingFactor = DAMPING_FACTOR_MIN;
    const uint32_t FLOOR_COUNT_MAX;
    const uint32_t FLOOR_COUNT_MIN;
    std::string m_tag;
};

}  // namespace DALKVURO::trel
