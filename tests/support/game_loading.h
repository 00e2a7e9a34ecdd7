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

// Loads the bytes as the game file: drops the previous game, then header pass, chunk
// walk and (when asked and the walk succeeded) preparation.
GameLoad LoadGameBytes(const std::vector<uint8_t>& bytes, bool prepare = true);
