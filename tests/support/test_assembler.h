// A tiny assembler for tests: turns lines of text into a bytecode block for the
// game-file writer, so that code chunks can be written before or without the compiler.
//   push NAME | pop NAME     variable of self (push.v / pop.v)
//   call NAME ARGC           call a function or script
//   str TEXT                 push a string constant
//   real NUMBER              push a double
//   popz                     discard the top value
#pragma once

#include "writer.h"

bool AssembleForTest(const gamepack::CodeText& code, gamepack::BytecodeBlock& out, std::string& error);
