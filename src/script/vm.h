// The bytecode interpreter: code buffers, the interpreter frame, the execution
// entry VM::Exec, the run-time error of game code and the debugger hooks.
// The instruction set itself is in opcodes.h.
#pragma once

#include <cstdint>

#include "script/exec_status.h"

class CCode;
class CInstance;
class CVariableList;
class IBuffer;
struct RValue;
struct RefString;
struct RVariable;

struct VMFastCode;

// A code or debug-table buffer: a size in bytes and the 32-bit words. This base
// class only views its words; the generator's write buffer owns its own.
class VMBuffer {
public:
    VMBuffer() = default;
    VMBuffer(int size, uint32_t* words) : m_size(size), m_pBuffer(words) {}
    virtual ~VMBuffer();
    VMBuffer(const VMBuffer&) = delete;
    VMBuffer& operator=(const VMBuffer&) = delete;

    int m_size = 0;                 // bytes
    uint32_t* m_pBuffer = nullptr;  // the words
    // The interpreter's decoded form of the words, made when the block first
    // runs (owned; the words must not change once it exists).
    VMFastCode* m_pFast = nullptr;
};

// One (bytecode offset, source offset) pair of a debug table.
struct VMDebugInfo {
    int32_t codeOffset;    // bytes from the start of the block's code
    int32_t sourceOffset;  // into the block's debug text
};

// An argument list built by callers of Script_Perform and extension calls.
struct DynamicArrayOfRValue {
    int length;
    RValue* items;
};

// What the innermost call level of a frame runs: its block and its call
// record on the value stack. Each level keeps its own (the first part of
// VMCallLevel, vm_calls.h; the frame's own block has the level below the
// first call's), so a script call writes the callee's once and its return
// only steps back to the caller's level.
struct VMRunState {
    VMBuffer* codeBuffer = nullptr;  // the running block (its words and size are read through it)
    uint8_t* frameRecord = nullptr;  // the innermost call record on the value stack (the stack's top at depth 0)
};

// The part of an interpreter frame that names the running code. A script
// call saves what its return cannot find again (see VMCallRecord); the words
// and size follow from the block. The running script (its name and debug
// table) is the one the innermost call entered (VMCallLevel::script).
struct VMContext {
    CVariableList* locals = nullptr;  // local variables of the running script or block
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    CVariableList* selfVars = nullptr;  // self's variables (an empty list without self); see VM_SetSelf
    // The records of the running call's local variables that the decoded code
    // reaches by slot (see vm_calls.h); the shared unset records when none.
    // They are the topmost records of the frame's record stack (the next
    // call's begin where the running call's end), so their number needs no
    // field of its own.
    RVariable* localRecords = nullptr;
    // The innermost call level's running state (VMCallLevel::run; the
    // frame's own level at depth 0).
    VMRunState* running = nullptr;
    int pc = 0;  // byte offset of the next instruction word

    VMBuffer* CodeBuffer() const { return running->codeBuffer; }               // the running block
    const uint32_t* Code() const { return running->codeBuffer->m_pBuffer; }  // its words
    int CodeSize() const { return running->codeBuffer->m_size; }             // and their bytes
    uint8_t* FrameRecord() const { return running->frameRecord; }
};

// The interpreter frame of one VM::Exec call. Positions saved inside the stack
// (those of with loops) are distances from the top of the stack block; the
// block never moves while the frame runs, so call records are kept by address.
struct VMExec : VMContext {
    uint8_t* stack = nullptr;  // lowest address of the value-stack block
    int stackSize = 0;         // bytes the stack may use (grows in 16 KB steps)

    // Layout of this platform (64-bit): the parts of call records and with
    // loops that hold pointers live beside the value stack, which keeps the
    // byte sizes game code relies on.
    uint8_t* stackTop = nullptr;               // one past the highest byte of the block
    struct VMFrameStorage* storage = nullptr;  // stack block and side records, pooled
    int withCount = 0;                         // with loops in progress (their records in storage)
    CVariableList* globalVars = nullptr;       // the global scope's list (an empty list before there is one)
    VMExec* outer = nullptr;                   // the frame whose code ran this one (through a built-in)
    // The nesting (kMaxCallDepth) of the frame's own block: the calls and
    // blocks in progress around it, itself included. Calls of code without
    // locals leave the locals-list count alone, so the frame's calls count
    // by their level instead: a call from the level at callLimit or above
    // would pass the limit.
    int depthBase = 0;
    const VMRunState* callLimit = nullptr;
    // The frame's own block: its name and debug table (the running script's
    // while a script runs; see VM_RunningName and its kin).
    const char* name = nullptr;
    VMBuffer* debugTable = nullptr;
    const char* debugText = nullptr;
    bool aborted = false;  // stopped by an error or a stop
    bool stopped = false;  // and every frame around it stops too (a fatal error, a stop request)
    bool exited = false;   // ended through exit at depth 0
};

