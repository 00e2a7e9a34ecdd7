// The date_* built-ins. A date-time is a real counting days since
// 1899-12-30 00:00, the time of day as the fraction.
#pragma once

#include <cstdint>

// Registers the 47 date_* built-ins in their fixed order; the misc family's
// registration calls it after its own rows.
void InitDateFunctions();

// Conversions between the C library's seconds since 1970-01-01 00:00 UTC and
// date-times. A date-time names the second it lies in; one whose seconds the
// C library cannot split reads as -2147483648 seconds (1901-12-13 20:45:52 UTC).
double Date_FromSeconds(int64_t seconds);
int64_t Date_ToSeconds(double datetime);
