// Where the file areas live on Linux: the save folder under $XDG_DATA_HOME
// named after the game, the executable's path and the current folder.
#include "foundation/load_save.h"

#include "foundation/memory_manager.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace {

std::string& g_SaveFolderName = g_FileAreas.g_SaveFolderName;
std::string& g_DataPath = g_FileAreas.g_DataPath;
// The executable's path: read once, the same for the whole process.
char g_ExeName[kFileNameBufferSize];

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return home;
    const passwd* user = getpwuid(getuid());
    return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "/tmp";
}

}  // namespace

void SetSaveFolderName(const char* gameName)
{
    // The game's name comes from its file: it must stay one folder name.
    std::string name = gameName != nullptr ? gameName : "";
    for (char& c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32) c = '_';
    if (name.empty() || name == "." || name == "..") name = "runner";
    g_SaveFolderName = name;
    g_FileAreas.g_InitFilePathBuffer = false;
}

std::string DataHomeFolder()
{
    // XDG base directories: a relative or empty XDG_DATA_HOME is ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string base = xdg != nullptr && xdg[0] == '/' ? std::string(xdg) : HomeFolder() + "/.local/share";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base;
}

const char* pathForDataFile()
{
    g_DataPath = DataHomeFolder() + "/" + g_SaveFolderName;
    return g_DataPath.c_str();
}

char* GetCurrentDir()
{
    char buffer[PATH_MAX];
    const char* cwd = getcwd(buffer, sizeof buffer);
    if (cwd == nullptr) cwd = "/";
    size_t n = std::strlen(cwd);
    char* copy = static_cast<char*>(MemoryManager::Alloc(n + 1, __FILE__, __LINE__, false));
    std::memcpy(copy, cwd, n + 1);
    return copy;
}

const char* GetExeName()
{
    if (g_ExeName[0] == '\0') {
        ssize_t n = readlink("/proc/self/exe", g_ExeName, sizeof g_ExeName - 1);
        g_ExeName[n > 0 ? n : 0] = '\0';
    }
    return g_ExeName;
}

int ParamCount() { return 0; }

void ParamStr(char** out, int)
{
    if (out) *out = nullptr;
}
