// The package table at work: preparing the loaded packages, running their
// initialisation and finalisation functions, answering the name resolver and
// calling extension functions by id.
#include <cstdio>
#include <cstring>

#include "foundation/load_save.h"
#include "foundation/memory_manager.h"
#include "script/arguments.h"
#include "script/code.h"
#include "script/constants.h"
#include "script/engine_state.h"
#include "script/error.h"
#include "script/extension.h"
#include "script/external.h"
#include "script/function_registry.h"
#include "script/scratch_instance.h"
#include "script/script.h"
#include "script/vm.h"

namespace {

// Entries in the per-id tables; 0 until Extension_Prepare builds them.

CExtensionPackage* Package(int slot)
{
    // Slots that Extension_Prepare emptied hold null, so callers must test the result for both
    // reasons: a slot out of range and a dropped package.
    return slot >= 0 && slot < g_ScriptEngine.extensions.Extension_Main_number
               ? g_ScriptEngine.extensions.Extension_Main_packages[slot]
               : nullptr;
}

// Calls visit(package, file, function) for every function of every package, in order.
template <typename Visit>
void ForEachFunction(CExtensionPackage* package, Visit visit)
{
    // Files and functions are visited by ascending index. The visitor has no way to end the walk,
    // so one that wants to stop has to keep its own flag and return early.
    for (int j = 0; j < package->GetIncludesCount(); ++j) {
        CExtensionFile* file = package->GetIncludes(j);
        for (int k = 0; k < file->GetFunctionsCount(); ++k) visit(file, file->GetFunction(k));
    }
}

// Leaves the tables as they were before any build. With callEntries back at 0 a second call
// deletes nothing, and CallableId refuses every id until the next build.
void FreeCallTables()
{
    // The blocks are owned by callcode and must go before the array that points to them. Entries
    // without a compiled block are null, which delete accepts.
    for (int i = 0; i < g_ScriptEngine.extensions.callEntries; ++i) delete g_ScriptEngine.extensions.callcode[i];
    MemoryManager::Free(g_ScriptEngine.extensions.calllist);
    MemoryManager::Free(g_ScriptEngine.extensions.callkind);
    MemoryManager::Free(g_ScriptEngine.extensions.callcode);
    g_ScriptEngine.extensions.calllist = g_ScriptEngine.extensions.callkind = nullptr;
    g_ScriptEngine.extensions.callcode = nullptr;
    g_ScriptEngine.extensions.maxfunction = 0;
    g_ScriptEngine.extensions.callEntries = 0;
}

// Sizes the tables by the highest id in use, not by the number of functions, so that an id can
// index them directly. Ids may have gaps.
void BuildCallTables()
{
    // Lets preparation run again without leaking the earlier tables, and restarts maxfunction at 0
    // so that an old, higher id does not linger.
    FreeCallTables();
    for (int i = 0; i < g_ScriptEngine.extensions.Extension_Main_number; ++i)
        if (CExtensionPackage* package = Package(i))
            ForEachFunction(package, [](CExtensionFile*, CExtensionFunction* f) {
                if (f->GetId() > g_ScriptEngine.extensions.maxfunction)
                    g_ScriptEngine.extensions.maxfunction = f->GetId();
            });
    // Ids count from 0, so a highest id of 7 needs 8 entries. With no functions at all one entry
    // remains, for id 0.
    g_ScriptEngine.extensions.callEntries = g_ScriptEngine.extensions.maxfunction + 1;
    const size_t n = size_t(g_ScriptEngine.extensions.callEntries);
    g_ScriptEngine.extensions.calllist = static_cast<int*>(MemoryManager::Alloc(n * sizeof(int), __FILE__, __LINE__));
    g_ScriptEngine.extensions.callkind = static_cast<int*>(MemoryManager::Alloc(n * sizeof(int), __FILE__, __LINE__));
    g_ScriptEngine.extensions.callcode =
        static_cast<CCode**>(MemoryManager::Alloc(n * sizeof(CCode*), __FILE__, __LINE__));
    // -1 is the handle of no function: an id that falls in a gap, or whose function is never
    // bound, makes DLL_Call return without calling anything.
    for (size_t i = 0; i < n; ++i) g_ScriptEngine.extensions.calllist[i] = -1;
}

// Asks the kept packages in slot order until one answers with a value >= 0; a
// negative answer stands until a later package answers. `none` when none does.
template <typename Answer>
int AskPackages(int none, Answer answer)
{
    // The answer writes through the pointer and returns whether it had one. A package that returns
    // false must leave the value alone, or it would overwrite an earlier negative answer.
    int result = none;
    for (int i = 0; i < g_ScriptEngine.extensions.Extension_Main_number; ++i) {
        const CExtensionPackage* package = Package(i);
        if (package && answer(package, &result) && result >= 0) break;
    }
    return result;
}

// The test on callEntries matters while no tables exist: maxfunction is then 0, so id 0 passes the
// first two tests and is stopped only by 0 < 0.
bool CallableId(int id)
{
    return id >= 0 && id <= g_ScriptEngine.extensions.maxfunction && id < g_ScriptEngine.extensions.callEntries;
}

// Binds a library function to its entry point through the external-call layer.
void BindLibraryFunction(const char* prefix, CExtensionFile* file, CExtensionFunction* f)
{
    // DLL_Define reads a full block of 17 flags, so the entries past the declared types must be 0.
    // EXTENSION_MAX_ARGUMENT_TYPES must not exceed the block.
    int flags[DLL_ARGUMENT_BLOCK] = {};
    for (int k = 0; k < EXTENSION_MAX_ARGUMENT_TYPES; ++k) flags[k] = f->GetArgType(k) == EXTENSION_TYPE_STRING ? 1 : 0;
    const int resultFlag = f->GetReturnType() == EXTENSION_TYPE_STRING ? 1 : 0;
    char path[1024];
    std::snprintf(path, sizeof path, "%s%s", prefix, file->GetFilename() ? file->GetFilename() : "");
    // Any kind other than EXTENSION_KIND_CDECL is bound as stdcall.
    const int convention = f->GetKind() == EXTENSION_KIND_CDECL ? DLL_CDECL : DLL_STDCALL;
    // A function that cannot be bound keeps the handle -1; calling it yields the real 0.
    g_ScriptEngine.extensions.calllist[f->GetId()] =
        DLL_Define(path, f->GetExternalName(), convention, f->GetArgCount(), flags, resultFlag);
    // Kind 0 sends the id through the native call in Extension_Call_DLL_Function; kind 1 marks a
    // compiled block, which that function refuses.
    g_ScriptEngine.extensions.callkind[f->GetId()] = 0;
}

// Compiles a script-file function that carries its source. The function keeps
// the text, which the block reads for as long as it lives. False after
// reporting the compile error.
bool CompileScriptFunction(const CExtensionPackage* package, CExtensionFunction* f)
{
    const int id = f->GetId();
    g_ScriptEngine.extensions.callcode[id] = nullptr;
    const char* text = f->GetScript();
    // A function without source is no error: its code entry stays null and preparation goes on.
    if (!text || !*text) return true;
    // Entered in the table before compiling, so that FreeCallTables also deletes a block whose
    // compilation failed.
    g_ScriptEngine.extensions.callcode[id] = new CCode(text, false);
    char name[256];
    std::snprintf(name, sizeof name, "Extension.%s.%s", package->GetName() ? package->GetName() : "",
                  f->GetName() ? f->GetName() : "");
    if (!g_ScriptEngine.extensions.callcode[id]->Compile(name)) {
        char message[1024];
        std::snprintf(message, sizeof message, "COMPILATION ERROR in extension package %s\n%s",
                      package->GetName() ? package->GetName() : "",
                      g_Errors.Code_Error_String ? g_Errors.Code_Error_String : "");
        Error_Show(message, true);
        return false;
    }
    // Set only after a successful compile, so kind 1 implies a usable block in callcode.
    g_ScriptEngine.extensions.callkind[id] = 1;
    return true;
}

// One initialisation (or finalisation) pass over the kept packages.
struct LifecyclePass {
    // Selects which name of a file the pass reads, so one loop serves both initialisation and
    // finalisation.
    const char* (CExtensionFile::*name)() const;
    const char* missing;  // "Could not locate ... function %s"
};

const LifecyclePass kInitialize = {&CExtensionFile::GetInitFunction, "Could not locate initialization function %s"};
const LifecyclePass kFinalize = {&CExtensionFile::GetFinalFunction, "Could not locate finalization function %s"};

// Runs the named function for a file of the package with a temporary instance
// as self and other: the script of that name, else the package's own function.
bool RunLifecycleFunction(const CExtensionPackage* package, const char* name, const LifecyclePass& pass)
{
    ScratchInstance instance;
    RValue values[ARGUMENT_SLOTS];
    DynamicArrayOfRValue arguments = {ARGUMENT_SLOTS, values};
    RValue result;
    bool ok = true;
    // A script takes precedence over a package function of the same name, the same order
    // Code_Function_Find uses.
    const int script = Script_Find(name);
    if (script >= 0) {
        if (!Script_Perform(script, instance.get(), instance.get(), 0, &result, &arguments)) {
            Error_Show(g_Errors.Code_Error_String ? g_Errors.Code_Error_String : "", true);
            ok = false;
        }
    } else if (const CExtensionFunction* f = package->FunctionFindName(name)) {
        // The return value is not examined: a function that is found but cannot be called natively
        // does not end the pass. Failure here means a script error or a name found nowhere.
        Extension_Call_DLL_Function(f->GetId(), 0, arguments.items, &result);
    } else {
        char message[1024];
        std::snprintf(message, sizeof message, pass.missing, name);
        Error_Show(message, true);
        ok = false;
    }
    // Reached on all paths, so a text returned by the function is released although nobody reads
    // the result.
    result.Free();
    return ok;
}

// Runs files in slot order, then file order, and stops at the first failure; the functions after
// it are not run.
bool RunLifecycle(const LifecyclePass& pass)
{
    for (int i = 0; i < g_ScriptEngine.extensions.Extension_Main_number; ++i) {
        const CExtensionPackage* package = Package(i);
        if (!package) continue;
        for (int j = 0; j < package->GetIncludesCount(); ++j) {
            const char* name = (package->GetIncludes(j)->*pass.name)();
            if (!name || !*name) continue;
            // A copy: the function run may change the package's texts.
            char* copy = KVStrDup(name);
            const bool ok = RunLifecycleFunction(package, copy, pass);
            // Freed before the result is tested, so the early return does not leak the copy.
            MemoryManager::Free(copy);
            if (!ok) return false;
        }
    }
    return true;
}

}  // namespace

