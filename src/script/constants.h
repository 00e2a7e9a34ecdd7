// The constant table of the script engine: the built-in constants entered at
// start-up, extension and user constants entered while the game is prepared,
// and the name lookup that tries the game's resource names first.
#pragma once

#include "script/rvalue.h"

// The table itself is g_ScriptEngine.constants (engine_state.h).

// The built-in constants entered by INITIALIZE_Code_Constant before the
// device and system constants: 358, or 356 under the workshop flag.
constexpr int BUILTIN_CONSTANTS = 358;

void AddConstant(const char* name, const RValue& value);
void AddRealConstant(const char* name, double value);
void AddStringConstant(const char* name, const char* text);
// Not empty, an ASCII letter or '_' first, then letters, digits and '_'.
bool CheckConstName(const char* name);
// Evaluates a value text as an expression; false when it does not compile
// (the value is then untouched). Each call advances the "Constant.%d" counter.
bool ComputeConstValue(const char* text, RValue* value);
// A user or extension constant; false (after a message) for an invalid name.
bool Code_Constant_Add(const char* name, const char* valueText);
// A resource index by name (objects, sprites, sounds, audio, backgrounds,
// paths, fonts, timelines, scripts, rooms), else the newest constant of that
// name. On failure the value is left a real (a string it held is released).
bool Code_Constant_Find(const char* name, RValue* value);
// How Code_Constant_Find looks a name up among the resources: an index, -1 when
// none. The game data installs its finder (src/gamedata/object.cpp); until then no
// name is a resource. Returns the finder it replaces; null puts back the one that finds none.
typedef int (*ConstantResourceFinder)(const char* name);
ConstantResourceFinder Code_Constant_SetResourceFinder(ConstantResourceFinder finder);
// The newest constant whose name matches ignoring case; resources are not consulted.
const RValue* Code_Constant_Find_IgnoreCase(const char* name);
void INITIALIZE_Code_Constant();
void FINALIZE_Code_Constant();
// The rows INITIALIZE_Code_Constant appends last, after the built-in constants: the
// networking layer's device and system constants, which it hands in at program start (a
// static installer in src/network/kavo_builtins.cpp). Null: none.
void Constant_SetTrailingRows(void (*adds)());

// How value texts are evaluated: compile the text as an expression block
// named name and run it with a temporary instance as self and other.
typedef bool (*ConstantEvaluator)(const char* text, const char* name, RValue* value);
// The engine's evaluator compiles the text as an expression and runs it once;
// tests may put another in its place, and null puts the engine's back.
bool Code_Constant_EvaluateText(const char* text, const char* name, RValue* value);
void Code_Constant_SetEvaluator(ConstantEvaluator evaluator);
// The counter that numbers the evaluator's blocks.
int Code_Constant_EvaluationCount();
