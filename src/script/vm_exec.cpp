// The interpreter loop: VM::Exec runs one block to its end, script calls
// included, over a pooled value stack; ExecuteInstruction decodes one word and
// runs its handler. The operators live in vm_operators.cpp.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/console.h"
#include "foundation/memory_manager.h"
#include "script/arguments.h"
#include "script/code.h"
#include "script/engine_state.h"
#include "script/error.h"
#include "script/function_registry.h"
#include "script/instance_world.h"
#include "script/script.h"
#include "script/variable_list.h"
#include "script/variable_registry.h"
#include "script/vm.h"
#include "script/vm_calls.h"
#include "script/vm_fast.h"
#include "script/vm_internal.h"
#include "script/vm_stack.h"

// Provided by the extension packages: false when no call was made.
bool Extension_Call_DLL_Function(int id, int argc, RValue* args, RValue* result);

RVariable vm::g_unsetLocalRecords[vm::kMaxLocalSlots];

namespace {
struct UnsetRecordsInstaller {
    UnsetRecordsInstaller()
    {
        for (RVariable& r : vm::g_unsetLocalRecords) r.m_value.kind = vm::kUnsetKind;
    }
} g_installUnsetRecords;
}  // namespace

using namespace vm;

// Candidates of the with loops of every frame: each loop over three or more
// instances owns a run that starts with a null entry.

namespace {

// Physical block: room below the largest stack for the instruction that
// follows the last check, the stack itself, and zeroed bytes above its top so
// that a malformed pop reads zeros before the loop catches it.
constexpr int kBelowMargin = 8192;
constexpr int kAboveGuard = 256;
constexpr int kBlockBytes = kBelowMargin + kStackMax + kAboveGuard;

// The pool lives for the process (the blocks stay reachable to the end).
std::vector<VMFrameStorage*>& FramePool()
{
    static auto* pool = new std::vector<VMFrameStorage*>;
    return *pool;
}
int g_frameStorageInUse = 0;

VMFrameStorage* AcquireStorage()
{
    std::vector<VMFrameStorage*>& pool = FramePool();
    if (g_frameStorageInUse == static_cast<int>(pool.size())) {
        VMFrameStorage* s = new VMFrameStorage;
        s->block = static_cast<uint8_t*>(MemoryManager::Alloc(kBlockBytes, __FILE__, __LINE__, true));
        s->levels = new VMCallLevel[kMaxCallsPerFrame + 1];
        for (int i = 0; i <= kMaxCallsPerFrame; ++i)
            for (int n = 1; n <= 2; ++n) {
                ArgumentSlots& window = s->levels[i].windows[n - 1];
                window.slots = s->levels[i].slots;
                window.used = window.count = n;
            }
        pool.push_back(s);
    }
    VMFrameStorage* s = pool[g_frameStorageInUse++];
    s->withs.Clear();
    return s;
}

void ReleaseStorage() { --g_frameStorageInUse; }

inline uint8_t* EmptyStack(const VMExec* e) { return e->stackTop - kStackTopPad; }
inline uint8_t* At(const VMExec* e, int distance) { return e->stackTop - distance; }
inline int Distance(const VMExec* e, const uint8_t* p) { return static_cast<int>(e->stackTop - p); }

// ---- With loops -------------------------------------------------------------

// Ends the innermost with loop: the candidates go, self and other come back.
uint8_t* LeaveWith(VMExec* e)
{
    VMWithRecord w = e->storage->withs.Back();
    PopWith(e);
    if (w.mode == -1) g_ScriptEngine.vm.g_withInstances.resize(w.arrayBase);
    VM_SetSelf(e, w.savedSelf);
    e->other = w.savedOther;
    return At(e, w.recordPos);
}

}  // namespace

void vm::TrimWiths(VMExec* e, int count)
{
    VMWithStack& withs = e->storage->withs;
    while (WithCount(e) > count) {
        if (withs.Back().mode == -1) g_ScriptEngine.vm.g_withInstances.resize(withs.Back().arrayBase);
        PopWith(e);
    }
}

