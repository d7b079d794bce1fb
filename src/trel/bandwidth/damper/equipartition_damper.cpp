#include "trel/bandwidth/damper/equipartition_damper.h"

#include "trel/trel_log.h"

namespace DALKVURO::trel {

void CEquipartitionDamper::Repartition()
{
    if (m_maxValueUp <= m_minValueDown) {
        TREL_LOG(WARNING, "CEquipartitionDamper::Repartition, m_maxValueUp <= m_minValueDown!!!"
                              << " m_minValueDown = " << m_minValueDown << ", m_maxValueUp = " << m_maxValueUp
                              << ". Reset oscillation damper!");
        ResetFields();
        return;
    }
    m_roof = m_maxValueUp;
    m_ground = m_minValueDown;
    // The floor count is never 0: its maximum is at least 1.
    m_currentFloorHeight = AtLeastOne((m_roof - m_ground) / m_floorCount);
    m_dampingFactor = DAMPING_FACTOR_MIN;
    m_currentFloor = 1;
    m_nextFloor = m_ground + m_currentFloorHeight;
    TREL_LOG(DEBUG, "COscillationDamper::Down_Inc: m_floorCount = "
                        << m_floorCount << ", m_dampingFactor = " << m_dampingFactor << ", m_roof = " << m_roof
                        << ", m_ground = " << m_ground << ", m_currentFloorHeight = " << m_currentFloorHeight
                        << ", m_nextFloor = " << m_nextFloor);
}

void CEquipartitionDamper::UpdateDampingFactor(uint32_t value)
{
    if (!HasFloors()) {
        return;
    }
    PassFloors(value, [this, value](uint32_t i, uint32_t fc) {
        if (i > fc) {
            HalveFactor();
        }
        RaiseNextFloor(m_currentFloorHeight);
        if (i < fc) {
            DoubleFactor();
        }
        TREL_LOG(DEBUG, "CEquipartitionDamper::UpdateDampingFactor: current value = "
                            << value << ", m_dwNextFloor = " << m_nextFloor << ", m_dwRoof = " << m_roof
                            << ", m_dwCurrentFloorHeight = " << m_currentFloorHeight
                            << ", m_dwDampingFactor = " << m_dampingFactor);
    });
}

}  // namespace DALKVURO::trel
