// Inside the interpreter: the pooled storage of a frame, and script calls and
// returns. Both loops run a call on every script call of a game, so the two
// live here inline and each loop takes them without a function call.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/console.h"
#include "runtime/instance.h"
#include "script/arguments.h"
#include "script/code.h"
#include "script/error.h"
#include "script/rvalue.h"
#include "script/script.h"
#include "script/vm.h"
#include "script/vm_internal.h"
#include "script/vm_stack.h"

// The stack block of one nesting level of VM::Exec and its side records,
// kept for reuse so that running a block allocates nothing once warm.
struct VMFrameStorage {
    uint8_t* block = nullptr;
    RValue* slots = nullptr;        // the argument slots of each call depth, 16 a call; unused ones are zero
    VMCallRecord* calls = nullptr;  // one per call depth (the frame's depth counts them)
    std::vector<VMWithRecord> withs;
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
    exec->selfVars = self && self->m_pVariables ? self->m_pVariables : VM_EmptyList();
}

namespace vm {

// Candidates of the with loops of every frame: each loop over three or more
// instances owns a run that starts with a null entry.
extern std::vector<CInstance*> g_withInstances;

// Bytes a with loop's record takes on the value stack: saved self and other,
// then the state words (a 0; or the next instance above a 0; or -1, cursor, array).
inline int WithRecordBytes(const VMWithRecord& w) { return 8 + (w.mode == 0 ? 4 : w.mode == 1 ? 8 : 12); }
inline uint8_t* WithRecordLow(const VMExec* e, const VMWithRecord& w)
{
    return e->stackTop - w.recordPos - WithRecordBytes(w);
}
// The with loops of the running script (those above its caller's).
inline int WithBase(const VMExec* e) { return e->depth == 0 ? 0 : e->storage->calls[e->depth - 1].withCount; }

// Drops with loops above the given count (script returns, exits, aborted runs).
void TrimWiths(VMExec* e, int count);

// Empties the argument slots of a call that ends: their texts are released
// and every slot becomes zero again (the real 0), ready for the next call;
// then the caller's slots are the running ones again.
inline void ReleaseSlots(const VMCallRecord& rec)
{
    RValue* const slots = Argument.slots;
    const int used = Argument.used;
    for (int i = 0; i < used; ++i) {
        if (slots[i].kind == VALUE_STRING && slots[i].str) slots[i].str->Release();
        slots[i] = RValue();
    }
    Argument.slots = rec.arguments;
    Argument.used = rec.argumentsUsed;
}

// Ends the innermost script call with the result; the caller's code runs on.
inline uint8_t* ReturnFromScript(VMExec* e, const RValue& result)
{
    const VMCallRecord& rec = e->storage->calls[e->depth - 1];
    uint8_t* record = e->stackTop - e->frameBase;
    if (e->localRecords != g_unsetLocalRecords) ReleaseLocalRecords(e);
    ReleaseSlots(rec);
    --g_localVarsSP;
    if (__builtin_expect(static_cast<int>(e->storage->withs.size()) > rec.withCount, 0)) TrimWiths(e, rec.withCount);
    static_cast<VMContext&>(*e) = rec.caller;
    VM_SetSelf(e, e->self);  // self's list as it is now
    g_ArgumentCount = rec.argumentCount;
    --e->depth;
    uint8_t* sp = record + kCallRecordSize - 16;
    Store(sp, result);
    return sp;
}

// KVAllocLocalStack, without a call when the next list is there and empty.
inline CVariableList* TakeLocals()
{
    if (g_localVarsSP < g_numLocalVars) {
        CVariableList* list = g_ppLocalVars[g_localVarsSP];
        if (list && list->Count() == 0) {
            ++g_localVarsSP;
            return list;
        }
    }
    return KVAllocLocalStack();
}

// Calls script number scriptIndex with the n variables on top as its
// arguments: the running code becomes the script's, from its start (a script
// without bytecode leaves the real 0 instead). Decoded code names where it
// goes on after the return (VMCallRecord::resume), and hands over the pc
// after the call (returnPc) instead of setting the frame's: the call record
// then reads the frame without waiting for that store.
inline uint8_t* CallScript(VMExec* e, uint8_t* sp, int scriptIndex, int n, const void* resume = nullptr,
                           VMFastCode* resumeCode = nullptr, int returnPc = -1)
{
    CScript* script = Script_Data(scriptIndex);
    if (!script) {
        if (returnPc >= 0) e->pc = returnPc;
        VMError(e, "call to non-existent script\n");
        return sp;
    }
    CCode* code = script->GetCode();
    if (!code || !code->m_pVM) {
        if (returnPc >= 0) e->pc = returnPc;
        for (int i = 0; i < n; ++i) FreeSlot(eVM_Variable, sp + 16 * i);
        sp += 16 * n;
        sp -= 16;
        Store(sp, RValue());
        return sp;
    }
    if (__builtin_expect(g_fVMTrace, 0)) dbg_csol->Output("script call = %s\n", script->m_pName ? script->m_pName : "");
    VMFrameStorage* st = e->storage;
    if (__builtin_expect(g_localVarsSP >= kMaxCallDepth, 0)) {
        if (returnPc >= 0) e->pc = returnPc;
        VMError(e, "Stack overflow...");
        return sp;
    }
    // The callee's arguments, the first on top, move into its own slots (the
    // others are zero already); those past the 16 slots are dropped. The call
    // record takes their place.
    RValue* slots = st->slots + kArgumentSlots * e->depth;
    const int kept = n < kArgumentSlots ? n : kArgumentSlots;
    for (int i = 0; i < kept; ++i) slots[i] = LoadV(sp + 16 * i);
    for (int i = kept; i < n; ++i) FreeSlot(eVM_Variable, sp + 16 * i);
    uint8_t* record = sp + 16 * n - kCallRecordSize;
    const ArgumentSlots caller = Argument;
    Argument.slots = slots;
    Argument.used = kept;

    VMCallRecord& rec = st->calls[e->depth];
    rec.caller = *e;
    if (returnPc >= 0) rec.caller.pc = returnPc;
    rec.argumentCount = g_ArgumentCount;
    rec.withCount = static_cast<int>(st->withs.size());
    rec.arguments = caller.slots;
    rec.argumentsUsed = caller.used;
    rec.resume = resume;
    rec.resumeCode = resumeCode;
    // The decoded code takes the callee's slot records once it runs it.
    e->localRecords = g_unsetLocalRecords;
    e->localRecordCount = 0;
    e->codeBuffer = code->m_pVM;
    e->code = code->m_pVM->m_pBuffer;
    e->codeSize = code->m_pVM->m_size;
    e->name = code->m_pName;
    e->debugTable = code->m_pDebugInfo;
    e->debugText = code->m_pDebugText;
    e->pc = 0;
    e->frameBase = static_cast<int>(e->stackTop - record);
    g_ArgumentCount = n;
    e->locals = TakeLocals();
    ++e->depth;
    return record;
}

}  // namespace vm
