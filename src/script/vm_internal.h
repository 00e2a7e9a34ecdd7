// Inside the interpreter: the instruction handlers, the records kept beside
// the value stack, and the layout constants of the stack.
#pragma once

#include <atomic>
#include <cstdint>

#include "script/arguments.h"
#include "script/engine_state.h"
#include "script/opcodes.h"
#include "script/vm.h"

class CInstanceBase;

// The part of a script call record that holds pointers. The value stack keeps
// the record's 296 bytes (a 40-byte head and room for 16 argument slots), so
// stack depth counts as it always has; the callee's slots themselves live in
// the call level of its depth (VMCallLevel), and the caller's are its
// level's. The record keeps only what the return cannot find again: the
// caller's block and call record stay in the caller's own level, its script
// is the one the call below entered (none at the outermost), and self and
// other are the callee's own (a with loop that a return cuts short gives back
// the ones it saved).
struct VMCallRecord {
    CVariableList* locals;    // the caller's locals (unset when kCallerLocalsKept marks `resume`)
    RVariable* localRecords;  // and its slot records (the same)
    // The caller's argument window as the call found it: its slots, then its
    // bound and g_ArgumentCount as the window's second word (the two words
    // moved together, see EnterScriptWith and ReleaseSlots).
    RValue* argumentSlots;
    uint64_t argumentBound;
    // Where the decoded code goes on after the return: the caller's decoded
    // instruction after the call, in its block's decoded form, marked when
    // the return stores the result itself (kResultToSlot, vm_fast_code.h); null when the
    // call was not made by decoded code.
    const void* resume;
    int pc;                // the caller's pc after the call, unset when `resume` is given (ReturnPc)
};

// The mark in VMCallRecord::resume (instructions are 8-aligned) that the call
// entered code that names no local variable and left the caller's locals and
// slot records in the frame: that code never reaches them, so the call saves
// and its return restores neither (see EnterScriptWith). While it runs, the
// frame's locals are still the caller's; an error report shows none.
constexpr uintptr_t kCallerLocalsKept = 2;
inline bool CallerLocalsKept(const VMCallRecord& rec)
{
    return (reinterpret_cast<uintptr_t>(rec.resume) & kCallerLocalsKept) != 0;
}

// One with loop in progress. Its words on the value stack mirror the sizes of
// the loop state (self and other, then one, two or three words).
struct VMWithRecord {
    CInstance* savedSelf;
    CInstance* savedOther;
    int recordPos;  // distance from the top of the stack to the record's lowest byte
    int mode;       // 0: no further instance; 1: `next` follows; -1: walk the candidates down
    // The state of mode 1, or of mode -1 (32 bytes a record).
    union {
        CInstanceBase* next;
        struct {
            int arrayBase;  // first entry of this loop in the shared candidate array (a null)
            int cursor;     // the candidate running now
        };
    };
};
static_assert(sizeof(VMWithRecord) == 32, "a with record is 32 bytes");

// A list that never holds a variable: what code without self reads, and the
// locals of calls of code that names none (g_noLocals, the same list).
CVariableList* VM_EmptyList();
namespace vm {
extern CVariableList* const g_noLocals;
}

// Points the frame at the global scope's list again (after code that may have replaced it).
void VM_RefreshGlobals(VMExec* exec);

