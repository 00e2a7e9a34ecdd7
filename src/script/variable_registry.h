// The variable registries: built-in variables (getter and setter pairs in 500
// slots), user-variable names (ids from 100000 in order of first use), the
// global scope with its globalvar flags, and variable access by instance selector.
#pragma once

#include "script/rvalue.h"

#include <vector>

class CInstance;
class CVariableList;
class IBuffer;

typedef bool (*TGetVarRoutine)(CInstance* inst, int arrayIndex, RValue* out);
typedef bool (*TSetVarRoutine)(CInstance* inst, int arrayIndex, RValue* value);

constexpr int MAX_BUILTIN_VARIABLES = 500;
constexpr int USER_VARIABLE_BASE = 100000;
// Ids below this are built-in variable slots.
constexpr int BUILTIN_VARIABLE_LIMIT = 10000;

struct RBuiltinVariable {
    char* name;  // managed text
    TGetVarRoutine f_getroutine;
    TSetVarRoutine f_setroutine;
    bool f_canset;
};

// The tables are g_ScriptEngine.variables (engine_state.h).

// ---- built-in variables ---------------------------------------------------
// Refused with "INTERNAL ERROR: Adding too many variables" past 500 slots.
void Variable_BuiltIn_Add(const char* name, TGetVarRoutine getter, TSetVarRoutine setter, bool assignable);
int Variable_BuiltIn_Find(const char* name);
const char* Variable_BuiltIn_Find_Name(int slot);
// Empties every slot (names released).
void FINALIZE_Variable_BuiltIn();

// ---- user variable names --------------------------------------------------
// 100000 + the position of the name, appending it on first use.
int Variable_FindName(const char* name);
int Variable_FindNameNoAlloc(const char* name);
const char* Variable_GetName(int id);
// A built-in variable's slot, else the user variable id (added on first use).
int Code_Variable_Find(const char* name);
const char* Code_Variable_Find_Name(int id);
void FINALIZE_Code_Variable();

// ---- access by instance ---------------------------------------------------
bool Variable_GetValue_Direct(CInstance* inst, int id, int index, RValue* out);
bool Variable_SetValue_Direct(CInstance* inst, int id, int index, RValue* value);
// Selectors: -3 all, 0..99999 an object index, 100000 and up an instance id.
bool Variable_GetValue(int selector, int id, int index, RValue* out);
bool Variable_SetValue(int selector, int id, int index, RValue* value);

// ---- global scope ---------------------------------------------------------
// g_ScriptEngine.variables.Variable_Global, with its globalvar flags globdecl.
// Flag n is set when user variable 100000 + n was declared by globalvar.
struct GlobalDeclFlags {
    int length;
    bool* data;  // managed block
};

void Variable_Global_Init();
// An empty global scope for a new run of the game; the globalvar declarations stay.
void Variable_Global_Reset();
void Variable_Global_Declare(int id);
bool Variable_Global_Declared(int id);
bool Variable_Global_SetVar(int id, int index, RValue* value);
bool Variable_Global_GetVar(int id, int index, RValue* out);
void Variable_Global_Serialise(IBuffer* buffer);
// False (with an error line) when the saved scope is damaged; the scope is then unchanged.
bool Variable_Global_DeSerialise(IBuffer* buffer);

// A global scope read from a save record and not yet in use, so that a saved game takes
// effect only once all of it has been read.
struct SavedGlobalScope {
    SavedGlobalScope();
    ~SavedGlobalScope();
    SavedGlobalScope(const SavedGlobalScope&) = delete;
    SavedGlobalScope& operator=(const SavedGlobalScope&) = delete;
    CVariableList* list;  // owned until applied
    std::vector<bool> flags;
};
// Reads the record of Variable_Global_Serialise; false (with an error line) when damaged.
bool Variable_Global_Read(IBuffer* buffer, SavedGlobalScope* into);
// The read scope becomes the global scope (its variables and globalvar flags).
void Variable_Global_Apply(SavedGlobalScope* scope);
void FINALIZE_Variable_Main();
