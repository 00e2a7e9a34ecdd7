// Benchmarks that play a game of their own: the project is written by the game-file writer
// and loaded from the bytes as the runner loads a game file (header pass and chunk walk).
#pragma once

#include "foundation/memory_manager.h"
#include "gamedata/loader.h"
#include "project.h"
#include "shell/composition.h"
#include "writer.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Writes and loads the project; false (the writer's message on standard error) when either
// fails. The caller then registers what it adds and prepares the game.
inline bool LoadBenchGame(const gamepack::Project& project, const gamepack::WriteOptions& options)
{
    Runner_Compose();
    std::vector<uint8_t> bytes;
    std::string error;
    if (!gamepack::WriteGame(project, options, bytes, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    auto* block = static_cast<uint8_t*>(MemoryManager::Alloc(bytes.size() + 1));
    std::memcpy(block, bytes.data(), bytes.size());
    g_Loader.g_pGameFileBuffer = block;
    g_Loader.g_GameFileLength = int(bytes.size());
    g_Loader.g_GameFileSize = g_Loader.g_GameFileLength + 128;
    return GetResolution(g_Loader.g_pGameFileBuffer, g_Loader.g_GameFileLength) && RunnerLoadWad();
}
