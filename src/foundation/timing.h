// The runner's 64-bit microsecond clock over the monotonic clock, and the
// waits that pace frames and serve the sleep built-ins.
#pragma once

#include <cstdint>

void Timing_Init();
// Microseconds since an arbitrary fixed point; never goes backwards.
uint64_t Timing_Time();
// Waits until the clock has advanced by at least the amount and returns the
// last reading; returns at once for 0 or a negative amount.
uint64_t Timing_Wait(int64_t microseconds);
void Timing_Sleep(int64_t microseconds);
