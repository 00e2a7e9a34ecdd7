// Built-in variable slots, user-variable names, the global scope with its
// globalvar flags and its save record, and variable access by selector.
#include "script/variable_registry.h"
#include "script/engine_state.h"

#include <cstring>

#include "foundation/console.h"
#include "foundation/memory_manager.h"
#include "foundation/message.h"
#include "script/buffer.h"
#include "script/instance_world.h"
#include "script/variable_list.h"
#include "script/vm_fast.h"

namespace {

// The copy belongs to the caller, who gives it back through MemoryManager::Free; text must not be
// null, since its length is measured first.
char* CopyText(const char* text)
{
    size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(MemoryManager::Alloc(n, __FILE__, __LINE__, false));
    std::memcpy(copy, text, n);
    return copy;
}

// Moves the flags' generation before any flag may become set: at a new
// declaration, and at a resize, after which the caller may set any of them.
void FlagsChanged()
{
    // When the counter wraps it goes from its highest value to 1, so a change never leaves the
    // generation at 0.
    if (++g_ScriptEngine.variables.globdeclGeneration == 0) g_ScriptEngine.variables.globdeclGeneration = 1;
}

void ResizeFlags(int length)
{
    FlagsChanged();
    MemoryManager::SetLength(&g_ScriptEngine.variables.globdecl.data, static_cast<size_t>(length), __FILE__, __LINE__);
    g_ScriptEngine.variables.globdecl.length = length;
}

// The global list, made on first use when the game has not set it up yet.
CVariableList* GlobalList()
{
    if (!g_ScriptEngine.variables.Variable_Global) g_ScriptEngine.variables.Variable_Global = new CVariableList();
    return g_ScriptEngine.variables.Variable_Global;
}

// An instance that selector access may read or write.
bool Addressable(const CInstanceBase* inst) { return !inst->i_marked && !inst->i_deactivated; }

bool GetBuiltIn(CInstance* inst, int id, int index, RValue* out)
{
    // Ids from the registered count up to BUILTIN_VARIABLE_LIMIT - 1 are refused here, as is a
    // slot without a getter; out is then left untouched.
    if (id < 0 || id >= g_ScriptEngine.variables.builtin_numb ||
        !g_ScriptEngine.variables.builtin_variables[id].f_getroutine)
        return false;
    return g_ScriptEngine.variables.builtin_variables[id].f_getroutine(inst, index, out);
}

bool SetBuiltIn(CInstance* inst, int id, int index, RValue* value)
{
    if (id < 0 || id >= g_ScriptEngine.variables.builtin_numb) return false;
    const RBuiltinVariable& slot = g_ScriptEngine.variables.builtin_variables[id];
    // Both conditions are needed: a variable added as not assignable refuses writes even if it has
    // a setter.
    if (!slot.f_canset || !slot.f_setroutine) return false;
    return slot.f_setroutine(inst, index, value);
}

// Variable_GetValue_Direct and Variable_SetValue_Direct of an instance the world handed over.
bool GetOf(CInstanceBase* inst, int id, int index, RValue* out)
{
    // The visited object already is the CInstanceBase that holds the variable list, so no
    // g_InstanceWorld.base lookup is needed. The built-in routines take a CInstance instead, hence
    // m_pInstance below.
    if (id >= BUILTIN_VARIABLE_LIMIT) return inst->m_variables.GetVar(id, index, out);
    return GetBuiltIn(inst->m_pInstance, id, index, out);
}

bool SetOf(CInstanceBase* inst, int id, int index, RValue* value)
{
    if (id >= BUILTIN_VARIABLE_LIMIT) {
        // SetVar reports nothing back here, so a write to a user variable counts as done; only
        // built-in variables can refuse.
        inst->m_variables.SetVar(id, index, value);
        return true;
    }
    return SetBuiltIn(inst->m_pInstance, id, index, value);
}

}  // namespace

// ---- built-in variables ---------------------------------------------------

void Variable_BuiltIn_Add(const char* name, TGetVarRoutine getter, TSetVarRoutine setter, bool assignable)
{
    // Tested before a slot is claimed, so a refused call changes neither the table nor the
    // generations. The last accepted call finds the count at 499 and fills slot 499.
    if (g_ScriptEngine.variables.builtin_numb >= MAX_BUILTIN_VARIABLES) {
        ShowMessage("INTERNAL ERROR: Adding too many variables");
        return;
    }
    // The count before the increment is the slot, and so the variable's id: ids follow the order
    // of registration.
    RBuiltinVariable& slot = g_ScriptEngine.variables.builtin_variables[g_ScriptEngine.variables.builtin_numb++];
    ++g_ScriptEngine.variables.g_builtinVariablesGeneration;
    ++g_ScriptEngine.vm.g_VMCodeGeneration;  // no decoded call keeps a callee decoded against the old ones
    MemoryManager::Free(slot.name);
    slot.name = CopyText(name);
    slot.f_getroutine = getter;
    slot.f_setroutine = setter;
    slot.f_canset = assignable;
}

