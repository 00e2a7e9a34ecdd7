// The temporary game folder and save area of tests.
#include "support/save_area.h"

#include "foundation/load_save.h"
#include "foundation/memory_manager.h"
#include "gamedata/game_paths.h"
#include "script/vm.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Gives a test its own game folder and save area under /tmp. The constructor makes the folder,
// then redirects XDG_DATA_HOME, the game name, the working directory and the save folder name; the
// destructor restores the variable, clears the names and deletes the folder. SetGameFolder frees
// the old strings before storing copies, and a null argument leaves that name null.
void SetGameFolder(const char* game, const char* folder)
{
    for (char** text : {&g_pGameName, &g_pWorkingDirectory}) {
        MemoryManager::Free(*text);
        *text = nullptr;
    }
    if (game) g_pGameName = KVStrDup(game);
    if (folder) g_pWorkingDirectory = KVStrDup(folder);
    g_FileAreas.g_InitFilePathBuffer = false;
}

}  // namespace

TempSaveArea::TempSaveArea(const char* gameName)
{
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/runner-save-area-XXXXXX";
    EXPECT_NE(mkdtemp(pattern), nullptr);
    m_root = pattern;
    const char* data = std::getenv("XDG_DATA_HOME");
    // Remembered apart from the text, so that an unset variable is unset again rather than set to
    // an empty string.
    m_hadData = data != nullptr;
    m_oldData = data ? data : "";
    setenv("XDG_DATA_HOME", (m_root + "/data").c_str(), 1);
    SetGameFolder((m_root + "/game.ios").c_str(), m_root.c_str());
    SetSaveFolderName(gameName);
}

TempSaveArea::~TempSaveArea()
{
    SetGameFolder(nullptr, nullptr);
    SetSaveFolderName(nullptr);
    if (m_hadData)
        setenv("XDG_DATA_HOME", m_oldData.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    // The error_code overload reports a failed removal here instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
}

std::string TempSaveArea::PathOf(const char* name) const
{
    char path[kFileNameBufferSize];
    LoadSave::_GetSaveFileName(path, sizeof path, name);
    return path;
}