// The name, debug table and debug text of the code a frame runs now.
const char* VM_RunningName(const VMExec* exec);
VMBuffer* VM_RunningDebugTable(const VMExec* exec);
const char* VM_RunningDebugText(const VMExec* exec);

// The interpreter's state (the innermost running frame, the trace switch, the
// epsilon of real comparisons, the local-variable lists, the breakpoints and
// the stepping state the debugger link writes) is in g_ScriptEngine
// (engine_state.h: vm, debugger).

class VM {
public:
    // ---- Execution (vm_exec.cpp) ----
    // Runs a block to its end, including every script it calls. The result
    // receives the value the block leaves (an expression's value, the value of
    // a top-level return); it may be null. Says how the run ended.
    static ExecStatus Exec(const char* name, CInstance* self, CInstance* other, VMBuffer* code, RValue* result,
                     VMBuffer* debugTable, const char* debugText);

    // ---- Debugger hooks (vm_debug.cpp) ----
    static void Init();
    static void Quit();
    static void ResetBreakpoints();
    static void SetBreakpoint(uint32_t* address);
    static void ClearBreakpoint(uint32_t* address);
    static void WriteBreakpointsToMemory();
    static void ClearBreakpointsFromMemory();
    static VMDebugInfo* DebugInfo(VMBuffer* table, int pc);
    static int DebugLineNumber(VMDebugInfo* entry, const char* text);
    static const char* DebugLine(VMDebugInfo* entry, const char* text);
    static void GetRuntimeState(IBuffer* buffer);
    static void WriteInstanceBuiltInVariables(IBuffer* buffer, CInstance* instance);

    // The 32-bit handle that stands for a block's instruction words towards
    // the debugger, fixed for the run, and the word a handle and byte offset name
    // (null when they name none).
    static uint32_t CodeHandle(const uint32_t* words);
    static uint32_t* CodeAddress(uint32_t handle, uint32_t byteOffset);
    // Frees the breakpoints inside words that are going away.
    static void ForgetBreakpoints(const uint32_t* begin, const uint32_t* end);

    struct Breakpoint {
        uint32_t savedWord;
        uint32_t* address;  // null marks a free entry
    };
    static constexpr int kMaxBreakpoints = 256;
};

// The interpreter's run-time error: reports the message as a fatal error (the
// game then ends through its ending, with a failure status) and stops the
// running code and every block around it (their runs end with
// ExecStatus::Exit); while errors are suppressed it stops the whole VM::Exec
// after the current instruction (unwinding its script calls), which ends with
// ExecStatus::Error and the message in Code_Error_String.
void VMError(VMExec* exec, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Asks the game code running now to stop at its next check (every instruction
// of the plain loop, every branch back of decoded code), as an error would
// but without one: the running block and every block that ran it end (with
// ExecStatus::Exit). Blocks
// started while the request stands stop at their first check too. Safe to
// call from a signal handler; the request stands until cleared.
void VM_RequestStop();
void VM_ClearStop();
bool VM_StopRequested();

// Takes the next list of the local-variable stack (created on first use, kept
// for reuse, emptied when taken again); a run gives it back by lowering the
// count (g_ScriptEngine.vm.g_localVarsSP).
CVariableList* KVAllocLocalStack();

// ---- Texts of string operands ----
// A string operand is the id of a text kept for the whole run. The generator
// and the game-file loader get ids from here; equal texts share one id.
int VM_AddConstantString(const char* text);
int VM_AddConstantString(const char* text, int length);
// The text of an id (null for an id never handed out).
RefString* VM_ConstantString(int id);
int VM_ConstantStringCount();

// Helpers for code that builds texts on the managed heap.
char* KVStrDup(const char* text);
void KVStrFree(char* text);
