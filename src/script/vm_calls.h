// Inside the interpreter: the pooled storage of a frame, and script calls and
// returns. Both loops run a call on every script call of a game, so the two
// live here inline and each loop takes them without a function call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/console.h"
#include "script/arguments.h"
#include "script/code.h"
#include "script/engine_state.h"
#include "script/error.h"
#include "script/function_registry.h"
#include "script/instance_world.h"
#include "script/rvalue.h"
#include "script/script.h"
#include "script/variable_registry.h"
#include "script/vm.h"
#include "script/vm_fast_code.h"
#include "script/vm_internal.h"
#include "script/vm_stack.h"

static_assert(sizeof(ArgumentSlots) == 16 && offsetof(ArgumentSlots, slots) == 0 &&
                  offsetof(ArgumentSlots, count) == offsetof(ArgumentSlots, used) + 4 &&
                  offsetof(VMCallRecord, argumentBound) == offsetof(VMCallRecord, argumentSlots) + 8,
              "an argument window is two words, its bound and count the second, saved as they lie");

// One call depth of a frame: what it runs (its block and call record, written
// once by the call that enters it), the caller's state that the return puts
// back (record), the script it entered (the running script while it is the
// innermost call) and the callee's argument slots (unused ones are zero),
// found by one index. Level 0 is the frame's own block (no record, no script).
// `withs`: the with loops in progress that the level's code began (the
// innermost of the frame's when it runs); 0 for every level above the running
// one, so that a call sets nothing and its return tests one word. `windows`:
// the argument window a call of one or of two arguments gives the level, made
// once (its slots, bound and count), which the call copies whole.
struct VMCallLevel {
    VMRunState run;  // first: VMExec::running points at it
    VMCallRecord record;
    const CCode* script;
    int withs = 0;
    alignas(16) ArgumentSlots windows[2];
    alignas(16) RValue slots[vm::kArgumentSlots];  // (emptied 16 bytes at a time, see ReleaseSlots)
};

// The records of a frame's with loops in progress, innermost last. Their
// number is the frame's own (VMExec::withCount), and each call level counts
// those its code began (VMCallLevel::withs); PushWith and PopWith keep the
// three together.
class VMWithStack {
public:
    void Push(const VMWithRecord& w) { m_records.push_back(w); }
    void Pop() { m_records.pop_back(); }
    void Clear() { m_records.clear(); }
    VMWithRecord& Back() { return m_records.back(); }
    VMWithRecord& operator[](int i) { return m_records[i]; }

private:
    std::vector<VMWithRecord> m_records;
};

// The stack block of one nesting level of VM::Exec and its side records,
// kept for reuse so that running a block allocates nothing once warm.
struct VMFrameStorage {
    uint8_t* block = nullptr;
    VMCallLevel* levels = nullptr;  // the frame's own level, then one per call depth (kMaxCallsPerFrame + 1)
    VMWithStack withs;
    // The slotted locals of the calls in progress, taken in call order:
    // kLocalRecordCapacity records, made on first use; those below `ready`
    // have been set up, those from `top` on are free (and unset).
    RVariable* records = nullptr;
    int recordTop = 0;
    int recordReady = 0;
};

// Makes the instance the running code's self (and its variables the frame's).
inline void VM_SetSelf(VMExec* exec, CInstance* self)
{
    exec->self = self;
    exec->selfVars = self ? &g_InstanceWorld.base(self)->m_variables : VM_EmptyList();
}
// The same for an instance the world handed over (not null): a with loop's next.
inline void VM_SetSelfBase(VMExec* exec, CInstanceBase* self)
{
    exec->selfVars = &self->m_variables;
    exec->self = self->m_pInstance;
}

