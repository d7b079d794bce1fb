#include "trel/bandwidth/damper/expopartition_damper.h"

#include "trel/trel_log.h"

namespace DALKVURO::trel {

void CExpopartitionDamper::Repartition()
{
    PlaceFloors("CExpopartitionDamper", "CExpopartitionDamper", 2U);
}

void CExpopartitionDamper::HalveTheDistanceToTheRoof()
{
    const uint32_t height = AtLeastOne(Above(m_roof, m_nextFloor) / 2U);
    DoubleFactor();
    m_currentFloorHeight = height;
    RaiseNextFloor(height);
}

void CExpopartitionDamper::DoubleTheDistanceAboveTheRoof()
{
    HalveFactor();
    const uint32_t height = AtLeastOne(Above(m_nextFloor, m_roof));
    m_currentFloorHeight = height;
    RaiseNextFloor(height);
}

void CExpopartitionDamper::UpdateDampingFactor(uint32_t value)
{
    if (!HasFloors()) {
        return;
    }
    PassFloors(value, [this, value](uint32_t i, uint32_t fc) {
        if (i < fc - 1U) {
            HalveTheDistanceToTheRoof();
        } else if (i == fc - 1U) {
            RaiseNextFloor(m_currentFloorHeight);
            DoubleFactor();
        } else if (i == fc) {
            RaiseNextFloor(m_currentFloorHeight);
        } else {
            DoubleTheDistanceAboveTheRoof();
        }
        LogFloorPassed("CExpopartitionDamper", value);
    });
}

void CExpopartitionDamper::LogFloorPassed(const char* damper, uint32_t value) const
{
    TREL_LOG(DEBUG, damper << "::UpdateDampingFactor: current val = " << value << ", m_nextFloor = " << m_nextFloor
                           << ", m_roof = " << m_roof << ", m_currentFloorHeight = " << m_currentFloorHeight
                           << ", m_dampingFactor = " << m_dampingFactor);
}

}  // namespace DALKVURO::trel