namespace {

// Whether a listed instance (never null) is one a with loop visits.
inline bool Live(const CInstanceBase* inst) { return !inst->i_marked && !inst->i_deactivated; }
inline bool Countable(const CInstanceBase* inst) { return inst && Live(inst); }

// Copies of the instance lists that with loops walk (the room's active list, an
// object's instances with its descendants'), each in its list's order and good
// while the list keeps its stamp. Walking a linked list is a chain of loads, one
// instance after the other; the copy's instances are tested all at once. A
// private cache: stamps are never reused, so a copy of a list since changed or
// gone is never taken again.
struct InstanceListCopy {
    uint64_t stamp = 0;
    std::vector<CInstanceBase*> items;
};
constexpr int kInstanceListCopies = 8;
InstanceListCopy g_instanceListCopies[kInstanceListCopies];
int g_nextInstanceListCopy = 0;

// The copy of the list with this stamp, made by fill when there is none.
template <class Fill>
const std::vector<CInstanceBase*>& InstanceListCopyOf(uint64_t stamp, Fill fill)
{
    for (InstanceListCopy& copy : g_instanceListCopies)
        if (copy.stamp == stamp) return copy.items;
    InstanceListCopy& copy = g_instanceListCopies[g_nextInstanceListCopy];
    g_nextInstanceListCopy = (g_nextInstanceListCopy + 1) % kInstanceListCopies;
    copy.stamp = stamp;
    copy.items.clear();
    fill(&copy.items);
    return copy.items;
}

// The room's active instances, in list order.
const std::vector<CInstanceBase*>* ActiveInstances()
{
    const uint64_t stamp = g_InstanceWorld.activeStamp();
    if (stamp == 0) return nullptr;
    return &InstanceListCopyOf(stamp, g_InstanceWorld.activeCopy);
}

// The instances of the object and its descendants in the order they joined.
const std::vector<CInstanceBase*>* ListedInstances(int index)
{
    const uint64_t stamp = g_InstanceWorld.objectStamp(index);
    if (stamp == 0) return nullptr;
    return &InstanceListCopyOf(
        stamp, [index](std::vector<CInstanceBase*>* items) { g_InstanceWorld.objectCopy(index, items); });
}

// ---- Variables ------------------------------------------------------------

inline bool ReadDirect(CInstance* inst, int id, int index, RValue* out)
{
    // User variables need an instance; built-in getters decide for themselves.
    if (!inst && id >= BUILTIN_VARIABLE_LIMIT) return false;
    return Variable_GetValue_Direct(inst, id, index, out);
}

inline bool WriteDirect(CInstance* inst, int id, int index, RValue* value)
{
    if (!inst && id >= BUILTIN_VARIABLE_LIMIT) return false;
    return Variable_SetValue_Direct(inst, id, index, value);
}

// The same for self, whose variables the frame holds (VM_SetSelf).
inline bool ReadSelf(VMExec* e, int id, int index, RValue* out)
{
    if (id >= BUILTIN_VARIABLE_LIMIT) return e->self && e->selfVars->GetVar(id, index, out);
    return Variable_GetValue_Direct(e->self, id, index, out);
}

inline bool WriteSelf(VMExec* e, int id, int index, RValue* value)
{
    if (id < BUILTIN_VARIABLE_LIMIT) return Variable_SetValue_Direct(e->self, id, index, value);
    if (!e->self) return false;
    e->selfVars->SetVar(id, index, value);
    return true;
}

inline bool DeclaredGlobal(int id) { return id >= USER_VARIABLE_BASE && Variable_Global_Declared(id); }

}  // namespace

