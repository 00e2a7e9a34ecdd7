// The virtual-key built-ins, and the mouse checks and positions by device.
#include "runtime/device_input_builtins.h"

#include "runtime/input.h"
#include "runtime/view_mapping.h"
#include "runtime/virtual_keys.h"

namespace {

// (device, button).
template <bool (*Qualifies)(int, int)>
void CheckDeviceButtonState(RValue& result, int argc, const RValue* args)
{
    // Scripts pass the device first, but the check takes the button first, hence index 1 before
    // index 0.
    Result_Bool(result, IO_Button_Check(Qualifies, Arg_Round(argc, args, 1), Arg_Round(argc, args, 0)));
}

// The handle of the one argument, or 0 after reporting what is wrong with it.
int VirtualKeyArg(int argc, const RValue* args)
{
    // The count is tested first, so the argument is known to exist before it is read. The 0
    // returned on failure can't be mistaken for a handle, since those start at 1.
    if (argc != 1) {
        Error_Show_Action("Illegal argument count", false);
        return 0;
    }
    if (Arg_IsText(argc, args, 0)) {
        Error_Show_Action("Illegal argument", false);
        return 0;
    }
    const int handle = Arg_Trunc(argc, args, 0);
    // Handles run from 1 up to and including kVirtualKeySlots.
    if (handle < 1 || handle > kVirtualKeySlots) {
        Error_Show_Action("Illegal virtual key handle", false);
        return 0;
    }
    return handle;
}

}  // namespace

BUILTIN(F_Kavo_MouseCheckButton) { CheckDeviceButtonState<IO_Button_Down>(result, argc, args); }
BUILTIN(F_Kavo_MouseCheckButtonPressed) { CheckDeviceButtonState<IO_Button_Pressed>(result, argc, args); }
BUILTIN(F_Kavo_MouseCheckButtonReleased) { CheckDeviceButtonState<IO_Button_Released>(result, argc, args); }

BUILTIN(F_Kavo_MouseX) { Result_Real(result, GR_Window_Views_Mouse_Get_X(Arg_Round(argc, args, 0))); }
BUILTIN(F_Kavo_MouseY) { Result_Real(result, GR_Window_Views_Mouse_Get_Y(Arg_Round(argc, args, 0))); }

BUILTIN(F_IO_AddVirtualKey)
{
    // Set before the check, so a call with unsuitable arguments still returns 0. The check's
    // pattern has one letter for each of the five arguments.
    Result_Real(result, 0);
    if (!Arg_CheckKinds(argc, args, "rrrrr")) return;
    Result_Real(result, VirtualKey_Add(Arg_Trunc(argc, args, 0), Arg_Trunc(argc, args, 1), Arg_Trunc(argc, args, 2),
                                       Arg_Trunc(argc, args, 3), Arg_Trunc(argc, args, 4)));
}

BUILTIN(F_IO_DeleteVirtualKey)
{
    Result_Real(result, 0);
    // A refused handle is 0 and skips the deletion; the script gets 0 either way.
    if (const int handle = VirtualKeyArg(argc, args)) VirtualKey_Delete(handle);
}

BUILTIN(F_IO_ShowVirtualKey)
{
    Result_Real(result, 0);
    if (const int handle = VirtualKeyArg(argc, args)) VirtualKey_Show(handle, true);
}

BUILTIN(F_IO_HideVirtualKey)
{
    Result_Real(result, 0);
    // Hiding goes through the same call as showing, with the flag turned off, and leaves the
    // handle undeleted.
    if (const int handle = VirtualKeyArg(argc, args)) VirtualKey_Show(handle, false);
}
