// Processor time for the benchmarks' figures.
#pragma once

#include <time.h>

// A thread's own CPU time, this one's unless another's clock is given: what a
// loaded machine's preemptions do not lengthen. CLOCK_PROCESS_CPUTIME_ID
// gives every thread of the process.
inline double cpu_seconds(clockid_t clock = CLOCK_THREAD_CPUTIME_ID)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
