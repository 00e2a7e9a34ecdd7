// The script table: loading from the script chunk, preparing, lookups, and
// running a script with arguments through the argument slots.
#include "script/script.h"
#include "script/engine_state.h"

#include <cstdio>
#include <cstring>

#include "foundation/game_file.h"
#include "foundation/memory_manager.h"
#include "script/arguments.h"
#include "script/code.h"
#include "script/error.h"
#include "script/vm.h"
#include "script/vm_fast.h"
#include "script/vm_gamefile.h"

// Keeps the scripts as owned objects in one array, with a parallel array of name copies under the
// same index. Script_Load fills both arrays, Script_Prepare then gives the loaded scripts their
// code blocks, and Script_Perform runs such a block, so they belong in that order. One engine-wide
// flag selects bytecode index or source text; loading and compiling both read it, so it must hold
// the same value at both times. Script_Free tears everything down and also runs at the start of a
// reload.
CScript::CScript(const char* name) : m_pName(name) {}

CScript::~CScript() { Clear(); }

void CScript::Clear()
{
    delete m_pCode;
    m_pCode = nullptr;
    MemoryManager::Free(m_pText);
    m_pText = nullptr;
    m_index = -1;
}

// Clear resets the index to -1 and frees the text, so it has to run before either is filled in. It
// leaves the name alone, which is why the name can be set first.
bool CScript::LoadFromChunk(const GameFileView& file, uint32_t record)
{
    m_pName = file.StringAt(record);
    Clear();
    if (g_ScriptEngine.code.g_fCompiledToVM) {
        m_index = file.s32(record + 4);
    } else {
        m_pText = KVStrDup(file.StringAt(record + 4));
    }
    return true;
}

const char* CScript::GetText()
{
    // An empty text is allocated on first request and kept, so the result is never a literal and
    // Clear can free it like a loaded one.
    if (!m_pText) m_pText = KVStrDup("");
    return m_pText;
}

bool CScript::Compile()
{
    // Dropping the old block first lets a script be compiled again without leaking it.
    delete m_pCode;
    if (g_ScriptEngine.code.g_fCompiledToVM) {
        m_pCode = new CCode(m_index, false);
        return true;
    }
    m_pCode = new CCode(GetText(), false);
    char name[256];
    // A name too long for the buffer is cut to fit, which shortens only the label and not the
    // script's own name.
    std::snprintf(name, sizeof name, "Script.%s", m_pName ? m_pName : "");
    return m_pCode->Compile(name);
}

namespace {

void ResizeTable(int n)
{
    // The generation number moves on whenever the table changes, here and in Script_Free, so a
    // number remembered from before no longer matches.
    ++g_ScriptEngine.vm.g_VMCodeGeneration;
    MemoryManager::SetLength(&g_ScriptEngine.scripts.Script_Main_items.items, sizeof(CScript*) * n, __FILE__, __LINE__);
    MemoryManager::SetLength(&g_ScriptEngine.scripts.Script_Main_names, sizeof(char*) * n, __FILE__, __LINE__);
    g_ScriptEngine.scripts.Script_Main_items.count = n;
    g_ScriptEngine.scripts.Script_Main_number = n;
}

}  // namespace

void Script_Free()
{
    ++g_ScriptEngine.vm.g_VMCodeGeneration;
    for (int i = 0; i < g_ScriptEngine.scripts.Script_Main_number; ++i) {
        delete g_ScriptEngine.scripts.Script_Main_items.items[i];
        MemoryManager::Free(g_ScriptEngine.scripts.Script_Main_names[i]);
    }
    MemoryManager::Free(g_ScriptEngine.scripts.Script_Main_items.items);
    MemoryManager::Free(g_ScriptEngine.scripts.Script_Main_names);
    g_ScriptEngine.scripts.Script_Main_items = ScriptTable();
    g_ScriptEngine.scripts.Script_Main_names = nullptr;
    g_ScriptEngine.scripts.Script_Main_number = 0;
}

void Script_Reset() { Script_Free(); }

void FINALIZE_Script_Main() { Script_Free(); }

bool Script_Load(GameFileView& file, uint32_t body, uint32_t size)
{
    KVOffsetList list;
    // The offset list is opened before the old table is freed, so a chunk that fails here leaves
    // the current scripts in place.
    if (!KVOffsetList::Open(file, body, size, list)) return false;
    Script_Free();
    const int n = static_cast<int>(list.Count());
    ResizeTable(n);
    bool ok = true;
    for (int i = 0; i < n; ++i) {
        uint32_t record = list.At(i);
        // A zero offset marks an unused script number: the slot is skipped without making the load
        // fail, and later scripts keep their numbers.
        if (record == 0) continue;
        if (!file.Contains(record, 8)) {
            file.Fault("script %d: its record lies outside the file", i);
            ok = false;
            continue;
        }
        CScript* script = new CScript(nullptr);
        script->LoadFromChunk(file, record);
        g_ScriptEngine.scripts.Script_Main_items.items[i] = script;
        g_ScriptEngine.scripts.Script_Main_names[i] = KVStrDup(script->m_pName);
    }
    return ok && !file.Failed();
}

