// Compiling a project's code with the runner's own compiler, in the same name
// environment the runner has when it plays the game.
#pragma once

#include "writer.h"

namespace gamepack {

// The runner's constant and built-in variable tables, filled once in this process.
void InitialiseRunnerTables();
// The runner's built-in functions, registered by its own registration pass.
void InitialiseRunnerFunctions();
// The key code of one of the runner's vk_ constants ("vk_left": 37, any letter case);
// false for any other name.
bool RunnerKeyCode(const std::string& name, int& code);

// Loads the project (written with source text) into this process the way the runner
// does, so that every script, resource and constant name is known, then compiles each
// code text and turns the bytecode's ids back into the names the file stores.
class RunnerCompiler {
public:
    bool Begin(const Project& project, std::string& error);
    bool Compile(const CodeText& code, BytecodeBlock& out, std::string& error);
    // The names declared with globalvar by the code compiled since Begin, in id order.
    std::vector<std::string> DeclaredGlobals() const;
};

}  // namespace gamepack
