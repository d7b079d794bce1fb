#include "trel/bandwidth/damper/hybridpartition_damper.h"

#include "trel/trel_log.h"

namespace DALKVURO::trel {

CHybridpartitionDamper::CHybridpartitionDamper(uint32_t floorCountMax, uint32_t floorCountMin, uint32_t floorCountExpo)
    : CExpopartitionDamper(floorCountMax, floorCountMin), FLOOR_COUNT_EXPO(AtLeastOne(floorCountExpo))
{
    if (IsMisconfigured()) {
        TREL_LOG(WARNING, "CHybridpartitionDamper: Warning!!! FLOOR_COUNT_MAX = "
                              << FLOOR_COUNT_MAX << ", FLOOR_COUNT_MIN = " << FLOOR_COUNT_MIN
                              << ", FLOOR_COUNT_EXPO = " << FLOOR_COUNT_EXPO);
    }
}

void CHybridpartitionDamper::UpdateDampingFactor(uint32_t value)
{
    if (!HasFloors()) {
        return;
    }
    if (IsMisconfigured()) {
        m_dampingFactor = DAMPING_FACTOR_MIN;
        return;
    }
    const uint32_t e = FLOOR_COUNT_EXPO;
    PassFloors(value, [this, value, e](uint32_t i, uint32_t fc) {
        if (i < e) {
            HalveTheDistanceToTheRoof();
        } else if (i == e) {
            // The rest of the way to the roof, in equal floors.
            DoubleFactor();
            if (fc - e != 0) {
                const uint32_t height = AtLeastOne(Above(m_roof, m_nextFloor) / (fc - e));
                m_currentFloorHeight = height;
                RaiseNextFloor(height);
            }
        } else if (i < fc) {
            RaiseNextFloor(m_currentFloorHeight);
            DoubleFactor();
        } else if (i == fc) {
            RaiseNextFloor(m_currentFloorHeight);
        } else if (i < 2U * fc - e) {
            HalveFactor();
            RaiseNextFloor(m_currentFloorHeight);
        } else {
            DoubleTheDistanceAboveTheRoof();
        }
        LogFloorPassed("CHybridpartitionDamper", value);
    });
}

}  // namespace DALKVURO::trel
