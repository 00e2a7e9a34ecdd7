// Finding and reading the game file with options.ini beside it.
#include "gamedata/loader.h"

#include "foundation/load_save.h"
#include "foundation/memory_manager.h"
#include "gamedata/game_paths.h"
#include "gamedata/options.h"
#include "graphics/game_name.h"
#include "script/engine_state.h"
#include "script/vm.h"
#include "support/game_loading.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

// The global owns its buffer, which must come from MemoryManager because the next call frees it
// there.
void SetGameName(const std::string& path)
{
    MemoryManager::Free(g_pGameName);
    g_pGameName = static_cast<char*>(MemoryManager::Alloc(path.size() + 1));
    std::memcpy(g_pGameName, path.data(), path.size());
    g_FileAreas.g_InitFilePathBuffer = false;  // as the application does: the prefixes follow the new name
}

// Leaves no game folder and no save folder behind for the next test in the process.
struct NoGameAfterwards {
    // Being a destructor, this also runs when a failed ASSERT leaves the test early.
    ~NoGameAfterwards()
    {
        MemoryManager::Free(g_pGameName);
        // Cleared after the free so that the next SetGameName does not free the same block again.
        g_pGameName = nullptr;
        g_FileAreas.g_InitFilePathBuffer = false;
        SetSaveFolderName(nullptr);
    }
};

TEST(RunnerLoadGame, ReadsTheFileAndAppliesOptionsIni)
{
    NoGameAfterwards restore;
    // mkdtemp replaces the X characters in place, so the template has to be a writable array and
    // not a string literal.
    char folderTemplate[] = "/tmp/runner_loadgame_XXXXXX";
    const std::string folder = mkdtemp(folderTemplate);
    const std::vector<uint8_t> bytes = PackGame(ProjectFromTests("gamedata/minimal_game"));
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // on disk before the loader opens it.
    std::ofstream(folder + "/game.ios", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::ofstream(folder + "/options.ini")
        << "[Mac]\nDisplayName=\"My Game\"\nCopyright=(c) us\nMajorVersion=3\n"
           "MinorVersion=4\nBuildVersion=5\nTrace=1\nIAPServerURL=https://shop.test/\n";

    SetGameName(folder + "/game.ios");
    testing::internal::CaptureStdout();
    ASSERT_TRUE(RunnerLoadGame());
    const std::string console = testing::internal::GetCapturedStdout();
    const std::string path = folder + "/game.ios";
    EXPECT_NE(console.find("RunnerLoadGame: " + path + "\n"), std::string::npos) << console;
    EXPECT_NE(console.find("####!!!!$$$$$$ pwd - " + folder + "\n"), std::string::npos) << console;
    EXPECT_NE(console.find("Checking if INIFile " + folder + "/options.ini Exists\n"), std::string::npos) << console;
    EXPECT_NE(console.find("Found Purchases Server URL: https://shop.test/\n"), std::string::npos) << console;
    // The three lines are searched as one text, which also fixes their order and that nothing is
    // printed between them.
    EXPECT_NE(console.find("Reading File " + path + "\nLoaded File " + path + "\nIFF wad found\n"), std::string::npos)
        << console;
    EXPECT_EQ(g_Loader.g_GameFileLength, int(bytes.size()));
    // The size counts 128 bytes more than the file, while the length is the file's own: 1000 bytes
    // would give a length of 1000 and a size of 1128.
    EXPECT_EQ(g_Loader.g_GameFileSize, int(bytes.size()) + 128);
    ASSERT_NE(g_Loader.g_pGameINI, nullptr);
    EXPECT_STREQ(g_pWindowTitle, "My Game");
    EXPECT_STREQ(g_pCopyright, "(c) us");
    EXPECT_EQ(g_Options.ini.g_MajorVersion, 3);
    EXPECT_EQ(g_Options.ini.g_MinorVersion, 4);
    EXPECT_EQ(g_Options.ini.g_BuildVersion, 5);
    EXPECT_STREQ(g_Options.ini.g_pIAPServerURL, "https://shop.test/");
    EXPECT_TRUE(g_ScriptEngine.vm.g_fVMTrace);
    // Trace=1 switched on a global flag, and leaving it on would carry tracing into later tests.
    g_ScriptEngine.vm.g_fVMTrace = false;
    EXPECT_TRUE(GetResolution(g_Loader.g_pGameFileBuffer, g_Loader.g_GameFileLength));

    // Without options.ini the defaults stay; a file that is not a FORM is refused;
    // a missing file says so.
    std::remove((folder + "/options.ini").c_str());
    // The first four bytes are "NOT " where a game file has "FORM". The options.ini message
    // appears even though the load fails.
    std::ofstream(folder + "/bad.ios") << "NOT A GAME FILE";
    SetGameName(folder + "/bad.ios");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(RunnerLoadGame());
    EXPECT_NE(testing::internal::GetCapturedStdout().find("!!!!No INI File " + folder + "/options.ini\n"),
              std::string::npos);
    SetGameName(folder + "/missing.ios");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(RunnerLoadGame());
    EXPECT_NE(testing::internal::GetCapturedStdout().find("FAILED to load File " + folder + "/missing.ios\n"),
              std::string::npos);
    std::remove((folder + "/game.ios").c_str());
    std::remove((folder + "/bad.ios").c_str());
    // A folder can be removed only when empty, so this comes after the files; options.ini was
    // already removed above.
    std::remove(folder.c_str());
}

}  // namespace
