#include "trel/bandwidth/damper/oscillation_damper.h"

#include <algorithm>

#include "trel/trel_log.h"

namespace DALKVURO::trel {

COscillationDamper::COscillationDamper(uint32_t floorCountMax, uint32_t floorCountMin)
    : FLOOR_COUNT_MAX(AtLeastOne(floorCountMax)), FLOOR_COUNT_MIN(floorCountMin)
{
}

void COscillationDamper::ResetFields()
{
    m_roof = 0;
    m_ground = 0;
    m_floorCount = 1;
    m_nextFloor = 0;
    m_currentFloor = 1;
    m_currentFloorHeight = 0;
    m_maxValueUp = 0;
    m_minValueDown = NO_VALUE_DOWN;
    m_dampingFactor = DAMPING_FACTOR_MIN;
}

void COscillationDamper::OnReset()
{
    if (m_state != Init) {
        ResetFields();
        m_state = Init;
    }
}

void COscillationDamper::OnIncrease(uint32_t value)
{
    if (m_state == Down) {
        Down_Inc(value);
    } else {
        m_maxValueUp = std::max(m_maxValueUp, value);
    }
    m_state = Up;
    UpdateDampingFactor(value);
}

void COscillationDamper::OnDecrease(uint32_t value)
{
    if (m_state == Init) {
        return;
    }
    m_minValueDown = std::min(m_minValueDown, value);
    m_state = Down;
}

uint32_t COscillationDamper::GetDampingFactor()
{
    if (m_dampingFactor < DAMPING_FACTOR_MIN) {
        // The factor doubled past 32 bits.
        TREL_LOG(WARNING,
                 "COscillationDamper::GetDampingFactor(), m_dampingFactor < DAMPING_FACTOR_MIN!!!"
                 ". return DAMPING_FACTOR_MIN instead");
        m_dampingFactor = DAMPING_FACTOR_MIN;
    }
    return m_dampingFactor;
}

void COscillationDamper::Down_Inc(uint32_t value)
{
    if (m_minValueDown > m_maxValueUp) {
        TREL_LOG(WARNING, "COscillationDamper::Down_Inc, m_dwMinValueDown > m_dwMaxValueUp!!!"
                              << " m_dwMinValueDown = " << m_minValueDown << ", m_dwMaxValueUp = " << m_maxValueUp
                              << ". Reset oscillation damper!");
        ResetFields();
    }
    AdaptFloorCount();
    Repartition();
    m_maxValueUp = value;
    m_minValueDown = NO_VALUE_DOWN;
}

// The height and the sums of the nearness test are taken in 32 bits and may wrap.
// The floor count may stand at the largest number (a minimum of 0xFFFFFFFF puts it
// there), so its step up saturates: wrapped to 0, it would leave no floors to divide by.
void COscillationDamper::AdaptFloorCount()
{
    const uint32_t height = m_roof - m_ground;
    const bool near =
        m_maxValueUp <= m_roof + height && m_maxValueUp + height >= m_roof && m_minValueDown + height >= m_ground;
    const uint32_t oneMore = SaturatingAdd(m_floorCount, 1U);
    if (near) {
        m_floorCount = std::min(oneMore, FLOOR_COUNT_MAX);
    } else {
        m_floorCount = std::max(oneMore / 2U, FLOOR_COUNT_MIN);
    }
}

void COscillationDamper::PlaceFloors(const char* damper, const char* floorsLine, uint32_t rangeDivisor)
{
    if (m_maxValueUp <= m_minValueDown) {
        TREL_LOG(WARNING, damper << "::Repartition, m_maxValueUp <= m_minValueDown!!!"
                                 << " m_minValueDown = " << m_minValueDown << ", m_maxValueUp = " << m_maxValueUp
                                 << ". Reset oscillation damper!");
        ResetFields();
        return;
    }
    m_roof = m_maxValueUp;
    m_ground = m_minValueDown;
    m_currentFloorHeight = AtLeastOne((m_roof - m_ground) / rangeDivisor);
    m_dampingFactor = DAMPING_FACTOR_MIN;
    m_currentFloor = 1;
    m_nextFloor = m_ground + m_currentFloorHeight;
    TREL_LOG(DEBUG, floorsLine << "::Down_Inc: m_floorCount = " << m_floorCount
                               << ", m_dampingFactor = " << m_dampingFactor << ", m_roof = " << m_roof
                               << ", m_ground = " << m_ground << ", m_currentFloorHeight = " << m_currentFloorHeight
                               << ", m_nextFloor = " << m_nextFloor);
}

bool COscillationDamper::HasFloors() const
{
    return m_state != Init && m_roof > 0 && m_ground > 0 && m_roof >= m_ground && m_nextFloor > 0 &&
           m_currentFloor > 0 && m_currentFloorHeight > 0 && m_dampingFactor > 0;
}

}  // namespace DALKVURO::trel
