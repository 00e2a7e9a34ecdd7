// Minimal extension packages until the extension unit lands: no name is an
// extension function. The extension unit replaces this file.
#include "script/function_registry.h"

int Extension_Function_GetId(const char*)
{
    return -1;
}

int Extension_Function_GetArguments(int)
{
    return -1;
}
