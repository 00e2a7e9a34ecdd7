// The built-in function table, grown 500 records at a time.
#include "script/function_registry.h"
#include "script/engine_state.h"

#include <cstring>

#include "foundation/memory_manager.h"

namespace {
constexpr int kGrowth = 500;
}  // namespace

void Function_Add(const char* name, TRoutine routine, int argc)
{
    // From an empty table the first call makes room for 500 records, and the 501st raises the
    // capacity to 1000.
    if (g_ScriptEngine.functions.the_numb >= g_ScriptEngine.functions.capacity) {
        g_ScriptEngine.functions.capacity += kGrowth;
        MemoryManager::SetLength(&g_ScriptEngine.functions.the_functions,
                                 sizeof(RFunction) * g_ScriptEngine.functions.capacity, __FILE__, __LINE__);
    }
    // Taken after the growth step, which may move the array and would leave an earlier reference
    // dangling.
    RFunction& f = g_ScriptEngine.functions.the_functions[g_ScriptEngine.functions.the_numb++];
    std::strncpy(f.f_name, name, sizeof(f.f_name) - 1);
    // strncpy writes no terminator when the name fills the space, so the last byte is set by hand.
    // A longer name is stored cut short.
    f.f_name[sizeof(f.f_name) - 1] = '\0';
    f.f_routine = routine;
    f.f_argnumb = argc;
}

// The bases are tested from the highest down, since an extension index also lies above the script
// base. Scripts answer -1, and an index outside the built-in table -100.
int Function_GetArguments(int index)
{
    if (index >= CALLABLE_EXTENSION_BASE) return Extension_Function_GetArguments(index - CALLABLE_EXTENSION_BASE);
    if (index >= CALLABLE_SCRIPT_BASE) return -1;
    if (index < 0 || index >= g_ScriptEngine.functions.the_numb) return -100;
    return g_ScriptEngine.functions.the_functions[index].f_argnumb;
}

// A script hides an extension function of the same name, and both hide a built-in. When nothing
// matches, the index is -1.
bool Code_Function_Find(const char* name, int* index)
{
    *index = -1;
    if (!name || !*name) return false;
    int script = Script_Find(name);
    if (script >= 0) {
        *index = CALLABLE_SCRIPT_BASE + script;
        return true;
    }
    int extension = Extension_Function_GetId(name);
    if (extension >= 0) {
        *index = CALLABLE_EXTENSION_BASE + extension;
        return true;
    }
    for (int i = 0; i < g_ScriptEngine.functions.the_numb; ++i) {
        if (std::strcmp(g_ScriptEngine.functions.the_functions[i].f_name, name) == 0) {
            *index = i;
            return true;
        }
    }
    return false;
}

// Covers built-ins only. For any other index the outputs are left unwritten, so the caller must
// preset them. The name points into the table and does not outlive its growth or release.
void Code_Function_GET_the_function(int index, const char** name, TRoutine* routine, int* argc)
{
    if (index < 0 || index >= g_ScriptEngine.functions.the_numb) return;
    *name = g_ScriptEngine.functions.the_functions[index].f_name;
    *routine = g_ScriptEngine.functions.the_functions[index].f_routine;
    *argc = g_ScriptEngine.functions.the_functions[index].f_argnumb;
}

void FINALIZE_Code_Function()
{
    MemoryManager::Free(g_ScriptEngine.functions.the_functions);
    g_ScriptEngine.functions.the_functions = nullptr;
    // Count and capacity must both return to 0, so that the next Function_Add allocates afresh.
    g_ScriptEngine.functions.the_numb = 0;
    g_ScriptEngine.functions.capacity = 0;
}
