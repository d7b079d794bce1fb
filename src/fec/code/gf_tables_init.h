// The one-time filling of the field tables, guarded by FecCodecMutex.
#pragma once

namespace DALKVURO {

// Set, under FecCodecMutex, once both pairs of field tables are complete.
extern bool GfTablesReady;

// Fills the tables unless they are ready; the caller holds FecCodecMutex.
void FillGfTablesLocked();

// Takes FecCodecMutex and fills the tables unless they are ready; returns 0.
int InitGfTables();

}  // namespace DALKVURO
