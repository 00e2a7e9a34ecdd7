// The game file's name and folder, as the command line and the loader set them.
#pragma once

// The game file's name or path (a managed string, null until set).
extern char* g_pGameName;
// The game file's folder without a trailing separator; null until the game is loaded.
extern char* g_pWorkingDirectory;

// Sets g_pWorkingDirectory, once, to the folder of g_pGameFileName (the text before its
// last '/', else its last '\'), and prints it.
void SetWorkingDirectory();
