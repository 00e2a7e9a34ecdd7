// The input rows of the online-service family: the virtual keys, and the mouse checks and
// positions by device under their old and current names.
#include "runtime/device_input_builtins.h"

#include "graphics/window.h"
#include "runtime/input.h"
#include "runtime/virtual_keys.h"
#include "script/builtin_args.h"
#include "script/function_registry.h"

namespace {

// (device, button).
template <bool (*Qualifies)(int, int)>
BUILTIN(F_CheckDeviceButtonState)
{
    Result_Bool(result, IO_Button_Check(Qualifies, Arg_Round(argc, args, 1), Arg_Round(argc, args, 0)));
}

// The device's mouse position in the room, through the view under it.
BUILTIN(F_DeviceMouseX) { Result_Real(result, GR_Window_Views_Mouse_Get_X(Arg_Round(argc, args, 0))); }
BUILTIN(F_DeviceMouseY) { Result_Real(result, GR_Window_Views_Mouse_Get_Y(Arg_Round(argc, args, 0))); }

BUILTIN(F_IO_AddVirtualKey)
{
    Result_Real(result, 0);
    if (!Arg_CheckKinds(argc, args, "rrrrr")) return;
    Result_Real(result, VirtualKey_Add(Arg_Trunc(argc, args, 0), Arg_Trunc(argc, args, 1), Arg_Trunc(argc, args, 2),
                                       Arg_Trunc(argc, args, 3), Arg_Trunc(argc, args, 4)));
}

// The handle of the one argument, or 0 after reporting what is wrong with it.
int VirtualKeyArg(int argc, const RValue* args)
{
    if (argc != 1) {
        Error_Show_Action("Illegal argument count", false);
        return 0;
    }
    if (Arg_IsText(argc, args, 0)) {
        Error_Show_Action("Illegal argument", false);
        return 0;
    }
    const int handle = Arg_Trunc(argc, args, 0);
    if (handle < 1 || handle > kVirtualKeySlots) {
        Error_Show_Action("Illegal virtual key handle", false);
        return 0;
    }
    return handle;
}

BUILTIN(F_IO_DeleteVirtualKey)
{
    Result_Real(result, 0);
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
    if (const int handle = VirtualKeyArg(argc, args)) VirtualKey_Show(handle, false);
}

const FunctionEntry kKavoInput[] = {
    {"Kavo_AddVirtualKey", F_IO_AddVirtualKey, 5},
    {"Kavo_DeleteVirtualKey", F_IO_DeleteVirtualKey, 1},
    {"Kavo_ShowVirtualKey", F_IO_ShowVirtualKey, 1},
    {"Kavo_HideVirtualKey", F_IO_HideVirtualKey, 1},
    {"virtual_key_add", F_IO_AddVirtualKey, 5},
    {"virtual_key_delete", F_IO_DeleteVirtualKey, 1},
    {"virtual_key_show", F_IO_ShowVirtualKey, 1},
    {"virtual_key_hide", F_IO_HideVirtualKey, 1},
    // (the family's achievement, URL, advertising, timer and feint rows come here)
    {"Kavo_MouseCheckButton", F_CheckDeviceButtonState<IO_Button_Down>, 2},
    {"Kavo_MouseCheckButtonPressed", F_CheckDeviceButtonState<IO_Button_Pressed>, 2},
    {"Kavo_MouseCheckButtonReleased", F_CheckDeviceButtonState<IO_Button_Released>, 2},
    {"Kavo_MouseX", F_DeviceMouseX, 1},
    {"Kavo_MouseY", F_DeviceMouseY, 1},
    // (the raw position, tilt and keypad rows under their old names come here)
    {"device_mouse_check_button", F_CheckDeviceButtonState<IO_Button_Down>, 2},
    {"device_mouse_check_button_pressed", F_CheckDeviceButtonState<IO_Button_Pressed>, 2},
    {"device_mouse_check_button_released", F_CheckDeviceButtonState<IO_Button_Released>, 2},
    {"device_mouse_x", F_DeviceMouseX, 1},
    {"device_mouse_y", F_DeviceMouseY, 1},
};

}  // namespace

void InitKavoInputFunctions() { Function_Add_Table(kKavoInput); }
