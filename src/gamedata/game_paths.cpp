// The game file's name and folder.
#include "gamedata/game_paths.h"

#include "foundation/console.h"
#include "foundation/load_save.h"
#include "foundation/memory_manager.h"
#include "gamedata/loader.h"

#include <cstring>

// Keeps the game file's name and derives its folder. Both are managed strings in globals: the name
// is replaced on each SetGameName call, while the folder is worked out once and then kept.
std::string g_requestedExecutableFile;

void SetGameName(const std::string& path)
{
    MemoryManager::Free(g_pGameName);
    g_pGameName = static_cast<char*>(MemoryManager::Alloc(path.size() + 1, __FILE__, __LINE__, true));
    // Only the characters are copied. The terminator is the extra byte, which Alloc has to hand
    // over already zero.
    std::memcpy(g_pGameName, path.data(), path.size());
    g_FileAreas.g_InitFilePathBuffer = false;
}

void SetWorkingDirectory()
{
    if (g_pWorkingDirectory || !g_Loader.g_pGameFileName) return;
    const char* cut = std::strrchr(g_Loader.g_pGameFileName, '/');
    if (!cut) cut = std::strrchr(g_Loader.g_pGameFileName, '\\');
    // With no separator the folder becomes an empty string, which is not null and so still counts
    // as set; "a/b.win" gives "a".
    if (!cut) cut = g_Loader.g_pGameFileName;
    const size_t n = size_t(cut - g_Loader.g_pGameFileName);
    g_pWorkingDirectory = static_cast<char*>(MemoryManager::Alloc(n + 1, __FILE__, __LINE__, true));
    std::memcpy(g_pWorkingDirectory, g_Loader.g_pGameFileName, n);
    static const char kLine[] = "#########################################################################\n";
    log_csol->Output("%s", kLine);
    log_csol->Output("####!!!!$$$$$$ pwd - %s\n", g_pWorkingDirectory);
    log_csol->Output("%s", kLine);
}