namespace vm {

bool ReadVariable(VMExec* e, int selector, int id, int index, RValue* out)
{
    switch (selector) {
    case INSTANCE_LOCAL: return e->locals && e->locals->GetVar(id, index, out);
    case INSTANCE_UNQUALIFIED:
        if (DeclaredGlobal(id)) return Variable_Global_GetVar(id, index, out);
        return ReadSelf(e, id, index, out);
    case INSTANCE_SELF: return ReadSelf(e, id, index, out);
    case INSTANCE_OTHER: return ReadDirect(e->other, id, index, out);
    case INSTANCE_GLOBAL: return Variable_Global_GetVar(id, index, out);
    case INSTANCE_NOONE: return true;
    default: return Variable_GetValue(selector, id, index, out);
    }
}

bool WriteVariable(VMExec* e, int selector, int id, int index, RValue* value)
{
    switch (selector) {
    case INSTANCE_LOCAL:
        if (!e->locals) return false;
        if (e->localRecords != g_unsetLocalRecords) LinkLocalRecord(e, id);
        e->locals->SetVar(id, index, value);
        return true;
    case INSTANCE_UNQUALIFIED:
        if (DeclaredGlobal(id)) return Variable_Global_SetVar(id, index, value);
        return WriteSelf(e, id, index, value);
    case INSTANCE_SELF: return WriteSelf(e, id, index, value);
    case INSTANCE_OTHER: return WriteDirect(e->other, id, index, value);
    case INSTANCE_GLOBAL: return Variable_Global_SetVar(id, index, value);
    case INSTANCE_NOONE: return true;
    default: return Variable_SetValue(selector, id, index, value);
    }
}

// Takes the array index and the instance selector of a variable operand off
// the stack (the index on top), as the operand says.
uint8_t* PopAddress(uint32_t word, uint32_t operand, uint8_t* sp, int* selector, int* index)
{
    *index = 0;
    if (!(operand & VM_VAR_NO_INDEX)) {
        *index = LoadI(sp);
        sp += 4;
    }
    if (operand & VM_VAR_IMMEDIATE) {
        *selector = VM_Immediate(word);
    } else {
        *selector = LoadI(sp);
        sp += 4;
    }
    if (operand & VM_VAR_ADD_100000) *selector += USER_VARIABLE_BASE;
    return sp;
}

// Pops a value of the type as an RValue (a string's text moves into it);
// false for a float or a type that is no value.
bool PopValue(int type, uint8_t** sp, RValue* out)
{
    const int taken = TakeValueAt(type, *sp, out);
    if (taken >= 0) {
        *sp += taken;
        return true;
    }
    *sp += -1 - taken;  // a float is dropped
    return false;
}

// Turns the value of the type at the top into a variable in place.
uint8_t* MakeVariable(int type, uint8_t* sp)
{
    if (type == eVM_Variable) return sp;
    RValue v;
    if (!PopValue(type, &sp, &v)) v = RValue();
    sp -= 16;
    Store(sp, v);
    return sp;
}

void ReportReadError(VMExec* e, int selector, int id, int index)
{
    const char* name = Code_Variable_Find_Name(id);
    if (g_ScriptEngine.variables.g_fIndexOutOfRange) {
        VMError(e, "Push :: Execution Error - Variable Index [%d,%d] out of range [%d,%d] - %d.%s(%d,%d)",
                g_ScriptEngine.variables.g_nIndexOutOfRange1, g_ScriptEngine.variables.g_nIndexOutOfRange2,
                g_ScriptEngine.variables.g_nMaxIndexRange1, g_ScriptEngine.variables.g_nMaxIndexRange2, selector, name,
                id, index);
    } else {
        VMError(e, "Push :: Execution Error - Variable Get %d.%s(%d, %d)", selector, name, id, index);
    }
}

void ReportWriteError(VMExec* e, int id)
{
    if (g_ScriptEngine.variables.g_fIndexOutOfRange)
        VMError(e, "Pop :: Execution Error - Variable index out of range %s", Code_Variable_Find_Name(id));
    else
        VMError(e, "Pop :: Execution Error - Variable set problem %s", Code_Variable_Find_Name(id));
}

uint8_t* PushVariable(VMExec* e, uint8_t* sp, int selector, int id, int index)
{
    RValue value;
    g_ScriptEngine.variables.g_fIndexOutOfRange = false;
    bool ok = ReadVariable(e, selector, id, index, &value);
    sp -= 16;
    Store(sp, value);
    if (!ok) ReportReadError(e, selector, id, index);
    return sp;
}

void StoreVariable(VMExec* e, int selector, int id, int index, RValue* value)
{
    g_ScriptEngine.variables.g_fIndexOutOfRange = false;
    bool ok = WriteVariable(e, selector, id, index, value);
    value->Free();
    if (!ok || g_ScriptEngine.variables.g_fIndexOutOfRange) ReportWriteError(e, id);
}

void ReserveLocalRecords(VMExec* e, int count)
{
    VMFrameStorage* st = e->storage;
    if (count <= 0 || count > kMaxLocalSlots || st->recordTop + count > kLocalRecordCapacity) return;
    if (!st->records) st->records = static_cast<RVariable*>(::operator new(sizeof(RVariable) * kLocalRecordCapacity));
    const int end = st->recordTop + count;
    for (; st->recordReady < end; ++st->recordReady) {
        RVariable* r = new (&st->records[st->recordReady]) RVariable{};
        r->m_value.kind = kUnsetKind;
    }
    e->localRecords = st->records + st->recordTop;
    st->recordTop = end;
}

// The records of the running call: from its first to the top of the record stack.
static int LocalRecordCount(const VMExec* e)
{
    if (e->localRecords == g_unsetLocalRecords) return 0;
    return static_cast<int>(e->storage->records + e->storage->recordTop - e->localRecords);
}

void ReleaseLocalRecords(VMExec* e)
{
    RVariable* const first = e->localRecords;
    RVariable* const end = first + LocalRecordCount(e);
    RVariable* var = e->locals ? e->locals->TakeAll() : nullptr;
    while (var) {
        RVariable* next = var->m_pNextAll;
        var->m_value.Free();
        if (var >= first && var < end) {
            FreeVariableArray(var);
            var->m_pNext = var->m_pNextAll = nullptr;
            var->m_value.kind = kUnsetKind;
        } else {
            CVariableList::Free(var);
        }
        var = next;
    }
    e->storage->recordTop = static_cast<int>(first - e->storage->records);
    e->localRecords = g_unsetLocalRecords;
}

void LinkLocalRecord(VMExec* e, int id)
{
    const int slot = VM_LocalSlot(e->CodeBuffer(), id);
    if (slot < 0 || slot >= LocalRecordCount(e)) return;
    RVariable* r = e->localRecords + slot;
    if (r->m_value.kind != kUnsetKind || e->locals->Find(id)) return;
    r->m_value = RValue();
    r->m_id = id;
    r->m_rowCount = 0;
    r->m_pRows = nullptr;
    e->locals->Add(r);
}

namespace {

// Runs the built-in or extension function of the index; false when there is none.
bool RunBuiltIn(VMExec* e, int index, int n, RValue* args, RValue& result)
{
    if (index >= CALLABLE_EXTENSION_BASE) {
        Extension_Call_DLL_Function(index - CALLABLE_EXTENSION_BASE, n, args, &result);
        return true;
    }
    if (index < 0 || index >= g_ScriptEngine.functions.the_numb ||
        !g_ScriptEngine.functions.the_functions[index].f_routine)
        return false;
    if (g_ScriptEngine.vm.g_fVMTrace)
        dbg_csol->Output("func call = %s\n", g_ScriptEngine.functions.the_functions[index].f_name);
    g_ScriptEngine.functions.the_functions[index].f_routine(result, e->self, e->other, n, args);
    VM_RefreshGlobals(e);  // a built-in may have made a new global scope
    return true;
}

// The same for arguments on a 4-byte boundary, where a binding cannot read
// them as values, or fewer than the built-in was registered with: it reads an
// aligned copy of `slots` values, which owns their texts (on the machine's
// stack for the usual counts), those past the n given being the real 0.
__attribute__((noinline)) bool RunBuiltInOnCopy(VMExec* e, int index, int n, int slots, const uint8_t* sp,
                                                RValue& result)
{
    constexpr int kOnStack = 16;
    RValue local[kOnStack];
    std::vector<RValue> many;
    RValue* copy = local;
    if (slots > kOnStack) {
        many.resize(size_t(slots));
        copy = many.data();
    }
    std::memcpy(static_cast<void*>(copy), sp, 16 * size_t(n));
    const bool called = RunBuiltIn(e, index, n, copy, result);
    for (int i = 0; i < slots; ++i) copy[i].Free();
    return called;
}

}  // namespace

int VM_BuiltInSlots(int index, int n)
{
    // Code from a game file is not checked against the registered count: a binding
    // always has its registered arguments to read, the missing ones as the real 0.
    if (index < 0 || index >= g_ScriptEngine.functions.the_numb ||
        g_ScriptEngine.functions.the_functions[index].f_argnumb <= n)
        return n;
    return g_ScriptEngine.functions.the_functions[index].f_argnumb;
}

uint8_t* CallBuiltIn(VMExec* e, uint8_t* sp, int index, int n)
{
    RValue result;
    bool called;
    const int slots = VM_BuiltInSlots(index, n);
    if (slots > n || (n > 0 && reinterpret_cast<uintptr_t>(sp) % alignof(RValue) != 0)) {
        called = RunBuiltInOnCopy(e, index, n, slots, sp, result);
    } else {
        RValue* const args = reinterpret_cast<RValue*>(sp);
        called = RunBuiltIn(e, index, n, args, result);
        for (int i = 0; i < n; ++i) args[i].Free();
    }
    sp += 16 * n;
    sp -= 16;
    Store(sp, result);
    if (!called) VMError(e, "call to non-existent function %d", index);
    return sp;
}

// ---- Instructions -----------------------------------------------------------

uint8_t* DoPush(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* e)
{
    switch (VM_Type1(word)) {
    case eVM_None:
        sp -= 4;
        Store<int32_t>(sp, VM_Immediate(word));
        break;
    case eVM_Double:
    case eVM_Long:
        sp -= 8;
        std::memcpy(sp, operand, 8);
        break;
    // The float operand is 4 bytes; it is pushed as the 4-byte float it is.
    case eVM_Float:
    case eVM_Int:
    case eVM_Bool:
        sp -= 4;
        std::memcpy(sp, operand, 4);
        break;
    case eVM_String: {
        RefString* text = VM_ConstantString(LoadI(operand));
        if (text) text->AddRef();
        sp -= 4;
        Store(sp, StringHandle_Make(text));
        break;
    }
    case eVM_Variable: {
        uint32_t op = LoadU(operand);
        int id = VM_VarId(op), selector, index;
        sp = PopAddress(word, op, sp, &selector, &index);
        sp = PushVariable(e, sp, selector, id, index);
        break;
    }
    default: break;
    }
    return sp;
}

// Swaps or shifts raw bytes near the top (pop with first type none): s bytes
// of the second type's size, k and m counted in 4-byte units.
static uint8_t* Rearrange(uint32_t word, uint8_t* sp, VMExec* e)
{
    int s = ParamSizeOnStack(VM_Type2(word));
    int k = 4 * static_cast<int8_t>(word & 0xFF);
    int m = 4 * static_cast<int8_t>((word >> 8) & 0xFF);
    uint8_t* low = e->stackTop - kStackMax - kBelowMargin;
    uint8_t* top = EmptyStack(e);
    bool inside = k >= 0 && sp + 2 * k <= top && sp + k + s <= top && sp + k - s >= low && sp + s <= top &&
                  sp + m <= top && sp + m >= low;
    if (!inside) {
        VMError(e, "Pop :: Execution Error - Instruction malformed");
        return sp;
    }
    uint8_t saved[16];
    std::memcpy(saved, sp, s);
    std::memmove(sp + k - s, sp + k, k);
    std::memcpy(sp + k, saved, s);
    return sp + m;
}

uint8_t* DoPop(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* e)
{
    const int type1 = VM_Type1(word), type2 = VM_Type2(word);
    if (type1 == eVM_None) return Rearrange(word, sp, e);
    if (type1 != eVM_Variable && type1 != eVM_Int) {
        VMError(e, "Pop :: Execution Error - Instruction malformed");
        return sp;
    }
    uint32_t op = LoadU(operand);
    int id = VM_VarId(op), selector, index;
    RValue value;
    bool valueOk;
    if (type1 == eVM_Int) {
        valueOk = PopValue(type2, &sp, &value);
        sp = PopAddress(word, op, sp, &selector, &index);
    } else {
        sp = PopAddress(word, op, sp, &selector, &index);
        valueOk = PopValue(type2, &sp, &value);
    }
    if (!valueOk) {
        VMError(e, "Pop :: Execution Engine");
        return sp;
    }
    StoreVariable(e, selector, id, index, &value);
    return sp;
}

uint8_t* DoPopNull(uint32_t word, uint8_t* sp, const uint8_t*, VMExec*)
{
    int type = VM_Type1(word);
    FreeSlot(type, sp);
    return sp + ParamSizeOnStack(type);
}

uint8_t* DoDup(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* e)
{
    if (VM_TypeByte(word) > eVM_String) return sp;
    const int type = VM_Type1(word);
    const int n = static_cast<int>(VM_Count(word)) + 1;
    const int size = ParamSizeOnStack(type);
    const int64_t bytes = int64_t(n) * (type == eVM_String || type == eVM_Variable ? size : size);
    uint8_t* low = e->stackTop - kStackMax - kBelowMargin;
    if (sp - low < bytes || (type != eVM_String && type != eVM_Variable && sp + bytes > EmptyStack(e))) {
        VMError(e, "Stack overflow...");
        return sp;
    }
    switch (type) {
    case eVM_String: {
        RefString* text = StringHandle_Peek(LoadU(sp));
        for (int i = 0; i < n; ++i) {
            if (text) text->AddRef();
            sp -= 4;
            Store(sp, StringHandle_Make(text));
        }
        break;
    }
    case eVM_Variable: {
        RValue top = LoadV(sp);
        for (int i = 0; i < n; ++i) {
            RValue copy;
            GetVariable(&copy, &top);
            sp -= 16;
            Store(sp, copy);
        }
        break;
    }
    default:
        std::memmove(sp - bytes, sp, bytes);
        sp -= bytes;
        break;
    }
    return sp;
}

// Moves the pc to a branch target (a byte offset); one outside the code ends it.
static inline void BranchTo(VMExec* e, int64_t target)
{
    e->pc = (target < 0 || target > e->CodeSize()) ? e->CodeSize() : static_cast<int>(target);
}

static inline int64_t BranchTarget(const VMExec* e, uint32_t word)
{
    return int64_t(e->pc) - 4 + 4 * int64_t(VM_BranchDistance(word));
}

uint8_t* DoRet(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* e)
{
    const int type = VM_Type1(word);
    if (AtTopLevel(e)) {
        // The block's value stays on top, as a variable, for VM::Exec to take.
        sp = MakeVariable(type, sp);
        e->pc = e->CodeSize();
        return sp;
    }
    RValue result;
    if (!PopValue(type, &sp, &result)) result = RValue();
    return ReturnFromScript(e, result);
}

uint8_t* DoExit(uint32_t, uint8_t* sp, const uint8_t*, VMExec* e)
{
    if (!AtTopLevel(e)) return PerformReturn(sp, e);
    e->pc = e->CodeSize();
    e->exited = true;
    return sp;
}

uint8_t* DoCall(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* e)
{
    if (VM_Type1(word) != eVM_Int) {
        VMError(e, "DoCall :: Execution Engine type error");
        return sp;
    }
    const int index = LoadI(operand);
    const int n = static_cast<int>(VM_Count(word));
    if (int64_t(16) * n > EmptyStack(e) - sp) {
        VMError(e, "Stack underflow...");
        return sp;
    }
    if (index >= CALLABLE_SCRIPT_BASE && index < CALLABLE_EXTENSION_BASE)
        return CallScript(e, sp, index - CALLABLE_SCRIPT_BASE, n);
    return CallFunction(e, sp, index, n, 16 * n);
}

uint8_t* DoBranch(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* e)
{
    const int op = VM_Opcode(word);
    if (op != eVM_B) {
        bool flag = LoadU(sp) & 1;
        sp += 4;
        if (flag != (op == eVM_Bt)) return sp;
    }
    BranchTo(e, BranchTarget(e, word));
    return sp;
}

uint8_t* DoPushEnv(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* e)
{
    const int selector = LoadI(sp);
    sp += 4;
    if (selector == INSTANCE_GLOBAL) {
        VMError(e, "Cannot use global in with statement");
        return sp;
    }
    if (selector == INSTANCE_LOCAL) {
        VMError(e, "Cannot use local in with statement");
        return sp;
    }
    VMWithRecord w{e->self, e->other, Distance(e, sp), 0, {nullptr}};
    CInstanceBase* first = nullptr;
    int count = 0;
    if (selector == INSTANCE_SELF || selector == INSTANCE_UNQUALIFIED) {
        first = Instance_Base(e->self);
        count = 1;
    } else if (selector == INSTANCE_OTHER) {
        first = Instance_Base(e->other);
        count = 1;
    } else if (selector == INSTANCE_ALL || selector >= 0) {
        const int base = static_cast<int>(g_ScriptEngine.vm.g_withInstances.size());
        g_ScriptEngine.vm.g_withInstances.push_back(nullptr);
        // Packs the candidates from `at` on down to the countable ones (a list holds no null).
        auto keepCountable = [](size_t at) {
            CInstanceBase** const all = g_ScriptEngine.vm.g_withInstances.data();
            CInstanceBase** kept = all + at;
            for (CInstanceBase** p = kept; p != all + g_ScriptEngine.vm.g_withInstances.size(); ++p) {
                CInstanceBase* const inst = *p;
                *kept = inst;
                kept += Live(inst);
            }
            g_ScriptEngine.vm.g_withInstances.resize(kept - all);
        };
        auto collect = [&](const std::vector<CInstanceBase*>* instances) {
            if (!instances) return;
            // The countable ones taken in one pass (a list holds no null).
            std::vector<CInstanceBase*>& out = g_ScriptEngine.vm.g_withInstances;
            out.reserve(out.size() + instances->size());
            for (CInstanceBase* const inst : *instances)
                if (Live(inst)) out.push_back(inst);
        };
        if (selector == INSTANCE_ALL) {
            collect(ActiveInstances());
        } else if (selector < INSTANCE_ID_BASE) {
            // The object's instances, then those changed into exactly this object during the phase.
            collect(ListedInstances(selector));
            const size_t at = g_ScriptEngine.vm.g_withInstances.size();
            g_InstanceWorld.changedInto(selector, &g_ScriptEngine.vm.g_withInstances);
            keepCountable(at);
        } else {
            CInstanceBase* inst = g_InstanceWorld.find(selector);
            if (Countable(inst)) g_ScriptEngine.vm.g_withInstances.push_back(inst);
        }
        count = static_cast<int>(g_ScriptEngine.vm.g_withInstances.size()) - base - 1;
        if (count >= 3) {
            // Walked from the last candidate down to the null at the run's start.
            w.mode = -1;
            w.arrayBase = base;
            w.cursor = base + count;
            first = g_ScriptEngine.vm.g_withInstances[w.cursor];
        } else {
            if (count >= 1) first = g_ScriptEngine.vm.g_withInstances[base + 1];
            if (count == 2) {
                w.mode = 1;
                w.next = g_ScriptEngine.vm.g_withInstances[base + 2];
            }
            g_ScriptEngine.vm.g_withInstances.resize(base);
        }
    }
    PushWith(e, w);
    sp = WithRecordLow(e, w);
    std::memset(sp, 0, WithRecordBytes(w));
    if (count == 0) {
        BranchTo(e, BranchTarget(e, word));  // to the popenv, which leaves the loop
        return sp;
    }
    e->other = w.savedSelf;
    if (first)
        VM_SetSelfBase(e, first);
    else
        VM_SetSelf(e, nullptr);
    return sp;
}

uint8_t* DoPopEnv(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* e)
{
    if (OwnWiths(e) == 0) return sp;  // no loop of this script
    if (word == VM_POPENV_BREAK_OUT) return LeaveWith(e);
    VMWithRecord& w = e->storage->withs.Back();
    if (w.mode == -1) {
        CInstanceBase* inst = g_ScriptEngine.vm.g_withInstances[--w.cursor];
        if (!inst) return LeaveWith(e);
        VM_SetSelfBase(e, inst);
    } else if (w.mode == 1) {
        VM_SetSelfBase(e, w.next);
        w.mode = 0;
    } else {
        return LeaveWith(e);
    }
    BranchTo(e, BranchTarget(e, word));
    return WithRecordLow(e, w);
}

uint8_t* DoBreak(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* e)
{
    const int wordPos = e->pc - 4 - VM_OperandSize(word);
    const uint32_t code = VM_Count(word);
    if (code == VM_BREAK_ARRAY_CHECK) {
        int32_t index = LoadI(sp);
        if (index < 0)
            VMError(e, "Array index must be +'ve");
        else if (index >= ARRAY_ROW_SPAN)
            VMError(e, "Array index must be < %d", ARRAY_ROW_SPAN);
        return sp;
    }
    if (code != 0) return sp;
    // A breakpoint: run the instruction it stands for with every breakpoint lifted.
    e->pc = wordPos;
    VM::ClearBreakpointsFromMemory();
    uint32_t real = (e->pc + 4 <= e->CodeSize()) ? e->Code()[e->pc / 4] : 0;
    e->pc += 4;
    if (!(VM_Opcode(real) == eVM_Break && VM_Count(real) == 0))
        sp = ExecuteInstruction(real, sp, reinterpret_cast<const uint8_t*>(e->Code()) + e->pc, e);
    VM::WriteBreakpointsToMemory();
    return sp;
}

}  // namespace vm

