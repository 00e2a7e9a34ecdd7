// Inside the fast path: what the decoded handlers (vm_fast_*.inc, inside
// VM_RunFast) share: finding variables and their values by a decoded
// instruction, storing and copying values, and the operators of the fused
// forms over the kernels of vm_arith.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "foundation/memory_manager.h"
#include "script/arguments.h"
#include "script/engine_state.h"
#include "script/function_registry.h"
#include "script/instance_world.h"
#include "script/variable_list.h"
#include "script/variable_registry.h"
#include "script/vm_arith.h"
#include "script/vm_calls.h"
#include "script/vm_fast_code.h"
#include "script/vm_stack.h"

namespace vm::fast {

// Whether l passes the bounds of a comparison (`set` its set instruction).
template <uint32_t Op>
ALWAYS_INLINE inline bool WithinBounds(double l, const FInsn* set)
{
    switch (Op) {
    case eVM_SetLt:
    case eVM_SetLe: return l <= set[0].a.real;
    case eVM_SetGt:
    case eVM_SetGe: return l >= set[0].a.real;
    case eVM_SetEq: return l <= set[0].a.real && l >= set[1].a.real;
    default: return l <= set[0].a.real || l >= set[1].a.real;
    }
}

// The same, tested first against the operator a form most often holds there:
// a compare and a branch in place of the switch's jump table (about six
// instructions fewer when it holds).
template <Arith Likely>
ALWAYS_INLINE inline bool ArithOfLikely(uint32_t opcode, double l, double r, double* out)
{
    if (__builtin_expect(opcode == OpcodeOf(Likely), 1)) return ArithD<Likely>(l, r, out);
    return ArithOf(opcode, l, r, out);
}
// With an int constant and the real the decoder kept for it (ArithConstReal).
template <Arith Likely>
ALWAYS_INLINE inline bool ArithOfConstLikely(uint32_t opcode, double l, int32_t c, double real, double* out)
{
    if (__builtin_expect(opcode == OpcodeOf(Likely), 1)) return ArithConstReal<Likely>(l, c, real, out);
    return ArithOfConst(opcode, l, c, out);
}

// An update form's last operator: Add, Sub, or Any (read from the word).
enum class Outer { Add, Sub, Any };
template <Outer O>
ALWAYS_INLINE inline bool ArithOuter(uint32_t opcode, double l, double r, double* out)
{
    switch (O) {
    case Outer::Add: *out = l + r; return true;
    case Outer::Sub: *out = l - r; return true;
    default: return ArithOf(opcode, l, r, out);
    }
}

ALWAYS_INLINE inline void PushReal(uint8_t*& sp, double v)
{
    RValue r(v);
    sp -= 16;
    Store(sp, r);
}

// Copies a stored value for the stack (one more reference of a text).
// Both move values in two 8-byte words (see LoadV).
ALWAYS_INLINE inline RValue Copy(const RValue& stored)
{
    const RValue v = LoadV(stored);
    if (v.kind == VALUE_STRING && v.str) v.str->AddRef();
    return v;
}

// Overwrites a stored scalar with a value the caller hands over.
ALWAYS_INLINE inline void Replace(RValue& slot, const RValue& value)
{
    RValue old = LoadV(slot);
    StoreV(slot, value);
    old.Free();
}

// Releases the text of a value's second word (none when null), out of line:
// the usual replaced value is no text.
static __attribute__((noinline)) void ReleaseTextOf(uint64_t payload)
{
    if (payload) reinterpret_cast<RefString*>(payload)->Release();
}

// The same without an RValue of the old value (whose address the sanitizer
// build would give a slot of the interpreter's frame): its two words are read,
// the new value stored, then a text among them released.
ALWAYS_INLINE inline void ReplaceWords(RValue& slot, const RValue& value)
{
    const uint8_t* const bytes = reinterpret_cast<const uint8_t*>(&slot);
    const uint64_t head = Load<uint64_t>(bytes), payload = Load<uint64_t>(bytes + 8);
    StoreV(slot, value);
    if (__builtin_expect(static_cast<uint32_t>(head) == VALUE_STRING, 0)) ReleaseTextOf(payload);
}

// The variable of the instruction's id in the list, through its cache: list
// generations are unique, so a matching one names the same list, unchanged.
static __attribute__((noinline)) RVariable* FindAndCache(FInsn* ip, const CVariableList* list)
{
    RVariable* var = list->Find(ip->id);
    if (var) {
        ip->cacheGeneration = list->Generation();
        ip->cacheVar = var;
    }
    return var;
}

// A cached variable is never null: the cache is only filled with a found one,
// and no list has generation 0, the generation of an empty cache.
ALWAYS_INLINE inline RVariable* FindCached(FInsn* ip, const CVariableList* list)
{
    if (__builtin_expect(list->Generation() == ip->cacheGeneration, 1)) {
        RVariable* var = ip->cacheVar;
        if (!var) __builtin_unreachable();
        return var;
    }
    return FindAndCache(ip, list);
}

// The same, the list's first variable tried before the cache: its id shares
// the line of the list's generation, which the cache reads too, and a with
// loop, which meets each instance's own list once a pass, finds an instance's
// first variable there without filling the cache. One compare, not a scan of
// the first four: the scan, inlined into every variable access, cost the
// interpreter more instructions elsewhere than it saved.
ALWAYS_INLINE inline RVariable* FindFirstOrCached(FInsn* ip, const CVariableList* list)
{
    if (__builtin_expect(list->FirstId() == ip->id, 1)) return list->FirstVar();
    return FindCached(ip, list);
}

// The array element an index names, when it exists (index 0: the scalar).
// The first row past index 0, the usual case, is tested first with one
// compare and laid out in line.
ALWAYS_INLINE inline RValue* ExistingItem(RVariable* var, int index)
{
    if (__builtin_expect(static_cast<unsigned>(index) - 1 < static_cast<unsigned>(ARRAY_ROW_SPAN - 1), 1)) {
        if (__builtin_expect(var->m_rowCount > 0, 1)) {
            const RArrayRow& row = var->m_pRows[0];
            if (__builtin_expect(index < row.length, 1)) return &row.items[index];
        }
        return nullptr;
    }
    if (index == 0) return &var->m_value;
    if (index < -(ARRAY_ROW_SPAN - 1)) return nullptr;
    const int row = index / ARRAY_ROW_SPAN, column = index - row * ARRAY_ROW_SPAN;
    if (row >= var->m_rowCount || column < 0 || column >= var->m_pRows[row].length) return nullptr;
    return &var->m_pRows[row].items[column];
}

ALWAYS_INLINE inline bool DeclaredGlobal(int id)
{
    const int flag = id - USER_VARIABLE_BASE;
    return flag >= 0 && flag < g_ScriptEngine.variables.globdecl.length && g_ScriptEngine.variables.globdecl.data[flag];
}

// Whether globalvar has declared an unqualified variable's id. The flags are
// read only when they changed since the instruction last found it undeclared.
ALWAYS_INLINE inline bool DeclaredGlobal(FInsn* f)
{
    const uint32_t generation = g_ScriptEngine.variables.globdeclGeneration;
    if (__builtin_expect(f->undeclaredAt == generation, 1)) return false;
    if (DeclaredGlobal(f->id)) return true;
    f->undeclaredAt = generation;
    return false;
}

// The variable of a scoped push or pop, when it exists (an unqualified one
// only while globalvar has not declared it; then the plain way decides).
// The record of a slotted local, when the variable exists.
ALWAYS_INLINE inline RVariable* SlotRecord(const FInsn* ip, VMExec* e)
{
    RVariable* var = reinterpret_cast<RVariable*>(reinterpret_cast<uint8_t*>(e->localRecords) + ip->slot);
    return var->m_value.kind != kUnsetKind ? var : nullptr;
}

template <int Scope>
ALWAYS_INLINE inline RVariable* FindInScope(FInsn* ip, VMExec* e)
{
    switch (Scope) {
    case kVarSlot: return SlotRecord(ip, e);
    case kVarLocal: return FindCached(ip, e->locals);
    case kVarSelf: return FindCached(ip, e->selfVars);
    case kVarGlobal: return FindCached(ip, e->globalVars);
    default: return DeclaredGlobal(ip) ? nullptr : FindCached(ip, e->selfVars);
    }
}

// A slotted local's value in the call's records (`locals`), when it exists.
ALWAYS_INLINE inline RValue* SlotValue(uint8_t* locals, const FInsn* f)
{
    RValue* v = &reinterpret_cast<RVariable*>(locals + f->slot)->m_value;
    return v->kind != kUnsetKind ? v : nullptr;
}
// The same when it holds a real (null for anything else, unset included).
ALWAYS_INLINE inline RValue* SlotRealValue(uint8_t* locals, const FInsn* f)
{
    RValue* v = &reinterpret_cast<RVariable*>(locals + f->slot)->m_value;
    return v->kind == VALUE_REAL ? v : nullptr;
}
ALWAYS_INLINE inline bool SlotReal(const uint8_t* locals, const FInsn* f, double* out)
{
    const RValue* v = &reinterpret_cast<const RVariable*>(locals + f->slot)->m_value;
    if (v->kind != VALUE_REAL) return false;
    *out = v->real;
    return true;
}

// The argument slot of a push of argument0 ... argument15.
ALWAYS_INLINE inline RValue* ArgumentSlot(const FInsn* f)
{
    return reinterpret_cast<RValue*>(reinterpret_cast<uint8_t*>(g_ScriptEngine.arguments.Argument.slots) + f->slot);
}

// A variable on the value stack, which lies on a 4-byte boundary where a
// 4-byte value is below it (read in place, without copying it out).
struct __attribute__((packed)) StackValue {
    int32_t kind;
    int32_t flags;
    double real;
};
static_assert(sizeof(StackValue) == sizeof(RValue) && offsetof(StackValue, real) == offsetof(RValue, real),
              "a stack value is laid out as a value");
ALWAYS_INLINE inline const StackValue* StackValueAt(const uint8_t* p) { return reinterpret_cast<const StackValue*>(p); }

// The number of a value, when it is a real.
ALWAYS_INLINE inline bool RealIn(const RValue* v, double* out)
{
    if (v->kind != VALUE_REAL) return false;
    *out = v->real;
    return true;
}
// The number in an argument slot, when it holds one.
ALWAYS_INLINE inline bool ArgumentReal(const FInsn* f, double* out) { return RealIn(ArgumentSlot(f), out); }

// The scalar a plain variable push or pop reaches, when it exists (an
// argument slot: the decoded code runs only while the built-in variables are
// those it was decoded against).
ALWAYS_INLINE inline RValue* ValueOf(FInsn* f, VMExec* e)
{
    // An unqualified variable (an instance's own, the commonest in object
    // code) is tested right after the three kept in lists.
    const CVariableList* list;
    if (__builtin_expect(f->varKind <= kVarGlobal, 1)) {
        list = e->*(f->list);
    } else if (__builtin_expect(f->varKind == kVarUnqualified, 1)) {
        if (DeclaredGlobal(f)) return nullptr;  // declared by globalvar
        list = e->selfVars;
    } else if (f->varKind == kVarSlot) {
        return SlotValue(reinterpret_cast<uint8_t*>(e->localRecords), f);
    } else {
        return ArgumentSlot(f);
    }
    RVariable* var = FindFirstOrCached(f, list);
    return var ? &var->m_value : nullptr;
}

// The list a selector taken from the stack names, for the user variable id,
// when access through it is a plain list access (else the plain way decides).
ALWAYS_INLINE inline const CVariableList* ListOfSelector(VMExec* e, int selector, int id, bool write)
{
    switch (selector) {
    case INSTANCE_LOCAL: return e->locals;
    case INSTANCE_SELF: return e->selfVars;
    case INSTANCE_UNQUALIFIED: return DeclaredGlobal(id) ? e->globalVars : e->selfVars;
    case INSTANCE_GLOBAL: return e->globalVars;
    default:
        if (selector >= INSTANCE_ID_BASE && !write) {
            CInstanceBase* inst = g_InstanceWorld.find(selector);
            if (inst && !inst->i_marked) return &inst->m_variables;
        }
        return nullptr;
    }
}

// a[n] = value with n the length of the first row: the row grows by one
// inside its block, as the plain store grows it (the block's tail beyond the
// length is zero, the real 0), when the block has room; null otherwise.
static __attribute__((noinline)) RValue* AppendedItem(RVariable* var, int index)
{
    if (index <= 0 || index >= ARRAY_ROW_SPAN || var->m_rowCount <= 0) return nullptr;
    RArrayRow& row = var->m_pRows[0];
    const size_t needed = sizeof(RValue) * (static_cast<size_t>(index) + 1);
    if (index != row.length || static_cast<size_t>(MemoryManager::GetSize(row.items)) < needed) return nullptr;
    row.length = index + 1;
    return &row.items[index];
}

// The element of an array run (`run` its first instruction, with the
// selector; `element` its push or pop), when access is a plain list access:
// an existing one, or for a write the one just past the end of the first row.
template <bool Write>
ALWAYS_INLINE inline RValue* ElementOf(VMExec* e, const FInsn* run, FInsn* element, int index)
{
    RVariable* var;
    if (element->varKind == kVarSlot) {
        var = SlotRecord(element, e);
    } else {
        const CVariableList* list = ListOfSelector(e, run->sel, element->id, Write);
        if (!list) return nullptr;
        var = FindCached(element, list);
    }
    if (!var) return nullptr;
    RValue* item = ExistingItem(var, index);
    if (Write && __builtin_expect(!item, 0)) return AppendedItem(var, index);
    return item;
}

// Drops the reference a value holds on its text, leaving the value as it is
// (for values whose slot is given up).
ALWAYS_INLINE inline void ReleaseText(const RValue& v)
{
    if (v.kind == VALUE_STRING && v.str) v.str->Release();
}

// Appends a text to a string variable, in place when only the variable holds its text.
ALWAYS_INLINE inline bool Append(RValue* target, RefString* more)
{
    if (target->kind != VALUE_STRING) return false;
    const size_t length = more ? more->m_length : 0, had = target->str ? target->str->m_length : 0;
    if (had + length > RefString::kMaxLength) return false;  // the plain way reports it
    if (target->str && target->str->m_refCount == 1) {
        if (length) target->str = RefString::Append(target->str, more->Text(), length);
    } else {
        RefString* joined = ConcatTexts(target->str, more);
        if (target->str) target->str->Release();
        target->str = joined;
    }
    return true;
}

// x = x + y, with the variable's text as the left operand: when the stack's
// copy and the variable are the text's only holders, the variable's block
// takes the appended text (amortised, as it grows by half again) and the
// operands are used up; false leaves everything to the plain way.
ALWAYS_INLINE inline bool AppendToStored(RValue* z, const RValue& l, const RValue& r)
{
    if (l.kind != VALUE_STRING || r.kind != VALUE_STRING || z->kind != VALUE_STRING || !l.str || z->str != l.str ||
        l.str->m_refCount != 2)
        return false;
    const size_t more = r.str ? static_cast<size_t>(r.str->m_length) : 0;
    if (static_cast<size_t>(l.str->m_length) + more > RefString::kMaxLength) return false;
    RefString* text = l.str;
    text->m_refCount = 1;  // the stack's copy is used up
    if (more) text = RefString::Append(text, r.str->Text(), more);
    z->str = text;
    if (r.str) r.str->Release();
    return true;
}

// Stores a real into a stored value (a real stays one: only its number changes).
ALWAYS_INLINE inline void StoreReal(RValue* z, double v)
{
    if (z->kind == VALUE_REAL)
        z->real = v;
    else
        Replace(*z, RValue(v));
}

// The numeric comparison of l with r, equal within eps, as CompareReals
// gives it for the difference l - r (r - l is exactly its negation, so the
// bound needs no negation).
template <uint32_t Op>
ALWAYS_INLINE inline bool CompareRealWith(double l, double r, double eps)
{
    switch (Op) {
    case eVM_SetLt: return r - l > eps;
    case eVM_SetLe: return l - r <= eps;
    case eVM_SetEq: return std::fabs(l - r) < eps;
    case eVM_SetNe: return std::fabs(l - r) > eps;
    case eVM_SetGe: return r - l <= eps;
    default: return l - r > eps;
    }
}

// Whether two plain pushes or pops of a run name the same variable. Their
// scopes follow from the id and the selector, which lie side by side and are
// compared as one word: an argument push (an id under the user variables')
// never names the variable of a store.
ALWAYS_INLINE inline bool SameVariable(const FInsn* a, const FInsn* b)
{
    static_assert(offsetof(FInsn, sel) == offsetof(FInsn, id) + 4, "the id and the selector side by side");
    return Load<uint64_t>(reinterpret_cast<const uint8_t*>(&a->id)) ==
           Load<uint64_t>(reinterpret_cast<const uint8_t*>(&b->id));
}

// Where a plain variable push finds its number, when it is a real (null otherwise).
ALWAYS_INLINE inline RValue* RealAt(FInsn* f, VMExec* e, double* out)
{
    RValue* v = ValueOf(f, e);
    if (!v || v->kind != VALUE_REAL) return nullptr;
    *out = v->real;
    return v;
}
ALWAYS_INLINE inline bool RealOf(FInsn* f, VMExec* e, double* out) { return RealAt(f, e, out) != nullptr; }

// The popped value of a pop instruction, as a variable; false for a type that is no value.
#define TAKE_VALUE(type, out)                                                                                          \
    ([&]() {                                                                                                           \
        const int taken_ = TakeValueAt(type, sp, out);                                                                 \
        sp += taken_ >= 0 ? taken_ : -1 - taken_;                                                                      \
        return taken_ >= 0;                                                                                            \
    }())

}  // namespace vm::fast
