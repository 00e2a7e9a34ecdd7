// Argument slots of script calls.
#include "script/arguments.h"
#include "script/engine_state.h"

#include <cstring>

#include "foundation/memory_manager.h"

// Bound to the field inside the window, so when a script call saves and restores the count, reads
// through this name follow along.
int& g_ArgumentCount = g_ScriptEngine.arguments.Argument.count;

void Code_Main_SET_Argument(int slot, int kind, double real, const char* text)
{
    if (slot < 0 || slot >= ARGUMENT_SLOTS) return;
    // Indexing raises `used` when the slot lies at or past it: with `used` at 3, touching slot 5
    // makes it 6.
    RValue& arg = g_ScriptEngine.arguments.Argument[slot];
    if (kind == VALUE_STRING)
        arg.SetString(text);
    else
        arg.SetReal(real);
}

void Code_Main_GET_Argument(int slot, int* kind, double* real, char** text)
{
    if (slot < 0 || slot >= ARGUMENT_SLOTS) return;
    // Reading goes through the same indexing, so it can raise `used` too.
    const RValue& arg = g_ScriptEngine.arguments.Argument[slot];
    *kind = arg.kind;
    *real = arg.GetReal();
    const char* source = arg.GetString();
    if (!source) {
        MemoryManager::Free(*text);
        *text = nullptr;
        return;
    }
    size_t n = std::strlen(source) + 1;
    // *text must be null or a managed block, since its size is asked for and it may be freed here.
    if (!*text || static_cast<size_t>(MemoryManager::GetSize(*text)) < n) {
        MemoryManager::Free(*text);
        *text = static_cast<char*>(MemoryManager::Alloc(n, __FILE__, __LINE__, false));
    }
    std::memcpy(*text, source, n);
}

bool Code_Main_GET_Argument_Relative() { return g_ScriptEngine.arguments.Argument_Relative; }

void Code_Main_SET_Argument_Relative(int value) { g_ScriptEngine.arguments.Argument_Relative = value == 1; }

void FINALIZE_Code_Main()
{
    // The loop's begin() sets `used` to 16, and all 16 slots of the current window are emptied.
    for (RValue& arg : g_ScriptEngine.arguments.Argument) arg.Free();
}
