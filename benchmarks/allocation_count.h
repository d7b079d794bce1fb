// Every allocation of the benchmark program is counted: allocation_count.cpp
// replaces the global operator new once for all benchmarks. A benchmark reads
// the count before and after its timed loop and reports the difference.
#pragma once

namespace vuro_bench {

long AllocationCount();

}  // namespace vuro_bench
