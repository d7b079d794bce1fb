// Every allocation of the benchmark program is counted, with the bytes it holds
// until it is freed: allocation_count.cpp replaces the global operator new once
// for all benchmarks. A benchmark reads a figure before and after what it
// measures and reports the difference.
#pragma once

namespace vuro_bench {

long AllocationCount();
// The bytes the program's allocations hold now, as asked for.
long LiveBytes();

}  // namespace vuro_bench
