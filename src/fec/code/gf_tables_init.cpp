/*
 * Builds the field tables on the first call and skips later ones, raising the flag only after both
 * builders have finished.
 */
#include "fec/code/gf_tables_init.h"

#include "fec/code/gf_tables.h"
#include "frame/mutex.h"

namespace DALKVURO {

bool GfTablesReady = false;

void FillGfTablesLocked()
{
    if (!GfTablesReady) {
        BuildGfExpLogTables();
        BuildGfProductTables();
        GfTablesReady = true;
    }
}

int InitGfTables()
{
    CVuroMutexGuard guard(FecCodecMutex);
    FillGfTablesLocked();
    return 0;
}

}  // namespace DALKVURO