bool Script_Load(const uint8_t* chunk, int length, const uint8_t* base)
{
    if (!chunk || !base || chunk < base || length < 0) return false;
    // The sum is taken in 64 bits so it cannot wrap before the range check. A chunk 256 bytes past
    // base with length 64 gives a view of 320 bytes and a body offset of 256.
    const uint64_t end = static_cast<uint64_t>(chunk - base) + static_cast<uint64_t>(length);
    if (end > UINT32_MAX) return false;
    GameFileView file(const_cast<uint8_t*>(base), static_cast<uint32_t>(end));
    return Script_Load(file, static_cast<uint32_t>(chunk - base), static_cast<uint32_t>(length));
}

bool Script_Prepare()
{
    for (int i = 0; i < g_ScriptEngine.scripts.Script_Main_number; ++i) {
        CScript* script = g_ScriptEngine.scripts.Script_Main_items.items[i];
        if (!script || script->Compile()) continue;
        char* message = nullptr;
        const char* name = script->m_pName ? script->m_pName : "";
        const char* error = g_Errors.Code_Error_String ? g_Errors.Code_Error_String : "";
        // The first call only measures; its result leaves out the terminator, hence the n + 1
        // below.
        int n = std::snprintf(nullptr, 0, "COMPILATION ERROR in Script: %s\n%s", name, error);
        message = static_cast<char*>(MemoryManager::Alloc(n + 1, __FILE__, __LINE__, false));
        std::snprintf(message, n + 1, "COMPILATION ERROR in Script: %s\n%s", name, error);
        Error_Show(message, true);
        MemoryManager::Free(message);
        return false;
    }
    return true;
}

int Script_Number() { return g_ScriptEngine.scripts.Script_Main_number; }

bool Script_Exists(int index)
{
    return index >= 0 && index < g_ScriptEngine.scripts.Script_Main_number &&
           g_ScriptEngine.scripts.Script_Main_items.items[index] != nullptr;
}

const char* Script_Name(int index)
{
    if (!Script_Exists(index) || !g_ScriptEngine.scripts.Script_Main_names[index]) return "<undefined>";
    return g_ScriptEngine.scripts.Script_Main_names[index];
}

int Script_Find(const char* name)
{
    if (!name) return -1;
    for (int i = 0; i < g_ScriptEngine.scripts.Script_Main_number; ++i)
        if (g_ScriptEngine.scripts.Script_Main_items.items[i] && g_ScriptEngine.scripts.Script_Main_names[i] &&
            std::strcmp(g_ScriptEngine.scripts.Script_Main_names[i], name) == 0)
            return i;
    return -1;
}

std::optional<ExecStatus> Script_Perform(int index, CInstance* self, CInstance* other, int count, RValue* result,
                                         DynamicArrayOfRValue* arguments)
{
    CScript* script = Script_Data(index);
    if (!script) return std::nullopt;
    // The script gets slots of its own holding copies of the arguments; the
    // caller's come back afterwards whatever happened in the run.
    RValue slots[ARGUMENT_SLOTS];
    // With count 20 only the first 16 arguments are passed. With count 3 but two values in the
    // array, the third slot stays the real 0.
    if (count > ARGUMENT_SLOTS) count = ARGUMENT_SLOTS;
    for (int i = 0; i < count && arguments && i < arguments->length; ++i) GetVariable(&slots[i], &arguments->items[i]);
    const ArgumentSlots caller = g_ScriptEngine.arguments.Argument;
    // The argument count carried over is the caller's, not the count passed in.
    g_ScriptEngine.arguments.Argument = ArgumentSlots{slots, ARGUMENT_SLOTS, caller.count};
    const ExecStatus status = Code_Execute(self, other, script->GetCode(), result);
    g_ScriptEngine.arguments.Argument = caller;
    // Each copy took its own reference to a string, released here after the caller's slots are
    // back.
    for (RValue& slot : slots) slot.Free();
    return status;
}

void MinimalScript_Add(const char* name)
{
    const int n = g_ScriptEngine.scripts.Script_Main_number;
    ResizeTable(n + 1);
    g_ScriptEngine.scripts.Script_Main_items.items[n] = new CScript(nullptr);
    g_ScriptEngine.scripts.Script_Main_names[n] = KVStrDup(name);
    // The script borrows the table's copy of the name, so the caller's string may go away after
    // the call.
    g_ScriptEngine.scripts.Script_Main_items.items[n]->m_pName = g_ScriptEngine.scripts.Script_Main_names[n];
}

void MinimalScript_Clear() { Script_Free(); }
