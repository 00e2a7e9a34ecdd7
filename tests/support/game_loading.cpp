// Test helpers that load game files the way the runner does.
#include "support/game_loading.h"

#include "foundation/memory_manager.h"
#include "gamedata/loader.h"
#include "gamedata/prepare.h"
#include "script/function_registry.h"
#include "script/variable_registry.h"

#include <gtest/gtest.h>

#include <cstring>

gamepack::WriteOptions SourceText()
{
    gamepack::WriteOptions options;
    options.source = true;
    return options;
}

// A failed write is recorded without ending the test, so the caller still gets whatever bytes were
// produced.
std::vector<uint8_t> PackGame(const gamepack::Project& project, gamepack::WriteOptions options)
{
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(gamepack::WriteGame(project, options, bytes, error)) << error;
    return bytes;
}

gamepack::Project ProjectFromTests(const std::string& folder)
{
    gamepack::Project project;
    std::string error;
    EXPECT_TRUE(gamepack::LoadProject(std::string(RUNNER_SOURCE_DIR) + "/tests/" + folder, project, error)) << error;
    return project;
}

// Copies the four bytes because a word may lie at an unaligned offset; the caller keeps at + 4
// within the bytes.
uint32_t U32(const std::vector<uint8_t>& bytes, uint32_t at)
{
    uint32_t v;
    std::memcpy(&v, &bytes[at], 4);
    return v;
}

void Put(std::vector<uint8_t>& bytes, uint32_t at, uint32_t value) { std::memcpy(&bytes[at], &value, 4); }

uint32_t ChunkBody(const std::vector<uint8_t>& bytes, const char* tag)
{
    // Chunks start after the file's 8-byte outer header, each with a 4-byte tag, a size word and
    // its body. A chunk at 8 with size 20 has its body at 16, and the next chunk starts at 36.
    for (uint32_t at = 8; at + 8 <= bytes.size(); at += 8 + U32(bytes, at + 4))
        if (std::memcmp(&bytes[at], tag, 4) == 0) return at + 8;
    ADD_FAILURE() << "no chunk " << tag;
    return 0;
}

GameLoad LoadGameBytes(const std::vector<uint8_t>& bytes, bool prepare)
{
    Loader_Reset();
    FINALIZE_Code_Function();  // the header pass registers every built-in again
    // The loader gets a copy of its own, so the caller's bytes stay as they were; the extra byte
    // keeps the request above zero for an empty file.
    uint8_t* block = static_cast<uint8_t*>(MemoryManager::Alloc(bytes.size() + 1));
    if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    g_Loader.g_pGameFileBuffer = block;
    g_Loader.g_GameFileLength = int(bytes.size());
    g_Loader.g_GameFileSize = g_Loader.g_GameFileLength + 128;

    GameLoad load;
    // From here on a failed step skips the later ones instead of returning, so the capture is
    // always ended below and the console text is kept for failed loads too.
    testing::internal::CaptureStdout();
    load.header = GetResolution(g_Loader.g_pGameFileBuffer, g_Loader.g_GameFileLength);
    if (load.header) load.walk = RunnerLoadWad();
    if (load.walk && prepare) {
        Variable_Global_Init();
        load.prepared = PrepareGame();
    }
    load.console = testing::internal::GetCapturedStdout();
    return load;
}
