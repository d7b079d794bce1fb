#include "trel/bandwidth/damper/equipartition_damper.h"

#include "trel/trel_log.h"

namespace DALKVURO::trel {

void CEquipartitionDamper::Repartition()
{
    // The floor count is never 0: its maximum is at least 1.
    PlaceFloors("CEquipartitionDamper", "COscillationDamper", m_floorCount);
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