void Extension_Reset()
{
    // Must come before the packages are deleted, because compiled blocks read source text that the
    // packages' functions hold.
    FreeCallTables();
    for (int i = 0; i < g_ScriptEngine.extensions.Extension_Main_number; ++i)
        delete g_ScriptEngine.extensions.Extension_Main_packages[i];
    MemoryManager::Free(g_ScriptEngine.extensions.Extension_Main_packages);
    g_ScriptEngine.extensions.Extension_Main_packages = nullptr;
    g_ScriptEngine.extensions.Extension_Main_number = 0;
}

// Works in three steps: drop packages and add constants, build the tables, then bind or compile.
// False means a script function failed to compile; the functions after it are then left unbound
// and uncompiled.
bool Extension_Prepare()
{
    // The maker's own packages take no part in the game.
    for (int i = 0; i < g_ScriptEngine.extensions.Extension_Main_number; ++i) {
        CExtensionPackage* package = Package(i);
        if (!package) continue;
        if (package->GetFolder() && std::strcmp(package->GetFolder(), EXTENSION_MAKER_FOLDER) == 0) {
            delete package;
            // The slot is emptied, not closed up, so the other packages keep their slots and the
            // loops skip the null.
            g_ScriptEngine.extensions.Extension_Main_packages[i] = nullptr;
            continue;
        }
        for (int j = 0; j < package->GetIncludesCount(); ++j) {
            const CExtensionFile* file = package->GetIncludes(j);
            for (int c = 0; c < file->GetConstantsCount(); ++c)
                Code_Constant_Add(file->GetConstant(c)->GetName(), file->GetConstant(c)->GetValue());
        }
    }
    // Has to follow the removal above, so that dropped packages do not count towards the highest
    // id, and precede the binding below, which writes into the tables.
    BuildCallTables();
    for (int i = 0; i < g_ScriptEngine.extensions.Extension_Main_number; ++i) {
        const CExtensionPackage* package = Package(i);
        if (!package) continue;
        char prefix[1024];
        std::snprintf(prefix, sizeof prefix, "%s", GetFilePrePend());
        bool ok = true;
        ForEachFunction(const_cast<CExtensionPackage*>(package), [&](CExtensionFile* file, CExtensionFunction* f) {
            // Once a compile fails, the remaining visits do nothing, since the walk itself cannot
            // be broken off. The id test keeps a negative id from indexing the tables.
            if (!ok || !CallableId(f->GetId())) return;
            if (file->GetKind() == EXTENSION_FILE_LIBRARY)
                BindLibraryFunction(prefix, file, f);
            else if (file->GetKind() == EXTENSION_FILE_SCRIPT)
                ok = CompileScriptFunction(package, f);
        });
        if (!ok) return false;
    }
    return true;
}

