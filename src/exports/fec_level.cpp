/*
 * Gives C callers a handle to the FEC protection-level calculator. The caller creates it, tunes it
 * through the setters, asks it for the protection of a block, and finally hands it back for
 * deletion. Arguments and results pass through unchanged: nothing here clamps or converts a value,
 * so limits and state are a matter for the library class.
 */
#include "fec/level/fec_level.h"

#include "vuro/fec_level.h"

// In C++ VuroFecLevel names the library class, so each export is a plain call.
// A NULL calculator does nothing and answers 0.

VuroFecLevel* newVuroFecLevel(void)
{
    return new VuroFecLevel();
}
void deleteVuroFecLevel(VuroFecLevel* level)
{
    // Delete ignores a null pointer, so no check is needed. The handle must not be used after this
    // call.
    delete level;
}

int VuroFecLevel_BlockProtectionLevel(VuroFecLevel* level, uint32_t rate, uint8_t k, uint32_t nowMs,
                                      uint32_t packetBytes)
{
    return level != nullptr ? level->BlockProtectionLevel(rate, k, nowMs, packetBytes) : 0;
}
void VuroFecLevel_setMaxN(VuroFecLevel* level, uint32_t maxN)
{
    if (level != nullptr) {
        level->setMaxN(maxN);
    }
}
void VuroFecLevel_setMaxFecRate(VuroFecLevel* level, uint32_t bitsPerSecond)
{
    if (level != nullptr) {
        level->setMaxFecRate(bitsPerSecond);
    }
}
uint32_t VuroFecLevel_maxFecRate(const VuroFecLevel* level)
{
    // A 0 can also mean that no calculator was given, so it does not prove that the stored rate is
    // 0.
    return level != nullptr ? level->maxFecRate() : 0;
}
void VuroFecLevel_setFecFillLevel(VuroFecLevel* level, uint32_t fillLevel)
{
    if (level != nullptr) {
        level->setFecFillLevel(fillLevel);
    }
}
void VuroFecLevel_setForceFecProtection(VuroFecLevel* level, uint32_t fillLevel)
{
    if (level != nullptr) {
        level->setForceFecProtection(fillLevel);
    }
}
void VuroFecLevel_setMinimumFecBurstProt(VuroFecLevel* level, uint32_t packets)
{
    if (level != nullptr) {
        level->setMinimumFecBurstProt(packets);
    }
}
void VuroFecLevel_setFecFactor(VuroFecLevel* level, float factor)
{
    if (level != nullptr) {
        level->setFecFactor(factor);
    }
}
