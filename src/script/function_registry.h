// The registry of built-in functions: the table every subsystem fills at
// start-up with Function_Add, whose order fixes each built-in's index, and the
// name lookup that resolves a call to a built-in, a script or an extension.
#pragma once

#include <cstdint>

struct RValue;
class CInstance;

// A built-in binding. The result arrives as the real 0; a string stored in it
// becomes the caller's. args holds argc values, the first argument first; the
// caller releases them after the call, so a binding keeps copies.
typedef void (*TRoutine)(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);

// Callable index spaces.
constexpr int CALLABLE_SCRIPT_BASE = 100000;
constexpr int CALLABLE_EXTENSION_BASE = 500000;

struct RFunction {
    char f_name[64];
    TRoutine f_routine;
    int32_t f_argnumb;  // -1 = any number
};

// The table is g_ScriptEngine.functions (engine_state.h).

// Appends a built-in; argc -1 accepts any number of arguments.
void Function_Add(const char* name, TRoutine routine, int argc);

// One row of a family's registration table.
struct FunctionEntry {
    const char* name;
    TRoutine routine;
    int argc;
};
// Registers a family's table in its order, which fixes the indexes.
template <int N>
void Function_Add_Table(const FunctionEntry (&table)[N])
{
    for (const FunctionEntry& entry : table) Function_Add(entry.name, entry.routine, entry.argc);
}
// The argument count the compiler demands: -1 for scripts, the extension's
// count from 500000, -100 for a built-in index outside the table.
int Function_GetArguments(int index);
// A script (100000 + n), then an extension function (500000 + n), then the
// first built-in of exactly that name. False with index -1 when none.
bool Code_Function_Find(const char* name, int* index);
// Hands out a built-in's record; writes nothing for an index outside the table.
void Code_Function_GET_the_function(int index, const char** name, TRoutine* routine, int* argc);
void FINALIZE_Code_Function();

// What the lookup asks of the script table and the extension packages.
int Script_Find(const char* name);
int Extension_Function_GetId(const char* name);
int Extension_Function_GetArguments(int id);

// Test tools: a script known only by its name (it has no code), and a package
// of one library function of that name and count, with the next free id.
void MinimalScript_Add(const char* name);
void MinimalScript_Clear();
void MinimalExtension_Add(const char* name, int argc);
void MinimalExtension_Clear();
