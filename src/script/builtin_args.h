// The argument readers and result writers of every built-in binding: the runner's
// conversion rules in one place, each reader named for the conversion it makes.
//
// Every reader takes (argc, args, i) and checks the count, since code from the game
// file is not checked against the registered count: an absent argument reads as 0,
// false or no text. Numbers are read from the real without checking the kind (a
// string reads as 0) unless the reader says it takes a text.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "script/rvalue.h"

class CInstance;
void Error_Show_Action(const char* message, bool fatal);  // script/error.h

// The signature of a binding: BUILTIN(F_DrawSprite) { ... }.
#define BUILTIN(name) void name(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args)

// ---- conversions of a number, as the runner's original 32-bit platform made them:
// a result outside the integer's range (or NaN) gives the integer's lowest value.

// Nearest integer, halves to even.
inline int32_t Round_Int32(double v)
{
    double r = std::nearbyint(v);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return INT32_MIN;
    return static_cast<int32_t>(r);
}

// Narrowed to single precision, then the nearest integer, halves to even.
inline int32_t RoundFloat_Int32(double v)
{
    float f = static_cast<float>(v);
    if (!(f > -2147483648.0f && f < 2147483648.0f)) return INT32_MIN;
    return static_cast<int32_t>(std::nearbyintf(f));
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

// ---- argument readers

inline bool Arg_Present(int argc, int i) { return i >= 0 && i < argc; }

// The real, 0 when absent.
inline double Arg_Real(int argc, const RValue* args, int i) { return Arg_Present(argc, i) ? args[i].GetReal() : 0.0; }

// Coordinates, sizes, scales, angles and alphas of the drawing calls: single precision.
inline float Arg_Float(int argc, const RValue* args, int i) { return static_cast<float>(Arg_Real(argc, args, i)); }

// Ids, indexes, counts and positions: the nearest integer of the double, halves to even.
inline int32_t Arg_Round(int argc, const RValue* args, int i) { return Round_Int32(Arg_Real(argc, args, i)); }

// Whole numbers that the runner narrows to single precision before rounding.
inline int32_t Arg_RoundFloat(int argc, const RValue* args, int i) { return RoundFloat_Int32(Arg_Real(argc, args, i)); }

// Whole numbers that truncate toward zero.
inline int32_t Arg_Trunc(int argc, const RValue* args, int i) { return Trunc_Int32(Arg_Real(argc, args, i)); }
inline int64_t Arg_Trunc64(int argc, const RValue* args, int i) { return Trunc_Int64(Arg_Real(argc, args, i)); }

// Flags: true at 0.5 and above.
inline bool Arg_Flag(int argc, const RValue* args, int i) { return Arg_Real(argc, args, i) >= 0.5; }
// Flags that are true only above 0.5.
inline bool Arg_FlagAbove(int argc, const RValue* args, int i) { return Arg_Real(argc, args, i) > 0.5; }
// Flags read in single precision, true at 0.5 and above.
inline bool Arg_FlagFloat(int argc, const RValue* args, int i) { return Arg_Float(argc, args, i) >= 0.5f; }

// A colour word: rounded in single precision (the drawing calls) or from the double.
inline uint32_t Arg_Colour(int argc, const RValue* args, int i)
{
    return static_cast<uint32_t>(Arg_RoundFloat(argc, args, i));
}
inline uint32_t Arg_ColourRound(int argc, const RValue* args, int i)
{
    return static_cast<uint32_t>(Arg_Round(argc, args, i));
}

// The argument's value as it is, kind and all (the data structures keep values so); an
// absent argument is the real 0.
inline const RValue& Arg_Value(int argc, const RValue* args, int i)
{
    static const RValue absent;
    return Arg_Present(argc, i) ? args[i] : absent;
}

// Whether the argument is present and holds a string.
inline bool Arg_IsText(int argc, const RValue* args, int i)
{
    return Arg_Present(argc, i) && args[i].kind == VALUE_STRING;
}

// Whether the argument is present and holds a real.
inline bool Arg_IsReal(int argc, const RValue* args, int i) { return Arg_Present(argc, i) && args[i].IsReal(); }

// The byte length of a string argument's text; 0 for a real or an absent argument.
inline int Arg_TextLength(int argc, const RValue* args, int i)
{
    return Arg_Present(argc, i) ? args[i].StringLength() : 0;
}

// The text of a string argument, read in place (not to be kept); null for a real, an
// absent argument or a string without text.
inline const char* Arg_Text(int argc, const RValue* args, int i)
{
    return Arg_Present(argc, i) ? args[i].GetString() : nullptr;
}

// The text of a string argument, or null for a real or an absent argument; unlike
// Arg_Text, a string without text reads as "".
inline const char* Arg_StringText(int argc, const RValue* args, int i)
{
    if (!Arg_IsText(argc, args, i)) return nullptr;
    const char* text = args[i].GetString();
    return text ? text : "";
}

// The text of a string argument, or "" where Arg_Text gives null.
inline const char* Arg_TextOrEmpty(int argc, const RValue* args, int i)
{
    const char* text = Arg_Text(argc, args, i);
    return text ? text : "";
}

// Families that check their arguments: exactly strlen(kinds) arguments, each a string
// ('s'), a real ('r') or anything ('*'). A mismatch reports "Illegal argument count" or
// "Illegal argument type" (not fatal) and gives false.
inline bool Arg_CheckKinds(int argc, const RValue* args, const char* kinds)
{
    int expected = 0;
    while (kinds[expected]) ++expected;
    if (argc != expected) {
        Error_Show_Action("Illegal argument count", false);
        return false;
    }
    for (int i = 0; i < expected; ++i) {
        const bool ok = kinds[i] == '*' || (kinds[i] == 's' ? Arg_IsText(argc, args, i) : Arg_IsReal(argc, args, i));
        if (!ok) {
            Error_Show_Action("Illegal argument type", false);
            return false;
        }
    }
    return true;
}

// ---- result writers (the result arrives as the real 0)

inline void Result_Real(RValue& result, double value) { result.SetReal(value); }
// Booleans come back as the reals 1 and 0.
inline void Result_Bool(RValue& result, bool value) { result.SetReal(value ? 1.0 : 0.0); }
// A copy of the text. An empty or null text gives a string value without text, which
// reads as the empty string.
inline void Result_Text(RValue& result, const char* text)
{
    if (text && *text)
        result.SetString(text);
    else
        result.SetStringRef(nullptr);
}
inline void Result_Text(RValue& result, const std::string& text)
{
    if (text.empty())
        result.SetStringRef(nullptr);
    else
        result.SetString(text.data(), text.size());
}
