// Round_Int32 and Trunc_Int32 for the places and boxes of instances, by the processor's own
// conversions where it has them: they round in the current rounding mode (as nearbyint
// does) or toward zero, and give INT32_MIN for what lies outside the 32-bit range or is
// not a number, which is what the two give there. Every collision test and box
// recomputed rounds a few of them, and the library's emulation of nearbyint was a good
// part of that work.
#pragma once

#include "script/builtin_args.h"

#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__SSE2__)
inline int32_t Place_Round(float v) { return _mm_cvtss_si32(_mm_set_ss(v)); }
inline int32_t Place_Round(double v) { return _mm_cvtsd_si32(_mm_set_sd(v)); }
inline int32_t Place_Trunc(float v) { return _mm_cvttss_si32(_mm_set_ss(v)); }
#else
inline int32_t Place_Round(float v) { return Round_Int32(v); }
inline int32_t Place_Round(double v) { return Round_Int32(v); }
inline int32_t Place_Trunc(float v) { return Trunc_Int32(v); }
#endif
