// Minimal script table until the script unit lands: no name is a script.
// The script unit replaces this file.
#include "script/function_registry.h"

int Script_Find(const char*)
{
    return -1;
}
