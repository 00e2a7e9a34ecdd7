// What the tables of built-in variable rows share: the row record, their registration in
// order and the value conversions of the getters and setters.
#pragma once

#include "script/builtin_args.h"
#include "script/rvalue.h"
#include "script/variable_registry.h"

#include <cstddef>

// One row: a read-only row has no setter.
struct VariableRow {
    const char* name;
    TGetVarRoutine get;
    TSetVarRoutine set;
};

// Adds the rows in their order; a row is assignable when it has a setter.
template <size_t N>
void Variable_Rows_Add(const VariableRow (&rows)[N])
{
    for (const VariableRow& row : rows) Variable_BuiltIn_Add(row.name, row.get, row.set, row.set != nullptr);
}

// ---- getters

inline bool Var_Real(RValue* out, double value)
{
    out->SetReal(value);
    return true;
}
// A string value with its own copy of the text; no text (or an empty one) reads as the
// empty string.
inline bool Var_Text(RValue* out, const char* text)
{
    Result_Text(*out, text);
    return true;
}

// ---- setters: only the real part counts, whatever the value's kind

inline double Var_Value(const RValue* v) { return v->GetReal(); }
inline float Var_Single(const RValue* v) { return static_cast<float>(v->GetReal()); }
// Whole numbers of the run's global rows: rounded from the double, halves to even.
inline int Var_Round(const RValue* v) { return Round_Int32(v->GetReal()); }
// Whole numbers of an instance: narrowed to single precision, then rounded.
inline int Var_RoundSingle(const RValue* v) { return RoundFloat_Int32(v->GetReal()); }
