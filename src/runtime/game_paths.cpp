// The game file's name and folder.
#include "runtime/game_paths.h"

char* g_pGameName = nullptr;
char* g_pWorkingDirectory = nullptr;
