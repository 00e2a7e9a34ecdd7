// The script engine's state and its one reset.
#include "script/engine_state.h"

#include <new>

#include "foundation/memory_manager.h"
#include "script/arguments.h"
#include "script/constants.h"
#include "script/error.h"
#include "script/extension.h"
#include "script/function_registry.h"
#include "script/script.h"
#include "script/variable_list.h"
#include "script/variable_registry.h"

// Defines the engine's one state object and resets it in place. constinit has it ready before any
// dynamic initialiser runs. The reset frees what the tables own while their pointers are still
// there, rebuilds the object, then restores the values that must survive.
constinit ScriptEngineState g_ScriptEngine;

void ScriptEngine_Reset()
{
    ScriptEngineState& s = g_ScriptEngine;
    // What the tables own.
    FINALIZE_Code_Function();
    FINALIZE_Variable_Main();
    for (int i = 0; i < s.variables.VarNumb; ++i) MemoryManager::Free(s.variables.VarNames[i]);
    MemoryManager::Free(s.variables.VarNames);
    FINALIZE_Code_Constant();
    Script_Free();
    Extension_Reset();
    FINALIZE_Code_Main();
    MemoryManager::Free(s.compiler.g_pScript);
    // Runs to g_numLocalVars, not g_localVarsSP, so lists kept for reuse are deleted too.
    for (int i = 0; i < s.vm.g_numLocalVars; ++i) delete s.vm.g_ppLocalVars[i];
    MemoryManager::Free(s.vm.g_ppLocalVars);
    Error_Reset();

    // A fresh state (the native functions go with the old one), but for what
    // outlives a reset.
    const CodeBlockState code = s.code;
    const uint64_t variablesGeneration = s.variables.g_builtinVariablesGeneration;
    const uint32_t declarationsGeneration = s.variables.globdeclGeneration;
    const uint64_t codeGeneration = s.vm.g_VMCodeGeneration;
    // Assignment is deleted, so the object is destroyed and rebuilt at the same address; its raw
    // pointers free nothing themselves.
    s.~ScriptEngineState();
    new (&s) ScriptEngineState();
    s.code = code;
    // One past the saved count: 5 becomes 6, not the fresh 1, which decoded code might still
    // remember.
    s.variables.g_builtinVariablesGeneration = variablesGeneration + 1;
    s.variables.globdeclGeneration = declarationsGeneration + 1;
    s.vm.g_VMCodeGeneration = codeGeneration + 1;
}
