// Minimal extension packages until the extension unit lands: the EXTN chunk's package
// records are kept by slot, and the extension functions are only those added here by
// the tests. The extension unit replaces this file.
#include <string>
#include <vector>

#include "script/extension_table.h"
#include "script/function_registry.h"
#include "script/rvalue.h"

ResourceRecords g_ExtensionRecords;

bool Extension_Load(GameFileView& file, uint32_t body, uint32_t size)
{
    return g_ExtensionRecords.Load(file, body, size);
}

bool Extension_Prepare() { return true; }

namespace {
struct MinimalExtensionFunction {
    std::string name;
    int argc;
};
std::vector<MinimalExtensionFunction> g_functions;
}  // namespace

void MinimalExtension_Add(const char* name, int argc)
{
    g_functions.push_back({name, argc});
}

void MinimalExtension_Clear()
{
    g_functions.clear();
}

int Extension_Function_GetId(const char* name)
{
    for (size_t i = 0; i < g_functions.size(); ++i)
        if (g_functions[i].name == name) return static_cast<int>(i);
    return -1;
}

int Extension_Function_GetArguments(int id)
{
    if (id < 0 || static_cast<size_t>(id) >= g_functions.size()) return -1;
    return g_functions[id].argc;
}

bool Extension_Call_DLL_Function(int, int, RValue*, RValue*)
{
    return false;
}
