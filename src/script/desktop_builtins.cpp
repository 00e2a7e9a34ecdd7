// Desktop built-ins that do nothing on this platform: the result stays the real 0.
#include "script/desktop_builtins.h"

BUILTIN(F_WindowHandle) {}
BUILTIN(F_SetProgramPriority) {}
BUILTIN(F_SetApplicationTitle) {}
BUILTIN(F_ClipboardHasText) {}
BUILTIN(F_ClipboardGetText) {}
BUILTIN(F_ClipboardSetText) {}
