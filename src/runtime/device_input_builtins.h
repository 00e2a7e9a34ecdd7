// The virtual-key and device-mouse built-ins, whose rows are in the online-service
// family's table (under their old and current names).
#pragma once

#include "script/builtin_args.h"

BUILTIN(F_IO_AddVirtualKey);
BUILTIN(F_IO_DeleteVirtualKey);
BUILTIN(F_IO_ShowVirtualKey);
BUILTIN(F_IO_HideVirtualKey);
// (device, button): held, went down this step, went up this step.
BUILTIN(F_Kavo_MouseCheckButton);
BUILTIN(F_Kavo_MouseCheckButtonPressed);
BUILTIN(F_Kavo_MouseCheckButtonReleased);
// (device): its mouse position in the room, through the view under it.
BUILTIN(F_Kavo_MouseX);
BUILTIN(F_Kavo_MouseY);
