// Argument and result helpers for built-in bindings: the runner's conversion
// rules in one place. Numbers are read from the real without checking the
// kind (a string reads as 0) unless the built-in takes a text.
#pragma once

#include <cmath>
#include <cstdint>

#include "script/rvalue.h"

// The number of argument i.
inline double Arg_Real(const RValue* args, int i)
{
    return args[i].GetReal();
}

// The number of argument i, or 0 when the call passed fewer arguments (code
// from the game file is not checked against the registered count).
inline double Arg_Real(int argc, const RValue* args, int i)
{
    return i < argc ? args[i].GetReal() : 0.0;
}

// The text of argument i, or null when the call passed fewer arguments.
inline const char* Arg_Text(int argc, const RValue* args, int i)
{
    return i < argc ? args[i].GetString() : nullptr;
}

// Conversions to integers as the runner's original 32-bit platform made
// them: a result outside the integer's range (or NaN) gives its lowest value.
// lrint: nearest, halves to even.
inline int32_t Round_Int32(double v)
{
    double r = std::nearbyint(v);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return INT32_MIN;
    return static_cast<int32_t>(r);
}

// Truncation toward zero.
inline int32_t Trunc_Int32(double v)
{
    double t = std::trunc(v);
    if (!(t >= -2147483648.0 && t <= 2147483647.0)) return INT32_MIN;
    return static_cast<int32_t>(t);
}

inline int64_t Trunc_Int64(double v)
{
    if (!(v > -9223372036854775808.0 && v < 9223372036854775808.0)) return INT64_MIN;
    return static_cast<int64_t>(v);
}

// A whole number: narrowed to single precision, then rounded to the nearest
// integer with halves to even.
inline int Arg_Int(const RValue* args, int i)
{
    float f = static_cast<float>(args[i].GetReal());
    if (!(f > -2147483648.0f && f < 2147483648.0f)) return INT32_MIN;
    return static_cast<int>(std::nearbyintf(f));
}

// A whole number rounded from the full double, halves to even (for the
// built-ins that do not narrow first).
inline int Arg_IntDouble(const RValue* args, int i)
{
    return Round_Int32(args[i].GetReal());
}

// A flag: true at 0.5 and above.
inline bool Arg_Flag(const RValue* args, int i)
{
    return args[i].GetReal() >= 0.5;
}

inline bool Arg_IsString(const RValue* args, int i)
{
    return args[i].kind == VALUE_STRING;
}

// The text of argument i, read in place (not to be kept); null for a real or an absent string.
inline const char* Arg_Text(const RValue* args, int i)
{
    return args[i].GetString();
}

// Booleans come back as the reals 1 and 0.
inline void Result_Bool(RValue& result, bool value)
{
    result.SetReal(value ? 1.0 : 0.0);
}
