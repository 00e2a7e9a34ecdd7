// Turns a Project into the bytes of a game file that the runner loads.
#pragma once

#include "project.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gamepack {

struct WriteOptions {
    bool source = false;      // store code as source text instead of compiling it
    int headerVersion = -1;   // -1: the project's
};

bool WriteGame(const Project& project, const WriteOptions& options, std::vector<uint8_t>& out,
               std::string& error);

// Reads the project folder and writes the game file: what the gamepack command does.
bool PackProject(const std::string& dir, const std::string& outFile, const WriteOptions& options,
                 std::string& error);

}  // namespace gamepack
