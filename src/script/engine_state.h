// The script engine's mutable state in one place: the registries of built-in
// functions, built-in variables, user-variable names and constants, the global
// scope, the argument slots, the script table, the extension packages and the
// native functions, the compiler's working state, the live code blocks, and the
// interpreter's (running frames, local-variable lists, with loops, texts, the
// debugger's breakpoints and stepping). Each unit reaches its part as
// g_ScriptEngine.<part>.<field>; the fields keep the names the design gives them.
// Error reporting keeps its own ErrorState (error.h), which the reset clears too.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "script/arguments.h"
#include "script/constants.h"
#include "script/external.h"
#include "script/variable_registry.h"
#include "script/vm.h"

class CCode;
class CExtensionPackage;
class CInstance;
class CInstanceBase;
class CScript;
class CVariableList;
struct RFunction;

// The registry of built-in functions (function_registry.cpp).
struct FunctionTableState {
    RFunction* the_functions = nullptr;  // managed block of `capacity` records
    int the_numb = 0;
    int capacity = 0;
};

// Built-in variables, user-variable names and the global scope (variable_registry.cpp,
// variable_list.cpp).
struct VariableTableState {
    RBuiltinVariable builtin_variables[MAX_BUILTIN_VARIABLES] = {};
    int builtin_numb = 0;
    // Changes whenever a built-in variable is registered or the table emptied
    // (the interpreter's decoded code relies on the getters it saw until then);
    // it only grows, across resets too.
    uint64_t g_builtinVariablesGeneration = 1;
    char** VarNames = nullptr;  // managed texts, in id order
    int VarNumb = 0;
    CVariableList* Variable_Global = nullptr;
    GlobalDeclFlags globdecl = {0, nullptr};
    // Changes whenever a globalvar flag may have become set (the interpreter's
    // decoded code remembers that a variable was undeclared until then); it
    // only grows, across resets too, and is never 0.
    uint32_t globdeclGeneration = 1;
    // The last refused array access: set by a variable list, read by the error that reports it.
    bool g_fIndexOutOfRange = false;
    int g_nIndexOutOfRange1 = 0;  // refused row
    int g_nIndexOutOfRange2 = 0;  // refused column
    int g_nMaxIndexRange1 = 0;    // the variable's row count
    int g_nMaxIndexRange2 = 0;    // the addressed row's length, -1 when there is no such row
};

// The argument slots outside any script and the window of the running script
// (arguments.cpp); the window points into the base slots of the same state.
struct ArgumentState {
    RValue baseSlots[ARGUMENT_SLOTS];
    ArgumentSlots Argument{baseSlots};
    bool Argument_Relative = false;
};

// The constant table (constants.cpp).
struct ConstantTableState {
    char** const_names = nullptr;    // managed texts
    RValue* const_values = nullptr;  // each owns its string
    int const_numb = 0;
    ConstantEvaluator evaluator = Code_Constant_EvaluateText;
    int evaluationCount = 0;  // numbers the "Constant.%d" blocks
};

// The script table (script.cpp): slot i holds script i or null.
struct ScriptTable {
    int count = 0;
    CScript** items = nullptr;
};
struct ScriptTableState {
    ScriptTable Script_Main_items;
    char** Script_Main_names = nullptr;  // managed copies of the names, null for an empty slot
    int Script_Main_number = 0;
};

// The extension packages and their call tables (extension_main.cpp) and the
// native functions defined for the external_* built-ins (external.cpp).
struct ExtensionState {
    CExtensionPackage** Extension_Main_packages = nullptr;
    int Extension_Main_number = 0;
    int* calllist = nullptr;                       // external-function handle, -1 for none
    int* callkind = nullptr;                       // 0 served by calllist, 1 compiled script code
    CCode** callcode = nullptr;                    // compiled code of a script-file function (never run)
    int maxfunction = 0;                           // the largest function id of the kept packages
    int callEntries = 0;                           // entries of the call tables
    cARRAY_CLASS<DLL_RFunction*> function_loaded;  // a handle is an index below function_number
    int function_number = 0;
    bool ExtDisabled = false;  // "-ext": no native function is called
};