int Variable_BuiltIn_Find(const char* name)
{
    // An exact, case-sensitive scan in slot order; if a name was added twice, the lower slot is
    // found.
    for (int i = 0; i < g_ScriptEngine.variables.builtin_numb; ++i)
        if (std::strcmp(g_ScriptEngine.variables.builtin_variables[i].name, name) == 0) return i;
    return -1;
}

// The text stays owned by its slot and lasts until FINALIZE_Variable_BuiltIn; an unknown slot
// gives a literal, so callers must not free the result.
const char* Variable_BuiltIn_Find_Name(int slot)
{
    if (slot < 0 || slot >= g_ScriptEngine.variables.builtin_numb) return "<unknown built-in variable>";
    return g_ScriptEngine.variables.builtin_variables[slot].name;
}

void FINALIZE_Variable_BuiltIn()
{
    // Walks the whole table, not just the used part, and leaves null names and routines behind.
    // With the count at 0, lookups and accesses by slot then fail on their range checks.
    for (RBuiltinVariable& slot : g_ScriptEngine.variables.builtin_variables) {
        MemoryManager::Free(slot.name);
        slot = RBuiltinVariable{};
    }
    g_ScriptEngine.variables.builtin_numb = 0;
    ++g_ScriptEngine.variables.g_builtinVariablesGeneration;
    ++g_ScriptEngine.vm.g_VMCodeGeneration;
}

// ---- user variable names --------------------------------------------------

int Variable_FindNameNoAlloc(const char* name)
{
    for (int i = 0; i < g_ScriptEngine.variables.VarNumb; ++i)
        if (std::strcmp(g_ScriptEngine.variables.VarNames[i], name) == 0) return USER_VARIABLE_BASE + i;
    return -1;
}

int Variable_FindName(const char* name)
{
    int id = Variable_FindNameNoAlloc(name);
    if (id >= 0) return id;
    // The table grows by one pointer and may move, but the texts are separate blocks, so pointers
    // returned by Variable_GetName stay valid.
    MemoryManager::SetLength(&g_ScriptEngine.variables.VarNames, sizeof(char*) * (g_ScriptEngine.variables.VarNumb + 1),
                             __FILE__, __LINE__);
    g_ScriptEngine.variables.VarNames[g_ScriptEngine.variables.VarNumb] = CopyText(name);
    // The count rises only after the name is stored. With VarNumb at 7, the name goes into entry 7
    // and the id is 100007.
    return USER_VARIABLE_BASE + g_ScriptEngine.variables.VarNumb++;
}

const char* Variable_GetName(int id)
{
    int n = id - USER_VARIABLE_BASE;
    if (n < 0 || n >= g_ScriptEngine.variables.VarNumb) return "<unknown variable>";
    return g_ScriptEngine.variables.VarNames[n];
}

// Built-in names win over user names. Built-ins must therefore be registered before code that
// names them is resolved; otherwise the name is appended as a user variable and gets a user id.
int Code_Variable_Find(const char* name)
{
    int slot = Variable_BuiltIn_Find(name);
    return slot >= 0 ? slot : Variable_FindName(name);
}

const char* Code_Variable_Find_Name(int id)
{
    // The split is at USER_VARIABLE_BASE, while value access splits at BUILTIN_VARIABLE_LIMIT. An
    // id such as 50000 is looked up in an instance's list for its value, yet is named "<unknown
    // built-in variable>" here.
    return id < USER_VARIABLE_BASE ? Variable_BuiltIn_Find_Name(id) : Variable_GetName(id);
}

void FINALIZE_Code_Variable() {}

// ---- access by instance ---------------------------------------------------

bool Variable_GetValue_Direct(CInstance* inst, int id, int index, RValue* out)
{
    // Unlike access by selector, this does not test whether the instance is marked or deactivated;
    // that is left to the caller.
    if (id >= BUILTIN_VARIABLE_LIMIT) return g_InstanceWorld.base(inst)->m_variables.GetVar(id, index, out);
    return GetBuiltIn(inst, id, index, out);
}

