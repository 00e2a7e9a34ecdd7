// The user defaults file, read and written whole through the INI document.
#include "shell/platform/user_defaults.h"

#include "foundation/console.h"
#include "foundation/ini_file.h"
#include "foundation/memory_manager.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace {

constexpr const char* kSection = "defaults";

std::string ConfigHome()
{
    // XDG base directories: a relative or empty XDG_CONFIG_HOME is ignored.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        const passwd* user = getpwuid(getuid());
        home = user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "/tmp";
    }
    return std::string(home) + "/.config";
}

// The document as the file holds it (empty when there is none).
void Load(IniFile& document)
{
    std::ifstream in(UserDefaultsPath(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    document.SetText(text.str().c_str());
}

}  // namespace

std::string UserDefaultsPath() { return ConfigHome() + "/runner/defaults.ini"; }

std::string UserDefaults_Get(const char* key)
{
    IniFile document;
    Load(document);
    const char* value = document.ReadString(kSection, key, nullptr);
    return value != nullptr ? value : "";
}

bool UserDefaults_Set(const char* key, const std::string& value)
{
    IniFile document;
    Load(document);
    document.SetKey(kSection, key, value.c_str());
    char* text = document.WriteIniFile();
    const std::string path = UserDefaultsPath(), written = path + ".new";
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    bool ok = false;
    {
        std::ofstream out(written, std::ios::binary | std::ios::trunc);
        out << text;
        ok = static_cast<bool>(out.flush());
    }
    MemoryManager::Free(text);
    // Replaced in one step, so a reader never sees half a file.
    if (ok) std::filesystem::rename(written, path, error);
    if (!ok || error) {
        dbg_csol->Output("Cannot write the user defaults %s: %s\n", path.c_str(),
                         error ? error.message().c_str() : std::strerror(errno));
        std::filesystem::remove(written, error);
        return false;
    }
    return true;
}