namespace vm {

// The innermost call level of the frame (its own block's at depth 0).
inline VMCallLevel* RunningLevel(const VMExec* e) { return reinterpret_cast<VMCallLevel*>(e->running); }
// The script calls in progress in the frame (the running level's index), and
// whether there are none: only the frame's own level has no script.
inline int CallDepth(const VMExec* e) { return static_cast<int>(RunningLevel(e) - e->storage->levels); }
// Whether one more script call would pass the nesting limit (kMaxCallDepth).
inline bool AtCallLimit(const VMExec* e) { return e->running >= e->callLimit; }
inline bool AtTopLevel(const VMCallLevel* level) { return level->script == nullptr; }
inline bool AtTopLevel(const VMExec* e) { return AtTopLevel(RunningLevel(e)); }
// The record of the call at depth d of the frame (0 the outermost).
inline VMCallRecord& CallRecord(const VMExec* e, int d) { return e->storage->levels[d + 1].record; }
// The record of the innermost call in progress (the frame's depth above 0; at 0 the
// frame's own level, whose record only keeps a with count of 0).
inline VMCallRecord& InnermostCall(const VMExec* e) { return RunningLevel(e)->record; }
// The script whose code runs at depth d (null at 0: the frame's own block).
inline const CCode* ScriptAtDepth(const VMExec* e, int d) { return e->storage->levels[d].script; }

// Bytes a with loop's record takes on the value stack: saved self and other,
// then the state words (a 0; or the next instance above a 0; or -1, cursor, array).
constexpr int WithRecordBytes(int mode) { return 8 + (mode == 0 ? 4 : mode == 1 ? 8 : 12); }
inline int WithRecordBytes(const VMWithRecord& w) { return WithRecordBytes(w.mode); }
inline uint8_t* WithRecordLow(const VMExec* e, const VMWithRecord& w)
{
    return e->stackTop - w.recordPos - WithRecordBytes(w);
}
// The with loops that the running script began (the innermost of the frame's).
inline int OwnWiths(const VMExec* e) { return RunningLevel(e)->withs; }

// Drops with loops above the given count (script returns, exits, aborted runs).
void TrimWiths(VMExec* e, int count);

// Empties the slots from `slot` to `end`, releasing their texts (out of
// line, so that the loop of ReleaseSlots calls nothing on its usual path and
// keeps the interpreter's registers).
__attribute__((noinline)) inline void EmptySlotsWithTexts(RValue* slot, RValue* end)
{
    for (; slot < end; ++slot) {
        if (slot->kind == VALUE_STRING && slot->str) slot->str->Release();
        StoreV(*slot, RValue());
    }
}

// Empties the argument slots of the call at the level, which ends: their
// texts are released and every slot becomes zero again (the real 0), ready
// for the next call; then the caller's window is the running one again.
// `TwoReals`: the return has just read the first two slots as reals (then
// only their count is tested).
template <bool TwoReals = false>
inline void ReleaseSlots(const VMCallLevel* const level)
{
    RValue* const slots = const_cast<RValue*>(level->slots);  // (the running window's)
    const int used = g_ScriptEngine.arguments.Argument.used;
    // The usual call of up to two arguments: the slots from `used` on hold the
    // real 0 already, so the first two are emptied together whatever the count.
    // (Two 16-byte stores: the slots are aligned, and the next call writes
    // them before anything reads them, so no narrower load waits on them.)
    if (__builtin_expect(used <= 2, 1) &&
        (TwoReals || (slots[0].kind != VALUE_STRING && slots[1].kind != VALUE_STRING))) {
        static_assert(VALUE_REAL == 0, "the real 0 is all zero bits");
        _mm_store_si128(reinterpret_cast<__m128i*>(&slots[0]), _mm_setzero_si128());
        _mm_store_si128(reinterpret_cast<__m128i*>(&slots[1]), _mm_setzero_si128());
    } else {
        for (RValue *slot = slots, *end = slot + used; slot < end; ++slot) {
            if (__builtin_expect(slot->kind == VALUE_STRING, 0)) {
                EmptySlotsWithTexts(slot, end);
                break;
            }
            StoreZeroV(*slot);
        }
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&g_ScriptEngine.arguments.Argument),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(&level->record.argumentSlots)));
}

// The with loops of the frame, all scripts'.
inline int WithCount(const VMExec* e) { return e->withCount; }
// Begins and ends the innermost with loop of the frame (its record and the
// counts), one of the running script's.
inline void PushWith(VMExec* e, const VMWithRecord& w)
{
    e->storage->withs.Push(w);
    ++e->withCount;
    ++RunningLevel(e)->withs;
}
inline void PopWith(VMExec* e)
{
    e->storage->withs.Pop();
    --e->withCount;
    --RunningLevel(e)->withs;
}