bool Variable_SetValue_Direct(CInstance* inst, int id, int index, RValue* value)
{
    if (id >= BUILTIN_VARIABLE_LIMIT) {
        g_InstanceWorld.base(inst)->m_variables.SetVar(id, index, value);
        return true;
    }
    return SetBuiltIn(inst, id, index, value);
}

namespace {

// One access by selector: the variable, and what its visits leave.
struct SelectorAccess {
    int id;
    int index;
    RValue* value;
    // The starting value is what the caller gets when no instance qualifies: false for a read,
    // true for a write.
    bool result;
};

// The sets of several instances: -3 all, 0..99999 an object index.
bool NamesSet(int selector) { return selector == INSTANCE_ALL || (selector >= 0 && selector < INSTANCE_ID_BASE); }

}  // namespace

bool Variable_GetValue(int selector, int id, int index, RValue* out)
{
    if (NamesSet(selector)) {
        // The first addressable instance of the set is read.
        SelectorAccess access{id, index, out, false};
        // The lambda captures nothing, so its data travels through the context pointer. Returning
        // false passes over an instance, true ends the visit. A failed read also ends it: no later
        // instance is tried.
        auto read = [](CInstanceBase* inst, void* context) {
            if (!Addressable(inst)) return false;
            auto* a = static_cast<SelectorAccess*>(context);
            a->result = GetOf(inst, a->id, a->index, a->value);
            return true;
        };
        g_InstanceWorld.visit(selector, read, &access);
        return access.result;
    }
    if (selector >= INSTANCE_ID_BASE) {
        CInstanceBase* inst = g_InstanceWorld.find(selector);
        // Only the marked flag is tested for a single id; the deactivated flag, which excludes an
        // instance from a set, is not.
        if (!inst || inst->i_marked) return false;
        return GetOf(inst, id, index, out);
    }
    // Negative selectors other than INSTANCE_ALL end here, so callers must resolve them
    // beforehand.
    return false;
}

bool Variable_SetValue(int selector, int id, int index, RValue* value)
{
    if (NamesSet(selector)) {
        // Every addressable instance of the set is written; the last write's result counts.
        SelectorAccess access{id, index, value, true};
        auto write = [](CInstanceBase* inst, void* context) {
            auto* a = static_cast<SelectorAccess*>(context);
            if (Addressable(inst)) a->result = SetOf(inst, a->id, a->index, a->value);
            // Always false, so the visit goes on. If the second of three instances refuses the
            // write and the third accepts it, the result is true.
            return false;
        };
        g_InstanceWorld.visit(selector, write, &access);
        return access.result;
    }
    if (selector >= INSTANCE_ID_BASE) {
        CInstanceBase* inst = g_InstanceWorld.find(selector);
        // Writing to an instance that is gone does nothing yet reports success, whereas reading
        // from one fails.
        if (!inst || inst->i_marked) return true;
        return SetOf(inst, id, index, value);
    }
    return false;
}

// ---- global scope ---------------------------------------------------------

void Variable_Global_Init()
{
    // Pointers kept to the old list dangle from here on; the same holds for a reset and for
    // applying a saved scope.
    delete g_ScriptEngine.variables.Variable_Global;
    g_ScriptEngine.variables.Variable_Global = new CVariableList();
    MemoryManager::Free(g_ScriptEngine.variables.globdecl.data);
    // Cleared so that the resize below starts from no block instead of the freed one.
    g_ScriptEngine.variables.globdecl.data = nullptr;
    g_ScriptEngine.variables.globdecl.length = 0;
    // Covers ids 100000 to 109999; a later declaration beyond them grows the array.
    ResizeFlags(10000);
}

void Variable_Global_Reset()
{
    delete g_ScriptEngine.variables.Variable_Global;
    g_ScriptEngine.variables.Variable_Global = new CVariableList();
    // The flags outlive the list: flag 5 makes variable 100005 again in the new one. No flag
    // changes, so the generation stays.
    for (int flag = 0; flag < g_ScriptEngine.variables.globdecl.length; ++flag)
        if (g_ScriptEngine.variables.globdecl.data[flag])
            g_ScriptEngine.variables.Variable_Global->Init(USER_VARIABLE_BASE + flag);
}

void Variable_Global_Declare(int id)
{
    if (id < USER_VARIABLE_BASE) return;
    int flag = id - USER_VARIABLE_BASE;
    // Growth is in steps of 1000 from the present length: with 10000 flags, flag 12345 gives
    // 13000.
    int length = g_ScriptEngine.variables.globdecl.length;
    while (flag >= length) length += 1000;
    if (length != g_ScriptEngine.variables.globdecl.length) ResizeFlags(length);
    // Declaring a variable again leaves the generation alone, as its flag is already set.
    if (!g_ScriptEngine.variables.globdecl.data[flag]) FlagsChanged();
    g_ScriptEngine.variables.globdecl.data[flag] = true;
    GlobalList()->Init(id);
}