namespace {

// Unwinds every script call of an aborted frame: argument slots, counts,
// locals and with loops go back to where the block started.
void UnwindCalls(VMExec* e)
{
    while (!AtTopLevel(e)) {
        VMCallLevel* const level = RunningLevel(e);
        const VMCallRecord& rec = level->record;
        const bool kept = CallerLocalsKept(rec);
        if (!kept && e->localRecords != g_unsetLocalRecords) ReleaseLocalRecords(e);
        // the script's with loops go with it (each level counts its own)
        if (level->withs) TrimWiths(e, WithCount(e) - level->withs);
        e->running = &(level - 1)->run;
        ReleaseSlots(level);
        if (!kept) {
            --g_ScriptEngine.vm.g_localVarsSP;
            e->locals = rec.locals;
            e->localRecords = rec.localRecords;
        }
    }
}

bool ProvideErrorContext(ErrorCodeContext* context)
{
    VMExec* e = g_ScriptEngine.vm.g_pCurrentExec;
    if (!e) return false;
    context->name = VM_RunningName(e);
    context->line = VM::DebugLineNumber(VM::DebugInfo(VM_RunningDebugTable(e), e->pc), VM_RunningDebugText(e));
    context->depth = e->storage ? CallDepth(e) : 0;
    context->callers.clear();
    if (e->storage) {
        for (int d = context->depth - 1; d >= 0; --d) {
            const CCode* caller = ScriptAtDepth(e, d);
            context->callers.push_back(caller ? caller->m_pName : e->name);
        }
    }
    // Code that names no local shows none, also while its caller's are kept.
    context->locals = context->depth > 0 && CallerLocalsKept(InnermostCall(e)) ? g_noLocals : e->locals;
    context->self = e->self;
    return true;
}

struct ErrorContextInstaller {
    ErrorContextInstaller() { Error_SetCodeContextProvider(ProvideErrorContext); }
} g_installErrorContext;

}  // namespace

