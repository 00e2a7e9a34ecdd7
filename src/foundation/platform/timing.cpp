// The microsecond clock on CLOCK_MONOTONIC. Waits sleep to their deadline on the same
// clock, so a waiting runner takes no CPU time; the thread's timer slack is made as small
// as the kernel allows so that a sleep ends within a few microseconds of its deadline.
#include "foundation/timing.h"

#include <sys/prctl.h>

#include <cerrno>
#include <ctime>

void Timing_Init() { prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL); }

uint64_t Timing_Time()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

uint64_t Timing_Wait(int64_t microseconds)
{
    uint64_t start = Timing_Time();
    if (microseconds <= 0) return start;
    const uint64_t deadline = start + static_cast<uint64_t>(microseconds);
    const timespec until{static_cast<time_t>(deadline / 1000000u), static_cast<long>(deadline % 1000000u) * 1000};
    // An absolute deadline is not stretched by the time a signal handler takes.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {}
    uint64_t now = Timing_Time();
    // The microsecond reading may round below a deadline the sleep passed by nanoseconds.
    while (now < deadline) now = Timing_Time();
    return now;
}

void Timing_Sleep(int64_t microseconds) { Timing_Wait(microseconds); }