// Ends the with loops that a return cuts short (the running script's): self
// and other come back from the first of them, which saved the ones the call
// began with.
__attribute__((noinline)) inline void LeaveWithsOfCall(VMExec* e)
{
    const int count = WithCount(e) - OwnWiths(e);
    const VMWithRecord& first = e->storage->withs[count];
    VM_SetSelf(e, first.savedSelf);
    e->other = first.savedOther;
    TrimWiths(e, count);
}

// The marks a call record's resume may carry.
constexpr uintptr_t kResumeMarks = fast::kResultToSlot | kCallerLocalsKept;

// Where the caller of a call goes on in the plain way: a decoded caller's
// record keeps no pc (its call does not store one), since the instruction it
// resumes at starts there; any other keeps the pc after its call.
inline int ReturnPc(const VMCallRecord& rec)
{
    const auto* const resume =
        reinterpret_cast<const fast::FInsn*>(reinterpret_cast<uintptr_t>(rec.resume) & ~kResumeMarks);
    return resume ? resume->pos : rec.pc;
}

// Ends the innermost script call: its slots, locals and with loops go and the
// caller's state comes back. Returns the end of the call's arguments, where
// the caller's stack goes on once the result is taken (see ReturnFromScript).
// `kept`: the call kept its caller's locals (CallerLocalsKept of its record).
// `restorePc` false: the caller is decoded code that goes on at its record's
// resume, which keeps no pc of its own (it writes the pc before anything that
// reads it), so the pc is left as the callee had it. `TwoReals`: as for
// ReleaseSlots.
template <bool TwoReals = false>
inline uint8_t* LeaveScript(VMExec* e, VMCallLevel* const level, bool kept, bool restorePc)
{
    const VMCallRecord& rec = level->record;
    uint8_t* const end = level->run.frameRecord + kCallRecordSize;
    if (!kept) {
        if (e->localRecords != g_unsetLocalRecords) ReleaseLocalRecords(e);
        e->locals = rec.locals;
        e->localRecords = rec.localRecords;
        --g_ScriptEngine.vm.g_localVarsSP;  // the call's locals list
    }
    ReleaseSlots<TwoReals>(level);
    if (__builtin_expect(level->withs != 0, 0)) LeaveWithsOfCall(e);
    if (restorePc) e->pc = ReturnPc(rec);
    e->running = &(level - 1)->run;
    return end;
}
inline uint8_t* LeaveScript(VMExec* e, bool kept, bool restorePc = true)
{
    return LeaveScript(e, RunningLevel(e), kept, restorePc);
}
inline uint8_t* LeaveScript(VMExec* e) { return LeaveScript(e, CallerLocalsKept(InnermostCall(e))); }

// Ends the innermost script call with the result, which takes the place of
// the call's arguments on the caller's stack; the caller's code runs on.
// `level`: the running one, as the caller found it.
template <bool TwoReals = false>
inline uint8_t* ReturnFromScript(VMExec* e, VMCallLevel* const level, const RValue& result, bool kept,
                                 bool restorePc = true)
{
    // The result takes the place of the record's last word first, so that the
    // caller's state is stored last and the loop goes on with it in registers.
    uint8_t* const sp = level->run.frameRecord + kCallRecordSize - 16;
    Store(sp, result);
    LeaveScript<TwoReals>(e, level, kept, restorePc);
    return sp;
}
inline uint8_t* ReturnFromScript(VMExec* e, const RValue& result)
{
    return ReturnFromScript(e, RunningLevel(e), result, CallerLocalsKept(InnermostCall(e)));
}

// KVAllocLocalStack, without a call when the next list is there and empty.
inline CVariableList* TakeLocals()
{
    if (g_ScriptEngine.vm.g_localVarsSP < g_ScriptEngine.vm.g_numLocalVars) {
        CVariableList* list = g_ScriptEngine.vm.g_ppLocalVars[g_ScriptEngine.vm.g_localVarsSP];
        if (list && list->Count() == 0) {
            ++g_ScriptEngine.vm.g_localVarsSP;
            return list;
        }
    }
    return KVAllocLocalStack();
}