uint8_t* PerformReturn(uint8_t* sp, VMExec* e) { return ReturnFromScript(e, RValue()); }

const char* VM_RunningName(const VMExec* exec)
{
    const CCode* script = RunningLevel(exec)->script;
    return script ? script->m_pName : exec->name;
}
VMBuffer* VM_RunningDebugTable(const VMExec* exec)
{
    const CCode* script = RunningLevel(exec)->script;
    return script ? script->m_pDebugInfo : exec->debugTable;
}
const char* VM_RunningDebugText(const VMExec* exec)
{
    const CCode* script = RunningLevel(exec)->script;
    return script ? script->m_pDebugText : exec->debugText;
}

CVariableList* VM_EmptyList()
{
    static CVariableList* empty = new CVariableList();
    return empty;
}

CVariableList* const vm::g_noLocals = VM_EmptyList();

void VM_RefreshGlobals(VMExec* exec)
{
    exec->globalVars =
        g_ScriptEngine.variables.Variable_Global ? g_ScriptEngine.variables.Variable_Global : VM_EmptyList();
}

bool VM_FrameAborted(const VMExec* exec) { return exec->aborted; }

static_assert(std::atomic<bool>::is_always_lock_free, "set from signal handlers");

void VM_RequestStop() { g_ScriptEngine.vm.stopRequested.store(true, std::memory_order_relaxed); }
void VM_ClearStop() { g_ScriptEngine.vm.stopRequested.store(false, std::memory_order_relaxed); }
bool VM_StopRequested() { return g_ScriptEngine.vm.stopRequested.load(std::memory_order_relaxed); }

