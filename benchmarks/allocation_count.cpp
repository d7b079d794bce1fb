// The one file of the benchmark program that replaces the global operator new,
// with the counter that the tests use too.
#include "allocation_count.h"

#include "support/allocation_counter.h"

long vuro_bench::AllocationCount()
{
    return vuro_test::AllocationCount();
}

long vuro_bench::LiveBytes()
{
    return vuro_test::LiveBytes();
}
