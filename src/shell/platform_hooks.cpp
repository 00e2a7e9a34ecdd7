// Fixed answers of the platform hooks, and the file search back end over the
// system's file-name pattern matching.
#include "shell/platform_hooks.h"

#include <glob.h>

#include <cstring>

#include "library/find_builtins.h"
#include "script/error.h"

bool is_shown_in_main = false;

int Splash_Show_Movie(const char*, bool) { return 1; }

int Splash_Show_Image(const char*, int) { return 1; }

int Splash_Show_Text(const char*, int) { return 1; }

bool Splash_Is_Shown_In_Main() { return is_shown_in_main; }

void Splash_Close_In_Main(int) {}
void AdaptWindow() {}
void StopShow() {}

bool DecryptWad(void*, int)
{
    Error_Show("This game file is encrypted. Encrypted game files cannot be played by this runner.", true);
    return false;
}

char* KVGetFileName() { return nullptr; }

char* KVGetOpenFileName(const char*, const char*, const char*, const char*) { return nullptr; }

char* KVGetSaveFileName(const char*, const char*, const char*, const char*) { return nullptr; }

void SetPriority() {}

int ParamCount() { return 0; }

void ParamStr(char** out, int)
{
    if (out) *out = nullptr;
}

int KVGetFileAttributes(const char*, int) { return 0; }

int CheckAttrib(int) { return 1; }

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
