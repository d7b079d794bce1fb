// A damper whose floors halve the remaining distance to the roof, so that the
// factor doubles ever faster as the value nears the last top; above the roof the
// floors double in height again.
#pragma once

#include <cstdint>

#include "trel/bandwidth/damper/oscillation_damper.h"

namespace DALKVURO::trel {

class CExpopartitionDamper : public COscillationDamper {
public:
    CExpopartitionDamper(uint32_t floorCountMax, uint32_t floorCountMin)
        : COscillationDamper(floorCountMax, floorCountMin)
    {
    }

    void Repartition() override;
    void UpdateDampingFactor(uint32_t value) override;

protected:
    // The floor below the roof that halves the distance left; the factor doubles.
    void HalveTheDistanceToTheRoof();
    // A floor as high as the distance above the roof; the factor halves.
    void DoubleTheDistanceAboveTheRoof();
    void LogFloorPassed(const char* damper, uint32_t value) const;
};

}  // namespace DALKVURO::trel