void VM_StopFrames(VMExec* exec)
{
    for (VMExec* frame = exec; frame; frame = frame->outer) {
        frame->aborted = true;
        frame->stopped = true;
        frame->pc = frame->CodeSize();
    }
}

uint8_t* ExecuteInstruction(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* e)
{
    const uint32_t op = VM_Opcode(word);
    if (op & VM_OPCODE_HAS_OPERAND) {
        const int size = ParamSize(VM_Type1(word));
        if (e->pc + size > e->CodeSize()) {  // cut short by the end of the code
            e->pc = e->CodeSize();
            return sp;
        }
        e->pc += size;
    }
    switch (op) {
#define VM_DISPATCH_ENTRY(name, code, text, format, handler)                                                           \
    case code: return handler(word, sp, operand, e);
        VM_INSTRUCTIONS(VM_DISPATCH_ENTRY)
#undef VM_DISPATCH_ENTRY
    default: return sp;
    }
}

VMHandler vm::Handler(uint32_t opcode)
{
    switch (opcode) {
#define VM_HANDLER_ENTRY(name, code, text, format, handler)                                                            \
    case code: return handler;
        VM_INSTRUCTIONS(VM_HANDLER_ENTRY)
#undef VM_HANDLER_ENTRY
    default: return nullptr;
    }
}

