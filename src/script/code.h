// A code block: one unit of game code (an event action, a script, creation
// code, a constant's value, an execute_string text...), taken from the game
// file's bytecode table by index or compiled from source text, and the one
// entry through which every block runs.
#pragma once

#include "script/exec_status.h"
#include "script/rvalue.h"
#include "script/token.h"
#include "script/vm.h"

class CInstance;

enum : int {
    CODE_PROGRAM = 1,     // statements
    CODE_EXPRESSION = 2,  // an expression
    CODE_CONSTANT = 3,    // an expression folded to a constant at compile time
};

// Text blocks compile to bytecode while g_ScriptEngine.compiler.g_fVMUse is
// set; "-oldexec" clears it, and compiled text blocks then do nothing when run.

class CCode {
public:
    // A text block, not yet compiled; the text is not copied and must outlive the block.
    CCode(const char* text, bool expression);
    // The block of that game-file code number: it views the file's words. An
    // index outside the table gives a block without code.
    CCode(int index, bool expression);
    virtual ~CCode();
    CCode(const CCode&) = delete;
    CCode& operator=(const CCode&) = delete;

    // Compiles a text block into bytecode under the name (the compiler's unit).
    bool Compile(const char* name);
    const char* GetText() const { return m_pText; }

    int m_kind;                // CODE_PROGRAM, CODE_EXPRESSION or CODE_CONSTANT
    bool m_compiled;           // holds a parse tree or comes from the game file
    const char* m_pText;       // source text, not owned
    RToken m_token;            // root of a text block's parse tree
    RValue m_value;            // the value of a constant block
    VMBuffer* m_pVM;           // the bytecode (owned; a game-file block's only views the file)
    VMBuffer* m_pDebugInfo;    // (bytecode offset, source offset) pairs, or null: a game-file block's
                               // from the debug file, a compiled text block's from the generator
    const char* m_pDebugText;  // the source those offsets point into ("" or null when none)
    char* m_pName;             // managed copy of the block's name, or null
    int m_index;               // game-file code index, -1 for a text block

    // Every live block, newest first from g_ScriptEngine.code.ms_pFirstCode (the
    // debugger checks addresses against them).
    CCode* m_pNextCode;
    CCode* m_pPrevCode;

    // True when the address is an instruction word of a live block's bytecode.
    static bool IsInstructionAddress(const uint32_t* address);
};

// Runs a block for self and other: bytecode through the interpreter, a
// constant block by copying its value (a block without bytecode does nothing).
// Every event action, script, creation code, constant, extension script and
// evaluation of the debugger runs through it.
// Bytecode, the common case, goes straight to the interpreter from the caller.
ExecStatus Code_ExecuteConstant(CCode* code, RValue* result);
inline ExecStatus Code_Execute(CInstance* self, CInstance* other, CCode* code, RValue* result)
{
    if (!code) return ExecStatus::Ran;
    if (code->m_kind == CODE_CONSTANT) return Code_ExecuteConstant(code, result);
    if (!code->m_pVM) return ExecStatus::Ran;
    return VM::Exec(code->m_pName, self, other, code->m_pVM, result, code->m_pDebugInfo, code->m_pDebugText);
}
