// Turns a Project into the bytes of a game file that the runner loads.
#pragma once

#include "project.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gamepack {

// One compiled code block as the game file stores it. Operands that refer to a
// variable, a function or a string are named here; the writer links them into the
// variable and function chunks' reference chains and the string table.
struct BytecodeBlock {
    struct Ref {
        uint32_t word;     // index in words of the instruction word (its operand follows it)
        std::string name;  // variable, function or string text
    };
    std::vector<uint32_t> words;
    std::vector<Ref> variables, functions, strings;
    // The debug table: (bytecode offset, offset in the source text) pairs, in code order.
    std::vector<uint32_t> debug;
};

// Compiles one piece of source text into a block; false with a message.
typedef bool (*CompileFunction)(const CodeText& code, BytecodeBlock& out, std::string& error);

struct WriteOptions {
    bool source = false;                // store code as source text instead of compiling it
    int headerVersion = -1;             // -1: the project's
    CompileFunction compile = nullptr;  // null: the runner's own compiler
};

// The game file's bytes; with bytecode, the debug-information file's into *debug when
// given (the source of each code block and its debug table, for the run-time error
// reports' lines).
bool WriteGame(const Project& project, const WriteOptions& options, std::vector<uint8_t>& out, std::string& error,
               std::vector<uint8_t>* debug = nullptr);

// The debug-information file the runner reads beside a game file: its name with the
// extension replaced by ".kvdebug"; empty when the file name has no extension.
std::string DebugFileName(const std::string& gameFile);

// Reads the project folder and writes the game file, with the debug-information file
// (bytecode only), the music files and options.ini beside it: what the gamepack command does.
bool PackProject(const std::string& dir, const std::string& outFile, const WriteOptions& options, std::string& error);

}  // namespace gamepack
