// Argument helpers of the resource built-ins: indices and numbers rounded from the double
// (halves to even), plain flags true above 0.5, "at least" flags true from 0.5, texts
// only from strings (a real reads as no text). Missing arguments read as 0 or no text.
#pragma once

#include "script/builtin_args.h"

inline int Res_Int(int argc, const RValue* args, int i) { return Round_Int32(Arg_Real(argc, args, i)); }
inline bool Res_Flag(int argc, const RValue* args, int i) { return Arg_Real(argc, args, i) > 0.5; }
inline bool Res_FlagAtLeast(int argc, const RValue* args, int i) { return Arg_Real(argc, args, i) >= 0.5; }
inline const char* Res_Text(int argc, const RValue* args, int i) { return Arg_Text(argc, args, i); }
inline void Res_Name(RValue& result, const char* name) { result.SetString(name ? name : ""); }

#define RESOURCE_BINDING(name) void name(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
