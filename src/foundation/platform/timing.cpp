// The microsecond clock on CLOCK_MONOTONIC. Waits sleep for most of their
// time and spin only for the last stretch, so a waiting runner keeps its
// precision without burning a whole core.
#include "foundation/timing.h"

#include <ctime>

namespace {
// Sleeps cannot be trusted closer than this to the deadline.
constexpr int64_t kSpinMicroseconds = 2000;
}  // namespace

void Timing_Init() {}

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
    uint64_t deadline = start + static_cast<uint64_t>(microseconds);
    uint64_t now = start;
    while (now < deadline) {
        int64_t left = static_cast<int64_t>(deadline - now);
        if (left > kSpinMicroseconds) {
            int64_t nap = left - kSpinMicroseconds;
            timespec ts{static_cast<time_t>(nap / 1000000), static_cast<long>((nap % 1000000) * 1000)};
            nanosleep(&ts, nullptr);
        }
        now = Timing_Time();
    }
    return now;
}

void Timing_Sleep(int64_t microseconds) { Timing_Wait(microseconds); }
