// Fourth compile phase: rewrites the syntax tree in place: `var` locals,
// constant instances, constant folding and constant case labels.
#pragma once

#include <vector>

#include "script/rvalue.h"
#include "script/token.h"

class CCode;

// The ids declared with `var` so far in the current compile (an id may repeat)
// are g_ScriptEngine.compiler.locvar.

bool Code_Optimize(CCode* code, RToken* root);

// Fold one operation on constant values; the result replaces the (first)
// value. A bad operand reports at `position` and returns false.
bool PerformUnaryOperation(CCode* code, int position, int op, RValue* value);
bool PerformBinaryOperation(CCode* code, int position, int op, RValue* left, RValue* right);

void FINALIZE_Code_Phase4();
