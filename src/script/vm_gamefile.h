// What a code block takes from the loaded game file: a block's name, its
// instruction words (a view into the file, checked against it) and, when the
// debug-information file was loaded, its debug table and source text.
#pragma once

#include <cstdint>

struct GameFileCodeBlock {
    const char* name = nullptr;
    int length = 0;                  // bytes of instructions, a multiple of 4
    uint32_t* words = nullptr;       // inside the game file's block
    const char* source = nullptr;    // the debugger's source text, or null
    int debugCount = 0;              // (bytecode offset, source offset) pairs
    uint32_t* debugPairs = nullptr;  // null without a debug table
};

// False for an index outside the table, an empty entry, or a record that does
// not lie inside the file.
bool GameFile_CodeBlock(int index, GameFileCodeBlock* out);

// The reader behind GameFile_CodeBlock: the game data installs the one of its tables
// (src/gamedata/code_blocks.cpp); until then no block is found. Returns the reader it
// replaces; null puts back the one that finds none.
typedef bool (*GameFileCodeBlockReader)(int index, GameFileCodeBlock* out);
GameFileCodeBlockReader GameFile_SetCodeBlockReader(GameFileCodeBlockReader reader);
