// Argument slots of script calls.
#include "script/arguments.h"

#include <cstring>

#include "foundation/memory_manager.h"

namespace {
RValue g_baseSlots[ARGUMENT_SLOTS];
}

ArgumentSlots Argument{g_baseSlots};
int& g_ArgumentCount = Argument.count;
bool Argument_Relative = false;

void Code_Main_SET_Argument(int slot, int kind, double real, const char* text)
{
    if (slot < 0 || slot >= ARGUMENT_SLOTS) return;
    RValue& arg = Argument[slot];
    if (kind == VALUE_STRING)
        arg.SetString(text);
    else
        arg.SetReal(real);
}

void Code_Main_GET_Argument(int slot, int* kind, double* real, char** text)
{
    if (slot < 0 || slot >= ARGUMENT_SLOTS) return;
    const RValue& arg = Argument[slot];
    *kind = arg.kind;
    *real = arg.GetReal();
    const char* source = arg.GetString();
    if (!source) {
        MemoryManager::Free(*text);
        *text = nullptr;
        return;
    }
    size_t n = std::strlen(source) + 1;
    if (!*text || static_cast<size_t>(MemoryManager::GetSize(*text)) < n) {
        MemoryManager::Free(*text);
        *text = static_cast<char*>(MemoryManager::Alloc(n, __FILE__, __LINE__, false));
    }
    std::memcpy(*text, source, n);
}

bool Code_Main_GET_Argument_Relative() { return Argument_Relative; }

void Code_Main_SET_Argument_Relative(int value) { Argument_Relative = value == 1; }

void FINALIZE_Code_Main()
{
    for (RValue& arg : Argument) arg.Free();
}
