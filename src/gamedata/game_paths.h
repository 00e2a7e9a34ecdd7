// The game file's name and folder, as the command line and the loader set them.
#pragma once

#include <string>

#include "foundation/load_save.h"  // g_pGameName and g_pWorkingDirectory

// Names the game file; the file prefix (its folder) is worked out again from it.
void SetGameName(const std::string& path);
// The path of the game file that start-up appends to the runner's command line after
// "-game"; the shell sets it once it has found the file.
extern std::string g_requestedExecutableFile;

// Sets g_pWorkingDirectory, once, to the folder of g_pGameFileName (the text before its
// last '/', else its last '\'), and prints it.
void SetWorkingDirectory();
