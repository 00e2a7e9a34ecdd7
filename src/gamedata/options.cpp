// Game option globals with their defaults before a game is loaded.
#include "gamedata/options.h"

bool option_displayerrors = true;
bool option_aborterrors = false;
bool option_variableerrors = false;

int option_const_numb = 0;
char** option_const_name = nullptr;
char** option_const_val = nullptr;
