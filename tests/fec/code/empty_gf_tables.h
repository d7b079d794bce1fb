// The field tables are process-wide, and a test that ran before in the same process
// may have filled them. A test of their filling first puts them back as a new process
// has them: zero and not ready.
#pragma once

#include <algorithm>
#include <iterator>

#include "fec/code/gf_tables.h"
#include "fec/code/gf_tables_init.h"
#include "frame/mutex.h"

namespace DALKVURO::test {

inline void EmptyGfTables()
{
    CVuroMutexGuard guard(FecCodecMutex);
    std::fill(std::begin(GfExpTable), std::end(GfExpTable), 0);
    std::fill(std::begin(GfLogTable), std::end(GfLogTable), 0);
    std::fill(std::begin(GfProductTable), std::end(GfProductTable), 0);
    std::fill(std::begin(GfQuotientTable), std::end(GfQuotientTable), 0);
    GfTablesReady = false;
}

}  // namespace DALKVURO::test
