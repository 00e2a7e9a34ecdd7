// The bytecode, string, variable and function tables of the game file (loader internals).
#pragma once

#include "foundation/game_file.h"

#include <cstdint>

// Pre-pass: the code chunk's blocks (names, lengths, instruction words; every
// instruction start is recorded so references can be checked) and the string table.
bool Code_Load(GameFileView& file, uint32_t body, uint32_t size);
bool String_Load(GameFileView& file, uint32_t body, uint32_t size);
// After the walk: every variable operand and call operand was resolved by a reference
// chain (a fault names the first that was not).
bool Code_CheckResolved(GameFileView& file);
void Code_ResetTables();

struct GameFileCodeBlock;
// A code block of the tables, checked against the game file's block
// (src/gamedata/code_blocks.cpp): the reader of GameFile_CodeBlock, installed here.
bool Loader_CodeBlock(int index, GameFileCodeBlock* out);

// Walk: the globalvar chunk, the names that the game's compiled code declared with
// globalvar ({count, count x name offset}).
bool GLOB_Load(GameFileView& file, uint32_t body, uint32_t size);

// The debug-information file's tables.
void DebugInfo_Reset();