namespace {

ExecStatus StatusOf(const VMExec& frame)
{
    if (frame.stopped) return ExecStatus::Exit;
    return frame.aborted ? ExecStatus::Error : ExecStatus::Ran;
}

}  // namespace

ExecStatus VM::Exec(const char* name, CInstance* self, CInstance* other, VMBuffer* code, RValue* result,
                    VMBuffer* debugTable, const char* debugText)
{
    if (g_ScriptEngine.vm.g_fVMTrace) dbg_csol->Output("script = %s\n", name ? name : "");
    if (!code) return ExecStatus::Ran;
    VMExec frame;
    frame.storage = AcquireStorage();
    VMCallLevel& own = frame.storage->levels[0];  // the frame's own block's level
    own.run.codeBuffer = code;
    own.script = nullptr;
    frame.running = &own.run;
    frame.stackTop = frame.storage->block + kBelowMargin + kStackMax;
    own.run.frameRecord = frame.stackTop - kStackTopPad;
    frame.stackSize = kStackStart;
    frame.stack = frame.stackTop - frame.stackSize;
    VM_SetSelf(&frame, self);
    VM_RefreshGlobals(&frame);
    frame.other = other;
    frame.name = name;
    frame.debugTable = debugTable;
    frame.debugText = debugText;
    frame.localRecords = g_unsetLocalRecords;
    const int savedArgumentCount = g_ArgumentCount;
    VMExec* const outer = g_ScriptEngine.vm.g_pCurrentExec;
    frame.outer = outer;
    g_ScriptEngine.vm.g_pCurrentExec = &frame;
    // A block run from inside running code counts toward the nesting limit
    // as a script call does; beyond it the block does not start. The calls
    // in progress in the frame that ran it count by their level (those of
    // code without locals took no list), its own and the blocks' around it
    // by its depthBase.
    const int depth = outer ? outer->depthBase + CallDepth(outer) : g_ScriptEngine.vm.g_localVarsSP;
    if (depth >= kMaxCallDepth) {
        frame.locals = nullptr;
        VMError(&frame, "Stack overflow...");
        ReleaseStorage();
        g_ScriptEngine.vm.g_pCurrentExec = outer;
        return StatusOf(frame);
    }
    frame.locals = TakeLocals();
    frame.depthBase = depth + 1;
    frame.callLimit = &frame.storage->levels[kMaxCallDepth - frame.depthBase].run;

    uint8_t* sp = EmptyStack(&frame);
    uint8_t* const empty = sp;
    // Decoded code runs the frame unless something watches it instruction by
    // instruction (traces, stepping, breakpoints); the plain loop takes over
    // wherever the decoded code cannot follow.
    const bool fast = !g_ScriptEngine.vm.g_VMPlainLoopOnly && !g_ScriptEngine.vm.g_fVMTrace &&
                      !g_ScriptEngine.debugger.g_DoSingleStep && !g_ScriptEngine.debugger.g_DoLineSingleStep &&
                      !g_ScriptEngine.debugger.g_VMBreakpointsInCode;
    const bool done = fast && VM_RunFast(&frame, &sp);
    while (!done) {
        if (frame.pc >= frame.CodeSize()) {
            if (AtTopLevel(&frame) || frame.aborted) break;
            sp = PerformReturn(sp, &frame);  // a script ran off its end
            continue;
        }
        if (sp - frame.stack < kStackLowWater) {
            if (frame.stackSize >= kStackMax) {
                VMError(&frame, "Stack overflow...");
                break;
            }
            frame.stackSize += kStackStep;
            frame.stack = frame.stackTop - frame.stackSize;
        }
        if (sp > empty) {
            VMError(&frame, "Stack underflow...");
            break;
        }
        if (VM_StopPending()) {
            VM_StopFrames(&frame);
            break;
        }
        if (g_ScriptEngine.debugger.g_DoLineSingleStep) {
            const char* text = VM_RunningDebugText(&frame);
            int line = VM::DebugLineNumber(VM::DebugInfo(VM_RunningDebugTable(&frame), frame.pc), text);
            if (text != g_ScriptEngine.debugger.g_SingleStepCurrentScript ||
                line != g_ScriptEngine.debugger.g_SingleStepCurrentLine) {
                g_ScriptEngine.debugger.g_DoLineSingleStep = false;
                g_ScriptEngine.debugger.g_DoSingleStep = true;
            }
        }
        uint32_t word = frame.Code()[frame.pc / 4];
        frame.pc += 4;
        if (g_ScriptEngine.debugger.g_DoSingleStep) {
            g_ScriptEngine.debugger.g_DoSingleStep = false;
            word = VM_SINGLE_STEP_WORD;
        }
        g_ScriptEngine.vm.g_pCurrentExec = &frame;
        sp = ExecuteInstruction(word, sp, reinterpret_cast<const uint8_t*>(frame.Code()) + frame.pc, &frame);
        g_ScriptEngine.vm.g_pCurrentExec = &frame;
        if (frame.aborted) break;
    }

    if (frame.aborted) UnwindCalls(&frame);
    if (frame.localRecords != g_unsetLocalRecords) ReleaseLocalRecords(&frame);
    if (WithCount(&frame) > 0) TrimWiths(&frame, 0);  // most blocks end with no with loop open
    g_ArgumentCount = savedArgumentCount;
    if (result && !frame.aborted && !frame.exited && sp <= empty - 16) {
        RValue value = LoadV(sp);
        if (value.kind == VALUE_REAL || value.kind == VALUE_STRING) {
            result->Free();
            *result = value;
        }
    }
    --g_ScriptEngine.vm.g_localVarsSP;
    ReleaseStorage();
    g_ScriptEngine.vm.g_pCurrentExec = outer;
    return StatusOf(frame);
}

