// Loading game files in tests the way the runner does: write a project with the
// game-file writer, then run the header pass, the chunk walk and the preparation on
// the bytes, capturing what they print.
#pragma once

#include "project.h"
#include "writer.h"

#include <cstdint>
#include <string>
#include <vector>

struct GameLoad {
    bool header = false;    // GetResolution succeeded
    bool walk = false;      // LoadGameData succeeded
    bool prepared = false;  // PrepareGame succeeded
    std::string console;    // everything printed while loading
};

// Writes the project (source text unless the options say otherwise); fails the test
// with the writer's message when it cannot.
gamepack::WriteOptions SourceText();
std::vector<uint8_t> PackGame(const gamepack::Project& project, gamepack::WriteOptions options = SourceText());
// Reads a project folder under tests/ (for example "gamedata/minimal_game").
gamepack::Project ProjectFromTests(const std::string& folder);

// Reading and patching the words of written game-file bytes, to make what the writer
// never writes: damaged records, empty slots.
uint32_t U32(const std::vector<uint8_t>& bytes, uint32_t at);
void Put(std::vector<uint8_t>& bytes, uint32_t at, uint32_t value);
// The file offset of a chunk's body (its size word is at body - 4); fails the test
// and answers 0 when the file has no such chunk.
uint32_t ChunkBody(const std::vector<uint8_t>& bytes, const char* tag);

// Loads the bytes as the game file: drops the previous game, then header pass, chunk
// walk and (when asked and the walk succeeded) preparation.
GameLoad LoadGameBytes(const std::vector<uint8_t>& bytes, bool prepare = true);
