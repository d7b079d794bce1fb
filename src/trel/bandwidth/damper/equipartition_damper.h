// A damper whose floors all have the same height: the range of the last
// oscillation divided by the floor count.
#pragma once

#include <cstdint>

#include "trel/bandwidth/damper/oscillation_damper.h"

namespace DALKVURO::trel {

class CEquipartitionDamper : public COscillationDamper {
public:
    CEquipartitionDamper(uint32_t floorCountMax, uint32_t floorCountMin)
        : COscillationDamper(floorCountMax, floorCountMin)
    {
    }

    void Repartition() override;
    void UpdateDampingFactor(uint32_t value) override;
};

}  // namespace DALKVURO::trel