// Needs Extension_Prepare first: without the tables a package's own initialisation function would
// be found by name but not called.
bool Extension_Initialize() { return RunLifecycle(kInitialize); }

bool Extension_Finalize() { return RunLifecycle(kFinalize); }

// Searches the packages themselves, so it works before the tables are built. If two packages have
// the name, the lower slot wins, provided its id is not negative.
int Extension_Function_GetId(const char* name)
{
    return AskPackages(-1, [name](const CExtensionPackage* package, int* id) {
        const CExtensionFunction* f = package->FunctionFindName(name);
        if (f) *id = f->GetId();
        return f != nullptr;
    });
}

int Extension_Function_GetArguments(int id)
{
    // A found count of -1 does not end the search: a later package with the same id may still
    // replace it, and otherwise -1 is returned. An unknown id gives -100, as an unknown index does
    // in Function_GetArguments.
    return AskPackages(-100, [id](const CExtensionPackage* package, int* count) {
        const CExtensionFunction* f = package->FunctionFindId(id);
        if (f) *count = f->GetArgCount();
        return f != nullptr;
    });
}

// False leaves the result untouched. True says only that the id belongs to the native path; with
// handle -1 the result is merely reset.
bool Extension_Call_DLL_Function(int id, int argc, RValue* args, RValue* result)
{
    if (!CallableId(id) || g_ScriptEngine.extensions.callkind[id] != 0) return false;
    DLL_Call(g_ScriptEngine.extensions.calllist[id], argc, args, result);
    return true;
}