// Runs the script's code (a block with bytecode) with n arguments from its
// start: the n variables on top (the first on top), or with FromSlots the
// one or two values at first and second (each a value in two words). The call record
// ends where the n variables of the arguments end on the stack (their bytes,
// 16 * n, which decoded code keeps, above sp). The call saves where the
// caller goes on after the return: for decoded code the instruction after the
// call (VMCallRecord::resume), else the pc after the call (returnPc). A call
// from decoded code of code that never names a local variable (noLocals, and
// a resume given) keeps the caller's locals and slot records in the frame
// instead of taking a list of its own (kCallerLocalsKept), so that neither
// moves; it still counts toward the nesting limit. FromDecoded: the caller is
// decoded code, and so is the callee, which writes the pc before anything
// reads it; the pc is not set to the callee's start (a callee that the plain
// loop takes over is entered through the pc that its handler writes).
template <bool FromSlots, bool FromDecoded = false>
__attribute__((always_inline)) inline uint8_t* EnterScriptWith(VMExec* e, uint8_t* sp, const CCode* code, int n,
                                                               int bytes, int returnPc, const void* resume,
                                                               bool noLocals, const void* first, const void* second)
{
    VMCallLevel& level = RunningLevel(e)[1];
    VMBuffer* const words = code->m_pVM;  // read before the stores below, which the compiler cannot see past
    // The callee's arguments move into its own slots (the others are zero
    // already); those past the 16 slots are dropped. The call record takes
    // their place.
    RValue* slots = level.slots;
    const int kept = n < kArgumentSlots ? n : kArgumentSlots;
    for (int i = 0; i < kept; ++i) CopyWords16(&slots[i], FromSlots ? (i == 0 ? first : second) : sp + 16 * i);
    for (int i = kept; i < n; ++i) FreeSlot(eVM_Variable, sp + 16 * i);
    uint8_t* record = sp + bytes - kCallRecordSize;

    VMCallRecord& rec = level.record;
    const bool keep = noLocals;  // (only decoded code, which gives a resume, enters code without locals)
    if (!keep) {
        rec.locals = e->locals;
        rec.localRecords = e->localRecords;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&rec.argumentSlots),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(&g_ScriptEngine.arguments.Argument)));
    rec.resume = keep ? reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(resume) | kCallerLocalsKept) : resume;
    if (!FromDecoded) rec.pc = returnPc;  // (a decoded caller's is its resume's, ReturnPc)
    // The callee's slots, their bound and its count (of one or two arguments, the
    // level's window made for them).
    if (n == 1 || n == 2) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&g_ScriptEngine.arguments.Argument),
                         _mm_load_si128(reinterpret_cast<const __m128i*>(&level.windows[n - 1])));
    } else {
        g_ScriptEngine.arguments.Argument.slots = slots;
        Store<uint64_t>(reinterpret_cast<uint8_t*>(&g_ScriptEngine.arguments.Argument.used),
                        static_cast<uint32_t>(kept) | static_cast<uint64_t>(static_cast<uint32_t>(n)) << 32);
    }
    // The decoded code takes the callee's slot records once it runs it.
    if (!keep) e->localRecords = g_unsetLocalRecords;
    level.run.codeBuffer = words;
    level.run.frameRecord = record;
    level.script = code;
    if (!FromDecoded) e->pc = 0;
    e->running = &level.run;
    if (!keep) e->locals = TakeLocals();
    return record;
}

// The same with the n variables on top as the arguments, the first on top.
template <bool FromDecoded = false>
__attribute__((always_inline)) inline uint8_t* EnterScript(VMExec* e, uint8_t* sp, const CCode* code, int n,
                                                           int bytes, int returnPc, const void* resume, bool noLocals)
{
    return EnterScriptWith<false, FromDecoded>(e, sp, code, n, bytes, returnPc, resume, noLocals, nullptr, nullptr);
}