namespace vm {

constexpr int kStackStart = 16384;    // bytes of a new stack
constexpr int kStackStep = 16384;     // growth step
constexpr int kStackMax = 131072;     // no growth beyond this: "Stack overflow..."
constexpr int kStackLowWater = 1024;  // grow when fewer bytes remain below the pointer
constexpr int kStackTopPad = 16;      // the first value sits this far below the end
constexpr int kCallRecordHead = 40;   // pc, self, other, code, debug table, text, name, count, base, locals
constexpr int kArgumentSlots = 16;
constexpr int kCallRecordSize = kCallRecordHead + kArgumentSlots * 16;
// Script calls one frame can hold before its stack overflows.
constexpr int kMaxCallsPerFrame = kStackMax / kCallRecordSize + 1;
// The one limit of nesting, whichever way code comes back into the
// interpreter: script calls and blocks run by built-ins (script_execute,
// execute_string, events) in progress together: the locals-list stack
// counts the blocks and the calls that took a list, the call levels of each
// frame its calls (VMExec::depthBase, callLimit). A frame's own calls stay
// below the frame's bound.
constexpr int kMaxCallDepth = kMaxCallsPerFrame;

// Local variables in slots: the decoder gives each local variable that a
// block names with the local selector one of up to kMaxLocalSlots slots, and
// every call of the block takes that many variable records from its frame
// (kLocalRecordCapacity a frame). A record is one of the call's locals list
// once the variable exists (it is linked into the list then, so every
// access by id finds it); until then its kind is kUnsetKind, which no value
// has, so the decoded code's check for a real or a text sends it the plain
// way. Locals beyond the slots, and calls that find no room, use the list
// alone, as the plain loop does.
constexpr int kMaxLocalSlots = 64;
constexpr int kLocalRecordCapacity = kMaxCallsPerFrame * kMaxLocalSlots;
constexpr int32_t kUnsetKind = -1;
// The records a call without slotted locals points at: always unset.
extern RVariable g_unsetLocalRecords[kMaxLocalSlots];
// Takes count records for the running call (left unset when the frame has no
// room), and gives the running call's records back, unlinking its locals.
void ReserveLocalRecords(VMExec* e, int count);
void ReleaseLocalRecords(VMExec* e);
// Makes the slot record of a local variable the one its list holds, when the
// running call has slots, the id has one and the list does not hold it yet.
void LinkLocalRecord(VMExec* e, int id);

// The handler of every instruction of the list (opcodes.h): it takes the
// instruction word, the stack pointer, the operand (the word after the
// instruction word; the pc is already past the operand) and the frame, and
// returns the new stack pointer. The arithmetic, bit, comparison and
// conversion handlers are in vm_operators.cpp, the others in vm_exec.cpp.
typedef uint8_t* (*VMHandler)(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* exec);
#define VM_DECLARE_HANDLER(name, code, text, format, handler)                                                          \
    uint8_t* handler(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* exec);
VM_INSTRUCTIONS(VM_DECLARE_HANDLER)
#undef VM_DECLARE_HANDLER

// The handler of an opcode; null for one that does nothing.
VMHandler Handler(uint32_t opcode);

// A new text holding a followed by b (an absent text counts as empty).
RefString* ConcatTexts(RefString* a, RefString* b);

// Variable access by selector, as push and pop do it.
bool ReadVariable(VMExec* e, int selector, int id, int index, RValue* out);
bool WriteVariable(VMExec* e, int selector, int id, int index, RValue* value);
// The errors of a failed read (after g_fIndexOutOfRange was set or not) and write.
void ReportReadError(VMExec* e, int selector, int id, int index);
void ReportWriteError(VMExec* e, int id);
// Reads and pushes a variable, raising the read error when it fails.
uint8_t* PushVariable(VMExec* e, uint8_t* sp, int selector, int id, int index);
// Stores a value (consumed) into a variable, raising the write error when it fails.
void StoreVariable(VMExec* e, int selector, int id, int index, RValue* value);
// Pops a value of the type as an RValue; false for a float or a type that is no value.
bool PopValue(int type, uint8_t** sp, RValue* out);
// Turns the value of the type at the top into a variable in place.
uint8_t* MakeVariable(int type, uint8_t* sp);
// Calls built-in or extension function index with the n variables on top as
// its arguments, the first on top; the result replaces them. The calls that
// CallFunction (vm_calls.h), the routine of both loops, does not make itself:
// an extension, an index with no built-in, a trace, many arguments.
uint8_t* CallBuiltIn(VMExec* e, uint8_t* sp, int index, int n);
// How many argument values a call of the built-in with n arguments hands it: at least
// as many as it was registered with.
int VM_BuiltInSlots(int index, int n);

}  // namespace vm

// Decodes and runs one instruction (the pc already past the word); operand
// points at the word after the instruction word. Returns the new stack pointer.
uint8_t* ExecuteInstruction(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* exec);

// Ends the innermost script call of the frame with the result real 0.
uint8_t* PerformReturn(uint8_t* sp, VMExec* exec);

// A stop was requested (VM_RequestStop).
inline bool VM_StopPending()
{
    return __builtin_expect(g_ScriptEngine.vm.stopRequested.load(std::memory_order_relaxed), 0);
}
// Stops the frame and every frame whose code ran it, after the instruction running now.
void VM_StopFrames(VMExec* exec);

// Set by VMError while errors are suppressed: the frame stops after the
// current instruction.
bool VM_FrameAborted(const VMExec* exec);
