// The script built-ins, registered by the resource family's table.
#pragma once

#include "script/builtin_args.h"

BUILTIN(F_ScriptExists);
BUILTIN(F_ScriptGetName);
BUILTIN(F_ScriptGetText);
BUILTIN(F_ScriptExecute);