bool Variable_Global_Declared(int id)
{
    int flag = id - USER_VARIABLE_BASE;
    return flag >= 0 && flag < g_ScriptEngine.variables.globdecl.length && g_ScriptEngine.variables.globdecl.data[flag];
}

bool Variable_Global_SetVar(int id, int index, RValue* value)
{
    GlobalList()->SetVar(id, index, value);
    return true;
}

bool Variable_Global_GetVar(int id, int index, RValue* out) { return GlobalList()->GetVar(id, index, out); }

void Variable_Global_Serialise(IBuffer* buffer)
{
    // The order is the record's format: the list, the flag count, then one 32-bit value per flag.
    // Variable_Global_Read must take them in the same order.
    GlobalList()->Serialise(buffer);
    RValue& temp = buffer->m_Temp;
    temp.SetReal(g_ScriptEngine.variables.globdecl.length);
    buffer->Write(eBuffer_S32, &temp);
    for (int i = 0; i < g_ScriptEngine.variables.globdecl.length; ++i) {
        temp.SetReal(g_ScriptEngine.variables.globdecl.data[i] ? 1 : 0);
        buffer->Write(eBuffer_S32, &temp);
    }
}

SavedGlobalScope::SavedGlobalScope() : list(new CVariableList()) {}

SavedGlobalScope::~SavedGlobalScope() { delete list; }

bool Variable_Global_Read(IBuffer* buffer, SavedGlobalScope* into)
{
    if (!into->list->DeSerialise(buffer)) return false;
    RValue& temp = buffer->m_Temp;
    // Stays -1 when fewer than four bytes remain, so a record cut short fails the same check as a
    // negative count.
    int count = -1;
    if (buffer->Remaining() >= 4) {
        buffer->Read(eBuffer_S32, &temp);
        count = static_cast<int>(temp.real);
    }
    // Bounds the count before memory is taken for it. Dividing the remaining bytes avoids an
    // overflow in count * 4; with 41 bytes left, at most 10 flags are accepted.
    if (count < 0 || count > buffer->Remaining() / 4) {
        dbg_csol->Output("ERROR: Load game failed: the saved globalvar flags are damaged\n");
        return false;
    }
    into->flags.assign(static_cast<size_t>(count), false);
    for (int i = 0; i < count; ++i) {
        buffer->Read(eBuffer_S32, &temp);
        into->flags[static_cast<size_t>(i)] = temp.real != 0;
    }
    return true;
}

void Variable_Global_Apply(SavedGlobalScope* scope)
{
    delete g_ScriptEngine.variables.Variable_Global;
    g_ScriptEngine.variables.Variable_Global = scope->list;
    // The scope gets a fresh list because its destructor deletes whatever it holds; the old
    // pointer now belongs to the global scope.
    scope->list = new CVariableList();
    MemoryManager::Free(g_ScriptEngine.variables.globdecl.data);
    g_ScriptEngine.variables.globdecl.data = nullptr;
    g_ScriptEngine.variables.globdecl.length = 0;
    // The array takes exactly the saved length, even 0, so declarations absent from the save are
    // dropped. Variable_Global_Declare can grow it again.
    ResizeFlags(static_cast<int>(scope->flags.size()));
    // Copied one by one, since std::vector<bool> offers no plain bool array to copy from.
    for (size_t i = 0; i < scope->flags.size(); ++i) g_ScriptEngine.variables.globdecl.data[i] = scope->flags[i];
}

bool Variable_Global_DeSerialise(IBuffer* buffer)
{
    SavedGlobalScope scope;
    // On failure the partly read scope is discarded by its destructor and the live one has not
    // been touched.
    if (!Variable_Global_Read(buffer, &scope)) return false;
    Variable_Global_Apply(&scope);
    return true;
}

void FINALIZE_Variable_Main()
{
    FINALIZE_Variable_BuiltIn();
    delete g_ScriptEngine.variables.Variable_Global;
    // Null lets GlobalList make a new list if the global scope is used again.
    g_ScriptEngine.variables.Variable_Global = nullptr;
    MemoryManager::Free(g_ScriptEngine.variables.globdecl.data);
    g_ScriptEngine.variables.globdecl.data = nullptr;
    g_ScriptEngine.variables.globdecl.length = 0;
}