// Copies a built-in's n arguments, which lie off the alignment of values, to
// the aligned place just below them; returns the copy.
static __attribute__((noinline)) RValue* AlignedArguments(const uint8_t* sp, int n)
{
    auto* const moved = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(sp) - 16 * n) & ~uintptr_t{15});
    for (int i = 0; i < n; ++i) CopyWords16(moved + 16 * i, sp + 16 * i);
    return reinterpret_cast<RValue*>(moved);
}

// Releases the texts of n values.
static __attribute__((noinline)) void ReleaseTexts(const RValue* values, int n)
{
    for (int i = 0; i < n; ++i)
        if (values[i].kind == VALUE_STRING && values[i].str) values[i].str->Release();
}

// The call of built-in or extension function index with the n variables on
// top as its arguments (their bytes, 16 * n), the first on top; the result
// replaces them. Both loops call built-ins through it. A registered built-in
// is called here, its result made in the free slot below its arguments and
// moved over them once they are released. The arguments are read in place
// when they lie aligned as values are; else (a repeat loop's 4-byte counter
// below them, say) from an aligned copy just below them. Both fit the
// kStackLowWater bytes the stack keeps below the pointer before every
// instruction. An extension, an index without a built-in, a trace, more
// arguments than that room takes or fewer than the built-in was registered
// with (a game file's call is not checked against the count) go through
// CallBuiltIn.
inline uint8_t* CallFunction(VMExec* e, uint8_t* sp, int index, int n, int bytes)
{
    TRoutine routine;
    if (__builtin_expect(static_cast<unsigned>(index) < static_cast<unsigned>(g_ScriptEngine.functions.the_numb) &&
                             !g_ScriptEngine.vm.g_fVMTrace && bytes <= kStackLowWater - 32,
                         1) &&
        (routine = g_ScriptEngine.functions.the_functions[index].f_routine) &&
        n >= g_ScriptEngine.functions.the_functions[index].f_argnumb) {
        RValue* args = reinterpret_cast<RValue*>(sp);
        if (__builtin_expect(reinterpret_cast<uintptr_t>(sp) % alignof(RValue) != 0, 0)) args = AlignedArguments(sp, n);
        RValue* const result = args - 1;
        StoreZeroV(*result);
        routine(*result, e->self, e->other, n, args);
        e->globalVars = g_ScriptEngine.variables.Variable_Global
                            ? g_ScriptEngine.variables.Variable_Global
                            : g_noLocals;  // a built-in may have made a new global scope
        // the texts among the arguments go (out of line: the usual loop calls nothing)
        for (int i = 0; i < n; ++i)
            if (__builtin_expect(args[i].kind == VALUE_STRING, 0)) {
                ReleaseTexts(args + i, n - i);
                break;
            }
        sp += bytes - 16;
        Store(sp, LoadV(*result));
        return sp;
    }
    return CallBuiltIn(e, sp, index, n);
}

// Calls script number scriptIndex with the n variables on top as its
// arguments: the running code becomes the script's, from its start (a script
// without bytecode leaves the real 0 instead). The caller's pc is the one
// after the call.
inline uint8_t* CallScript(VMExec* e, uint8_t* sp, int scriptIndex, int n)
{
    CScript* script = Script_Data(scriptIndex);
    if (!script) {
        VMError(e, "call to non-existent script\n");
        return sp;
    }
    CCode* code = script->GetCode();
    if (!code || !code->m_pVM) {
        for (int i = 0; i < n; ++i) FreeSlot(eVM_Variable, sp + 16 * i);
        sp += 16 * n;
        sp -= 16;
        Store(sp, RValue());
        return sp;
    }
    if (__builtin_expect(g_ScriptEngine.vm.g_fVMTrace, 0))
        dbg_csol->Output("script call = %s\n", script->m_pName ? script->m_pName : "");
    if (__builtin_expect(AtCallLimit(e), 0)) {
        VMError(e, "Stack overflow...");
        return sp;
    }
    return EnterScript(e, sp, code, n, 16 * n, e->pc, nullptr, false);
}

}  // namespace vm