// Test tools: a package holding one library function of that name, with the next id.
void MinimalExtension_Add(const char* name, int argc)
{
    // One above the highest id in use: ids 3 and 7 give 8, and an empty table gives 0.
    int id = 0;
    for (int i = 0; i < g_ScriptEngine.extensions.Extension_Main_number; ++i)
        if (CExtensionPackage* package = Package(i))
            ForEachFunction(package, [&id](CExtensionFile*, CExtensionFunction* f) {
                if (f->GetId() >= id) id = f->GetId() + 1;
            });
    CExtensionPackage* package = new CExtensionPackage();
    package->SetName(name);
    package->SetIncludesCount(1);
    CExtensionFile* file = package->GetIncludes(0);
    file->SetKind(EXTENSION_FILE_LIBRARY);
    file->SetFunctionsCount(1);
    file->GetFunction(0)->SetName(name);
    file->GetFunction(0)->SetId(id);
    file->GetFunction(0)->SetArgCount(argc);
    MemoryManager::SetLength(&g_ScriptEngine.extensions.Extension_Main_packages,
                             sizeof(CExtensionPackage*) * size_t(g_ScriptEngine.extensions.Extension_Main_number + 1),
                             __FILE__, __LINE__);
    // The table now owns the package, and Extension_Reset deletes it. The call tables are not
    // rebuilt here; that is left to Extension_Prepare.
    g_ScriptEngine.extensions.Extension_Main_packages[g_ScriptEngine.extensions.Extension_Main_number++] = package;
}

void MinimalExtension_Clear() { Extension_Reset(); }
