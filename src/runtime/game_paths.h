// The game file's name and folder, as the command line and the loader set them.
#pragma once

#include <string>

// The game file's name or path (a managed string, null until set).
extern char* g_pGameName;
// Names the game file; the file prefix (its folder) is worked out again from it.
void SetGameName(const std::string& path);
// The path of the game file that start-up appends to the runner's command line after
// "-game"; the shell sets it once it has found the file.
extern std::string g_requestedExecutableFile;
// The game file's folder without a trailing separator; null until the game is loaded.
extern char* g_pWorkingDirectory;

// Sets g_pWorkingDirectory, once, to the folder of g_pGameFileName (the text before its
// last '/', else its last '\'), and prints it.
void SetWorkingDirectory();