void VMError(VMExec* exec, const char* format, ...)
{
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (!g_Errors.g_fSuppressErrors) {
        // The report ends the game through its ending (the step's phase runs
        // out, then the game end with a failure status), so what the game
        // keeps open is still written. The code running now stops, and so
        // does every block that ran it.
        Error_Show_Action(message, true);
        VM_StopFrames(exec);
        return;
    }
    // The run stops; the message stays readable for whoever reports it.
    MemoryManager::Free(g_Errors.Code_Error_String);
    g_Errors.Code_Error_String = KVStrDup(message);
    if (exec) {
        exec->aborted = true;
        exec->pc = exec->CodeSize();
    }
}

CVariableList* KVAllocLocalStack()
{
    if (g_ScriptEngine.vm.g_localVarsSP >= g_ScriptEngine.vm.g_numLocalVars) {
        int capacity = g_ScriptEngine.vm.g_numLocalVars ? g_ScriptEngine.vm.g_numLocalVars * 2 : 16;
        while (capacity <= g_ScriptEngine.vm.g_localVarsSP) capacity *= 2;
        MemoryManager::SetLength(&g_ScriptEngine.vm.g_ppLocalVars, sizeof(CVariableList*) * capacity, __FILE__,
                                 __LINE__);
        g_ScriptEngine.vm.g_numLocalVars = capacity;
    }
    CVariableList*& list = g_ScriptEngine.vm.g_ppLocalVars[g_ScriptEngine.vm.g_localVarsSP++];
    if (!list)
        list = new CVariableList();
    else if (list->Count() > 0)
        list->Clear();
    return list;
}
