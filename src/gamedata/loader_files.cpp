// Finding and reading the game file, with options.ini beside it and the debug-information
// file named after it.
#include "audio/sound.h"
#include "foundation/console.h"
#include "foundation/ini_file.h"
#include "foundation/load_save.h"
#include "foundation/memory_manager.h"
#include "gamedata/loader.h"
#include "gamedata/options.h"
#include "runtime/game_paths.h"
#include "runtime/input.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

char* ManagedCopy(const std::string& text)
{
    char* copy = static_cast<char*>(MemoryManager::Alloc(text.size() + 1, __FILE__, __LINE__, true));
    std::memcpy(copy, text.data(), text.size());
    return copy;
}

void ReadOptionsFile(const std::string& path)
{
    size_t cut = path.rfind('/');
    if (cut == std::string::npos) cut = path.rfind('\\');
    if (cut == std::string::npos) return;  // a bare name has no folder to hold options.ini
    const std::string ini = path.substr(0, cut) + "/options.ini";
    MemoryManager::Free(g_pGameININame);
    g_pGameININame = ManagedCopy(ini);
    dbg_csol->Output("Checking if INIFile %s Exists\n", ini.c_str());
    if (!LoadSave::BundleFileExists(ini.c_str())) {
        dbg_csol->Output("!!!!No INI File %s\n", ini.c_str());
        return;
    }
    delete g_pGameINI;
    g_pGameINI = new IniFile(ini.c_str(), false);
    IO_Setup(g_pGameINI);
    LoadSave::SetUp(g_pGameINI);
    Sound_Setup(g_pGameINI);
    Platform_Setup(g_pGameINI);
}

void ReadDebugFile(const std::string& path)
{
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) return;
    const std::string name = path.substr(0, dot) + ".kvdebug";
    MemoryManager::Free(g_pGameDBGName);
    g_pGameDBGName = ManagedCopy(name);
    if (!LoadSave::BundleFileExists(name.c_str())) return;
    int size = 0;
    char* data = LoadSave::ReadBundleFile(name.c_str(), &size);
    if (!data) return;
    MemoryManager::Free(g_pDebugFile);
    g_pDebugFile = reinterpret_cast<uint8_t*>(data);
    g_DebugFileLength = size;
    LoadDebugInfo(g_pDebugFile, size);
}

}  // namespace

bool RunnerLoadGame()
{
    dbg_csol->Output("RunnerLoadGame: %s\n", g_pGameName ? g_pGameName : "(null)");
    if (!g_pGameName || !*g_pGameName) {
        // The platform has no file-name query to ask: there is no game to play.
        std::exit(1);
    }
    char mapped[kFileNameBufferSize];
    LoadSave::_GetBundleFileName(mapped, sizeof mapped, g_pGameName);
    const std::string path = *mapped ? mapped : g_pGameName;
    MemoryManager::Free(g_pGameFileName);
    g_pGameFileName = ManagedCopy(g_pGameName);
    SetWorkingDirectory();
    dbg_csol->Output("RunnerLoadGame() - %s\n", path.c_str());
    MemoryManager::Free(g_pGameFileName);
    g_pGameFileName = ManagedCopy(path);
    SetWorkingDirectory();

    ReadOptionsFile(path);
    ReadDebugFile(path);

    dbg_csol->Output("Reading File %s\n", path.c_str());
    int size = 0;
    char* data = LoadSave::ReadBundleFile(path.c_str(), &size);
    if (!data) {
        dbg_csol->Output("FAILED to load File %s\n", path.c_str());
        return false;
    }
    dbg_csol->Output("Loaded File %s\n", path.c_str());
    MemoryManager::Free(g_pGameFileBuffer);
    g_pGameFileBuffer = reinterpret_cast<uint8_t*>(data);
    g_GameFileLength = size;
    g_GameFileSize = size + 128;
    if (size < 4 || (std::memcmp(data, "FORM", 4) != 0 && std::memcmp(data, "MROF", 4) != 0)) return false;
    dbg_csol->Output("IFF wad found\n");
    return true;
}
