// Finding and reading the game file, with options.ini beside it and the debug-information
// file named after it.
#include "audio/sound.h"
#include "foundation/console.h"
#include "foundation/ini_file.h"
#include "foundation/load_save.h"
#include "foundation/memory_manager.h"
#include "gamedata/game_paths.h"
#include "gamedata/loader.h"
#include "gamedata/options.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

LoaderOptionsReader g_InputSetUp = nullptr;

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
    MemoryManager::Free(g_Loader.g_pGameININame);
    g_Loader.g_pGameININame = ManagedCopy(ini);
    log_csol->Output("Checking if INIFile %s Exists\n", ini.c_str());
    if (!LoadSave::BundleFileExists(ini.c_str())) {
        log_csol->Output("!!!!No INI File %s\n", ini.c_str());
        return;
    }
    delete g_Loader.g_pGameINI;
    g_Loader.g_pGameINI = new IniFile(ini.c_str(), false);
    if (g_InputSetUp) g_InputSetUp(g_Loader.g_pGameINI);
    LoadSave::SetUp(g_Loader.g_pGameINI);
    Sound_Setup(g_Loader.g_pGameINI);
    Platform_Setup(g_Loader.g_pGameINI);
}

void ReadDebugFile(const std::string& path)
{
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) return;
    const std::string name = path.substr(0, dot) + ".kvdebug";
    MemoryManager::Free(g_Loader.g_pGameDBGName);
    g_Loader.g_pGameDBGName = ManagedCopy(name);
    if (!LoadSave::BundleFileExists(name.c_str())) return;
    int size = 0;
    char* data = LoadSave::ReadBundleFile(name.c_str(), &size);
    if (!data) return;
    MemoryManager::Free(g_Loader.g_pDebugFile);
    g_Loader.g_pDebugFile = reinterpret_cast<uint8_t*>(data);
    g_Loader.g_DebugFileLength = size;
    LoadDebugInfo(g_Loader.g_pDebugFile, size);
}

// Why the bytes cannot be a game file, from its first eight bytes and its size: empty,
// not a container, larger than one block can hold, a length word that disagrees with the
// size, or no chunks at all. Empty when nothing is wrong with them.
std::string GameFileFault(const uint8_t* head, uint64_t size)
{
    char text[160];
    if (size == 0) return "the file is empty";
    if (size < 8 || (std::memcmp(head, "FORM", 4) != 0 && std::memcmp(head, "MROF", 4) != 0))
        return "the file is not a game file: it does not begin with a FORM container";
    if (size > MemoryManager::kLargestBlock) {
        std::snprintf(text, sizeof text, "the file's %llu bytes are more than a game file can hold (%zu)",
                      static_cast<unsigned long long>(size), MemoryManager::kLargestBlock);
        return text;
    }
    uint32_t length;
    std::memcpy(&length, head + 4, 4);
    if (uint64_t(length) + 8 != size) {
        std::snprintf(text, sizeof text, "the container's length word does not match the file's %llu bytes",
                      static_cast<unsigned long long>(size));
        return text;
    }
    if (size == 8) return "the game file holds no chunks";
    return {};
}

// The head of the game file, read before the rest so that a file that is no game is
// refused without reading it whole. False after printing why.
bool GameFileHeadIsSound(const std::string& path)
{
    // The file the whole-file read takes.
    char file[kFileNameBufferSize];
    LoadSave::BundleReadPath(file, sizeof file, path.c_str());
    FILE* in = std::fopen(file, "rb");
    if (!in) return true;  // the whole-file read reports what keeps it from being read
    uint8_t head[8] = {};
    struct stat info;
    const bool known = fstat(fileno(in), &info) == 0 && S_ISREG(info.st_mode);
    const size_t got = std::fread(head, 1, sizeof head, in);
    std::fclose(in);
    if (!known) return true;
    const std::string fault = GameFileFault(head, got < sizeof head ? got : uint64_t(info.st_size));
    if (fault.empty()) return true;
    dbg_csol->Output("Cannot play %s: %s\n", path.c_str(), fault.c_str());
    return false;
}

}  // namespace

LoaderOptionsReader Loader_SetInputSetUp(LoaderOptionsReader reader)
{
    LoaderOptionsReader previous = g_InputSetUp;
    g_InputSetUp = reader;
    return previous;
}

bool RunnerLoadGame()
{
    log_csol->Output("RunnerLoadGame: %s\n", g_pGameName ? g_pGameName : "(null)");
    if (!g_pGameName || !*g_pGameName) {
        // The platform has no file-name query to ask: there is no game to play, and
        // start-up stops.
        dbg_csol->Output("No game file is named\n");
        return false;
    }
    char mapped[kFileNameBufferSize];
    LoadSave::_GetBundleFileName(mapped, sizeof mapped, g_pGameName);
    const std::string path = *mapped ? mapped : g_pGameName;
    MemoryManager::Free(g_Loader.g_pGameFileName);
    g_Loader.g_pGameFileName = ManagedCopy(g_pGameName);
    SetWorkingDirectory();
    log_csol->Output("RunnerLoadGame() - %s\n", path.c_str());
    MemoryManager::Free(g_Loader.g_pGameFileName);
    g_Loader.g_pGameFileName = ManagedCopy(path);
    SetWorkingDirectory();

    ReadOptionsFile(path);
    ReadDebugFile(path);

    if (!GameFileHeadIsSound(path)) return false;
    log_csol->Output("Reading File %s\n", path.c_str());
    int size = 0;
    char* data = LoadSave::ReadBundleFile(path.c_str(), &size);
    if (!data) {
        dbg_csol->Output("FAILED to load File %s\n", path.c_str());
        return false;
    }
    log_csol->Output("Loaded File %s\n", path.c_str());
    MemoryManager::Free(g_Loader.g_pGameFileBuffer);
    g_Loader.g_pGameFileBuffer = reinterpret_cast<uint8_t*>(data);
    g_Loader.g_GameFileLength = size;
    g_Loader.g_GameFileSize = size + 128;
    // The file may have changed since its head was read.
    const std::string fault = GameFileFault(reinterpret_cast<const uint8_t*>(data), uint64_t(size));
    if (!fault.empty()) {
        dbg_csol->Output("Cannot play %s: %s\n", path.c_str(), fault.c_str());
        return false;
    }
    log_csol->Output("IFF wad found\n");
    return true;
}
