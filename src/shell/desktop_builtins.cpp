// Desktop built-ins that do nothing on this platform: the result stays the real 0.
#include "shell/desktop_builtins.h"

void F_WindowHandle(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_SetProgramPriority(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_SetApplicationTitle(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_ClipboardHasText(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_ClipboardGetText(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_ClipboardSetText(RValue&, CInstance*, CInstance*, int, RValue*) {}
