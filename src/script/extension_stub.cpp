// Minimal extension functions until the extension unit lands: it holds only
// the functions added here, by the tests. The extension unit replaces this file.
#include <string>
#include <vector>

#include "script/function_registry.h"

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
