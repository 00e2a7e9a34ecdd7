// Minimal script table until the script unit lands: it holds only the names
// added here, by the tests. The script unit replaces this file.
#include <string>
#include <vector>

#include "script/function_registry.h"

namespace {
std::vector<std::string> g_scriptNames;
}

void MinimalScript_Add(const char* name)
{
    g_scriptNames.emplace_back(name);
}

void MinimalScript_Clear()
{
    g_scriptNames.clear();
}

int Script_Find(const char* name)
{
    for (size_t i = 0; i < g_scriptNames.size(); ++i)
        if (g_scriptNames[i] == name) return static_cast<int>(i);
    return -1;
}
