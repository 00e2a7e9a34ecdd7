// Desktop built-ins of the misc family that have no effect on this platform.
#pragma once

#include "script/builtin_args.h"

BUILTIN(F_WindowHandle);
BUILTIN(F_SetProgramPriority);
BUILTIN(F_SetApplicationTitle);
BUILTIN(F_ClipboardHasText);
BUILTIN(F_ClipboardGetText);
BUILTIN(F_ClipboardSetText);