// The compiler's working state (lexer.cpp, parser.cpp, optimiser.cpp, compile.cpp)
// and what running text code counts (misc_builtins.cpp).
struct CompilerState {
    // Each phase (the lexer, the name conversion, the parser, the optimiser)
    // starts clear and stops at its first error; only that one is recorded.
    bool errorOccurred = false;
    char* g_pScript = nullptr;   // the text being read, with three blanks after it (managed)
    int g_LargestScript = 0;     // bytes of g_pScript's block
    int g_ScripLength = 0;       // the text's length with the blanks
    int g_ScriptPos = 0;         // the lexer's position
    int nesting = 0;             // the parser's nesting, checked against kMaxNesting
    std::vector<int> locvar;     // the optimiser's local variables of the block
    int locnumb = 0;             // and their count
    bool g_fVMUse = true;        // compile text blocks to bytecode ("-oldexec" clears it)
    int executeStringCount = 0;  // numbers the "Execute.%d" blocks of execute_string
    int executeFileCount = 0;    // and of execute_file
};

// Every live code block, newest first (code.cpp): the debugger checks addresses
// against them. The blocks own their links, so a reset keeps them; and whether the
// loaded game's code is bytecode, which the loader sets and resets.
struct CodeBlockState {
    CCode* ms_pFirstCode = nullptr;
    int ms_TotalCodeBlocks = 0;
    bool g_fCompiledToVM = false;  // the game file has a bytecode chunk
};

// The interpreter (vm_exec.cpp, vm_fast.cpp, vm_operators.cpp).
struct VMState {
    VMExec* g_pCurrentExec = nullptr;  // the innermost running frame; null when no game code runs
    bool g_fVMTrace = false;           // "-trace" or the options key "Trace"
    double g_TSLMathEpsilon = 1e-05;   // of the real comparisons; math_set_epsilon sets it
    // The local-variable lists: created on first use, kept for reuse.
    CVariableList** g_ppLocalVars = nullptr;  // managed block of g_numLocalVars entries
    int g_localVarsSP = 0;                    // lists in use
    int g_numLocalVars = 0;
    // Candidates of the with loops of every frame: each loop over three or more
    // instances owns a run that starts with a null entry.
    std::vector<CInstanceBase*> g_withInstances;
    bool g_VMPlainLoopOnly = false;  // decoded code never runs (tests of the plain loop)
    // Moves whenever a decoded block is freed, the script table changes or the
    // built-in variables do: a decoded call keeps its callee while it stays.
    // It only grows, across resets too (0 is an empty call cache).
    uint64_t g_VMCodeGeneration = 1;
    // Set by VM_RequestStop (lock-free, so a signal handler may set it).
    std::atomic<bool> stopRequested{false};
};

// The handles of string stack slots (vm_strings.cpp). Slot 0, made with the
// first handle, is never used (the absent text); a free slot holds the next
// free index shifted left once with bit 0 set.
struct StringHandleState {
    std::vector<uintptr_t> slots;
    uint32_t freeHead = 0;
    int live = 0;
};

// The debugger's hooks (vm_debug.cpp): breakpoints and the stepping state the
// debugger link writes and the interpreter reads before every instruction.
struct DebuggerState {
    VM::Breakpoint m_breakpoints[VM::kMaxBreakpoints] = {};
    bool g_VMBreakpointsInCode = false;  // a breakpoint word stands in some code
    bool g_DoSingleStep = false;
    bool g_DoLineSingleStep = false;
    const char* g_SingleStepCurrentScript = nullptr;
    int g_SingleStepCurrentLine = -1;
    // Instruction words of the blocks the debugger has been told about; a
    // handle is a position in this list plus one.
    std::vector<const uint32_t*> codeHandles;
};

struct ScriptEngineState {
    FunctionTableState functions;
    VariableTableState variables;
    ArgumentState arguments;
    ConstantTableState constants;
    ScriptTableState scripts;
    ExtensionState extensions;
    CompilerState compiler;
    CodeBlockState code;
    VMState vm;
    StringHandleState stringHandles;
    DebuggerState debugger;

    ScriptEngineState() = default;
    ScriptEngineState(const ScriptEngineState&) = delete;  // the argument window points into it
    ScriptEngineState& operator=(const ScriptEngineState&) = delete;
};
extern constinit ScriptEngineState g_ScriptEngine;

// The engine as before start-up registers anything: every table emptied and
// what it owned freed, no global scope, the argument slots, the compiler and
// the interpreter fresh, the breakpoints and stepping cleared, no error shown
// (Error_Reset). Kept: the live code blocks (their owners hold them) and the
// generation counters, which move on; the texts of string operands live for the
// process (code refers to them by id). Not while code runs.
void ScriptEngine_Reset();
