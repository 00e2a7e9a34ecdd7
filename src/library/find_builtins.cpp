// File search over both areas: the save area's matches first, then the
// bundle's (whose names are matched in their lower-cased form), through the
// system's file-name pattern matching.
#include "library/find_builtins.h"

#include <glob.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "library/builtin_text.h"
#include "library/file_paths.h"
#include "script/builtin_args.h"
#include "script/function_registry.h"
#include "script/rvalue.h"

kvFindData g_kvFindData;
bool filesrused = false;

void kvFindData::Reset()
{
    for (int i = 0; i < count; ++i) std::free(names[i]);
    std::free(names);
    names = nullptr;
    cursor = 0;
    count = 0;
}

void kvFindData::AddFile(const char* name)
{
    if (!name || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return;
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(names[i], name) == 0) return;
    }
    char** grown = static_cast<char**>(std::realloc(names, sizeof(char*) * (count + 1)));
    if (!grown) return;
    names = grown;
    names[count++] = strdup(name);
}

namespace {

void AddMatches(kvFindData* find, const char* pattern)
{
    if (!pattern) return;
    glob_t found{};
    if (glob(pattern, 0, nullptr, &found) == 0) {
        for (size_t i = 0; i < found.gl_pathc; ++i) {
            const char* path = found.gl_pathv[i];
            const char* cut = std::strrchr(path, '/');
            find->AddFile(cut ? cut + 1 : path);
        }
    }
    globfree(&found);
}

}  // namespace

void CreateFindData(kvFindData* find, const char* pattern, const char* secondPattern, int)
{
    if (!find) return;
    AddMatches(find, pattern);
    AddMatches(find, secondPattern);
}

namespace {

BUILTIN(F_FILE_Find_First)
{
    result.SetStringRef(nullptr);
    g_kvFindData.Reset();
    filesrused = false;
    const char* mask = Arg_Text(argc, args, 0);
    if (!mask) return;
    // A mask that would lead out of an area resolves to nothing there.
    std::string inSave = SavePath(mask);
    std::string inBundle = BundlePath(mask);
    CreateFindData(&g_kvFindData, inSave.empty() ? nullptr : inSave.c_str(),
                   inBundle.empty() ? nullptr : inBundle.c_str(), argc > 1 ? Arg_Round(argc, args, 1) : 0);
    if (g_kvFindData.count == 0) return;
    filesrused = true;
    g_kvFindData.cursor = 0;
    Result_Text(result, g_kvFindData.names[0]);
}

BUILTIN(F_FILE_Find_Next)
{
    result.SetStringRef(nullptr);
    if (!filesrused) return;
    int next = ++g_kvFindData.cursor;
    if (next >= 0 && next < g_kvFindData.count) Result_Text(result, g_kvFindData.names[next]);
    // Past the last name the cursor keeps going; stop it before it could wrap.
    if (g_kvFindData.cursor > g_kvFindData.count) g_kvFindData.cursor = g_kvFindData.count;
}

BUILTIN(F_FILE_Find_Close)
{
    if (filesrused) g_kvFindData.Reset();
    filesrused = false;
}

// Registration order fixes the built-ins' indexes: keep it exactly so.
const FunctionEntry kFindFunctions[] = {
    {"file_find_first", F_FILE_Find_First, 2},
    {"file_find_next", F_FILE_Find_Next, 0},
    {"file_find_close", F_FILE_Find_Close, 0},
};

}  // namespace

void InitFindFunctions() { Function_Add_Table(kFindFunctions); }
