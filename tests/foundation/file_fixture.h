// A game laid out in a temporary folder: the bundle at <root>/Games/My Game
// (holding game.ios) and the save area under <root>/data, the XDG data home.
#pragma once

#include "foundation/load_save.h"
#include "foundation/memory_manager.h"
#include "gamedata/game_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// Gives each test its own game folder on disk and points the process-wide path settings at it.
// SetUp makes the folder, redirects the XDG variables and installs the names through SetGame;
// TearDown calls SetGame again with nulls before deleting the tree. Tests plant files with Put and
// read results with Get, which bypass the code under test.
class FileAreaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this must be a writable array.
        char pattern[] = "/tmp/runner-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        char* cwd = getcwd(nullptr, 0);
        m_oldCwd = cwd;
        std::free(cwd);
        const char* home = std::getenv("HOME");
        m_oldHome = home != nullptr ? home : "";
        setenv("XDG_DATA_HOME", (m_root + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_root + "/config").c_str(), 1);
        m_game = m_root + "/Games/My Game";
        std::filesystem::create_directories(m_game);
        Put(m_game + "/game.ios", "FORM");
        SetGame((m_game + "/game.ios").c_str(), m_game.c_str());
        SetSaveFolderName("t");
    }

    void TearDown() override
    {
        // Leaves the temporary tree before it is deleted, in case a test changed the working
        // directory.
        EXPECT_EQ(chdir(m_oldCwd.c_str()), 0);
        setenv("HOME", m_oldHome.c_str(), 1);
        SetGame(nullptr, nullptr);
        FileAreas_Reset();
        std::filesystem::remove_all(m_root);
    }

    static char* Managed(const char* text)
    {
        if (text == nullptr) return nullptr;
        size_t n = std::strlen(text);
        char* p = static_cast<char*>(MemoryManager::Alloc(n + 1));
        std::memcpy(p, text, n + 1);
        return p;
    }

    static void SetGame(const char* gameName, const char* workingDirectory)
    {
        // Both globals own managed blocks, so the old ones are freed before being replaced; Free
        // accepts null.
        MemoryManager::Free(g_pGameName);
        MemoryManager::Free(g_pWorkingDirectory);
        g_pGameName = Managed(gameName);
        g_pWorkingDirectory = Managed(workingDirectory);
        // Cleared with every change of names, so the flag never stays set from an earlier game.
        g_FileAreas.g_InitFilePathBuffer = false;
    }

    static void Put(const std::string& path, const std::string& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The temporary stream closes at the end of this statement, so the bytes are written
        // before Put returns.
        std::ofstream(path, std::ios::binary) << bytes;
    }

    static std::string Get(const std::string& path)
    {
        // A missing file reads as an empty string, the same as an empty file.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    static std::string SavePath(const char* name)
    {
        char buffer[kFileNameBufferSize];
        LoadSave::_GetSaveFileName(buffer, sizeof buffer, name);
        return buffer;
    }

    static std::string BundlePath(const char* name)
    {
        char buffer[kFileNameBufferSize];
        LoadSave::_GetBundleFileName(buffer, sizeof buffer, name);
        return buffer;
    }

    std::string SaveFolder() const { return m_root + "/data/t"; }

    std::string m_root;
    std::string m_game;
    std::string m_oldCwd;
    std::string m_oldHome;
};
