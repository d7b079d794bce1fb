// A damper whose first floors halve the distance to the roof, as the
// exponential damper's do, and whose remaining floors below the roof share the
// rest equally.
#pragma once

#include <cstdint>

#include "trel/bandwidth/damper/expopartition_damper.h"

namespace DALKVURO::trel {

class CHybridpartitionDamper : public CExpopartitionDamper {
public:
    // `floorCountExpo` floors halve the distance (0 counts as 1). A maximum below
    // the minimum, or not above the halving floors, is warned about here and
    // keeps the factor at 1.
    CHybridpartitionDamper(uint32_t floorCountMax, uint32_t floorCountMin, uint32_t floorCountExpo);

    void UpdateDampingFactor(uint32_t value) override;

private:
    bool IsMisconfigured() const { return FLOOR_COUNT_MAX < FLOOR_COUNT_MIN || FLOOR_COUNT_MAX <= FLOOR_COUNT_EXPO; }

    const uint32_t FLOOR_COUNT_EXPO;
};

}  // namespace DALKVURO::trel
