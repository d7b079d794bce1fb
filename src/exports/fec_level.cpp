#include "fec/level/fec_level.h"

#include "vuro/fec_level.h"

// In C++ VuroFecLevel names the library class, so each export is a plain call.

VuroFecLevel* newVuroFecLevel(void)
{
    return new VuroFecLevel();
}
void deleteVuroFecLevel(VuroFecLevel* level)
{
    delete level;
}

int VuroFecLevel_BlockProtectionLevel(VuroFecLevel* level, uint32_t rate, uint8_t k, uint32_t nowMs,
                                      uint32_t packetBytes)
{
    return level->BlockProtectionLevel(rate, k, nowMs, packetBytes);
}
void VuroFecLevel_setMaxN(VuroFecLevel* level, uint32_t maxN)
{
    level->setMaxN(maxN);
}
void VuroFecLevel_setMaxFecRate(VuroFecLevel* level, uint32_t bitsPerSecond)
{
    level->setMaxFecRate(bitsPerSecond);
}
uint32_t VuroFecLevel_maxFecRate(const VuroFecLevel* level)
{
    return level->maxFecRate();
}
void VuroFecLevel_setFecFillLevel(VuroFecLevel* level, uint32_t fillLevel)
{
    level->setFecFillLevel(fillLevel);
}
void VuroFecLevel_setForceFecProtection(VuroFecLevel* level, uint32_t fillLevel)
{
    level->setForceFecProtection(fillLevel);
}
void VuroFecLevel_setMinimumFecBurstProt(VuroFecLevel* level, uint32_t packets)
{
    level->setMinimumFecBurstProt(packets);
}
void VuroFecLevel_setFecFactor(VuroFecLevel* level, float factor)
{
    level->setFecFactor(factor);
}
