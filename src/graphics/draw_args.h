// Argument readers of the drawing family's bindings. Every read checks the count (code
// from the game file is not checked against the registered count): a missing argument
// reads as 0. Numbers come from the real without a check of the kind.
#pragma once

#include "script/builtin_args.h"

#include <cmath>
#include <cstdint>

// Coordinates, sizes, scales, angles, alphas: single precision.
inline float ArgF(int argc, const RValue* args, int i) { return static_cast<float>(Arg_Real(argc, args, i)); }

// Whole numbers: narrowed to single precision, then rounded (halves to even).
inline int ArgI(int argc, const RValue* args, int i)
{
    float f = ArgF(argc, args, i);
    if (!(f > -2147483648.0f && f < 2147483648.0f)) return INT32_MIN;
    return static_cast<int>(std::nearbyintf(f));
}

// Whole numbers rounded from the double itself.
inline int ArgID(int argc, const RValue* args, int i) { return Round_Int32(Arg_Real(argc, args, i)); }

inline uint32_t ArgColour(int argc, const RValue* args, int i) { return static_cast<uint32_t>(ArgI(argc, args, i)); }
inline uint32_t ArgColourD(int argc, const RValue* args, int i) { return static_cast<uint32_t>(ArgID(argc, args, i)); }

// Outline, up, show, absolute and texture flags: true at 0.5 and above in single precision.
inline bool ArgFlag(int argc, const RValue* args, int i) { return ArgF(argc, args, i) >= 0.5f; }
// Colour-write and alpha-test flags: true above 0.5.
inline bool ArgFlagAbove(int argc, const RValue* args, int i) { return Arg_Real(argc, args, i) > 0.5; }

// The text of an argument for drawing: a string's text (empty without one); a real as a
// whole number when single precision holds one exactly, else with two decimals of its
// single-precision value. Cut to size - 1 characters.
void GetTextFromArg(const RValue* value, int size, char* buffer);
