// The input built-ins: key and mouse checks, the key map, simulated keys, clearing, the
// virtual keys, and the functions that have no effect on this platform (numlock,
// joysticks, waits, direct key checks).
#include "runtime/input_builtins.h"

#include "graphics/window.h"
#include "runtime/input.h"
#include "runtime/virtual_keys.h"
#include "script/builtin_args.h"
#include "script/function_registry.h"

namespace {

BUILTIN(F_NoEffect) {}

// Key 1: any key qualifies; key 0: none does; 2-255 that key; anything else 0.
template <bool (*Qualifies)(int)>
BUILTIN(F_CheckKeyState)
{
    const int key = Arg_Round(argc, args, 0);
    bool any = false;
    if (key == 0 || key == 1)
        for (int k = 0; k < kKeyCodes && !any; ++k) any = Qualifies(k);
    Result_Bool(result, key == 1 ? any : key == 0 ? !any : key >= 2 && key <= 255 && Qualifies(key));
}

// Button -1: any of 1-3 qualifies on the device; 0: none does; 1-3 that button; else 0.
template <bool (*Qualifies)(int, int)>
bool CheckButton(int button, int device)
{
    if (button == -1 || button == 0) {
        bool any = false;
        for (int b = 1; b <= kMouseButtons && !any; ++b) any = Qualifies(b, device);
        return button == -1 ? any : !any;
    }
    return Qualifies(button, device);
}

// (button) on the mouse.
template <bool (*Qualifies)(int, int)>
BUILTIN(F_CheckMouseButtonState)
{
    Result_Bool(result, CheckButton<Qualifies>(Arg_Round(argc, args, 0), 0));
}

// (device, button).
template <bool (*Qualifies)(int, int)>
BUILTIN(F_CheckDeviceButtonState)
{
    Result_Bool(result, CheckButton<Qualifies>(Arg_Round(argc, args, 1), Arg_Round(argc, args, 0)));
}

BUILTIN(F_KeyboardKeyPress) { FakeKeyDown(Arg_Round(argc, args, 0)); }
BUILTIN(F_KeyboardKeyRelease) { FakeKeyUp(Arg_Round(argc, args, 0)); }
BUILTIN(F_KeyboardSetMap) { IO_Keymap_Set(Arg_Round(argc, args, 0), Arg_Round(argc, args, 1)); }
BUILTIN(F_KeyboardGetMap) { Result_Real(result, IO_Keymap_Get(Arg_Round(argc, args, 0))); }
BUILTIN(F_KeyboardUnsetMap) { IO_Keymap_Clear(); }
BUILTIN(F_MouseWheelUp) { Result_Bool(result, IO_Wheel_Up(0)); }
BUILTIN(F_MouseWheelDown) { Result_Bool(result, IO_Wheel_Down(0)); }
BUILTIN(F_KeyboardClear) { IO_Key_Clear(Arg_Round(argc, args, 0)); }
BUILTIN(F_MouseClear) { IO_Button_Clear(Arg_Round(argc, args, 0), 0); }
BUILTIN(F_IoClear) { IO_Clear(); }

BUILTIN(F_IoEnableDbClickAsMbRight)
{
    if (argc == 1 && Arg_IsReal(argc, args, 0)) g_IO.doubleClickAsRightButton = Arg_FlagAbove(argc, args, 0);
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
int VirtualKeyHandleArg(int argc, const RValue* args)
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
    if (const int handle = VirtualKeyHandleArg(argc, args)) VirtualKey_Delete(handle);
}

BUILTIN(F_IO_ShowVirtualKey)
{
    Result_Real(result, 0);
    if (const int handle = VirtualKeyHandleArg(argc, args)) VirtualKey_Show(handle, true);
}

BUILTIN(F_IO_HideVirtualKey)
{
    Result_Real(result, 0);
    if (const int handle = VirtualKeyHandleArg(argc, args)) VirtualKey_Show(handle, false);
}

const FunctionEntry kInteractionInput[] = {
    {"keyboard_get_numlock", F_NoEffect, 0},
    {"keyboard_set_numlock", F_NoEffect, 1},
    {"keyboard_key_press", F_KeyboardKeyPress, 1},
    {"keyboard_key_release", F_KeyboardKeyRelease, 1},
    {"keyboard_set_map", F_KeyboardSetMap, 2},
    {"keyboard_get_map", F_KeyboardGetMap, 1},
    {"keyboard_unset_map", F_KeyboardUnsetMap, 0},
    {"keyboard_check", F_CheckKeyState<IO_Key_Down>, 1},
    {"keyboard_check_pressed", F_CheckKeyState<IO_Key_Pressed>, 1},
    {"keyboard_check_released", F_CheckKeyState<IO_Key_Released>, 1},
    {"keyboard_check_direct", F_NoEffect, 1},
    {"mouse_check_button", F_CheckMouseButtonState<IO_Button_Down>, 1},
    {"mouse_check_button_pressed", F_CheckMouseButtonState<IO_Button_Pressed>, 1},
    {"mouse_check_button_released", F_CheckMouseButtonState<IO_Button_Released>, 1},
    {"mouse_wheel_up", F_MouseWheelUp, 0},
    {"mouse_wheel_down", F_MouseWheelDown, 0},
    {"joystick_exists", F_NoEffect, 1},
    {"joystick_direction", F_NoEffect, 1},
    {"joystick_name", F_NoEffect, 1},
    {"joystick_axes", F_NoEffect, 1},
    {"joystick_buttons", F_NoEffect, 1},
    {"joystick_has_pov", F_NoEffect, 1},
    {"joystick_check_button", F_NoEffect, 2},
    {"joystick_xpos", F_NoEffect, 1},
    {"joystick_ypos", F_NoEffect, 1},
    {"joystick_zpos", F_NoEffect, 1},
    {"joystick_rpos", F_NoEffect, 1},
    {"joystick_upos", F_NoEffect, 1},
    {"joystick_vpos", F_NoEffect, 1},
    {"joystick_pov", F_NoEffect, 1},
    {"keyboard_clear", F_KeyboardClear, 1},
    {"mouse_clear", F_MouseClear, 1},
    {"io_clear", F_IoClear, 0},
    {"io_handle", F_NoEffect, 0},
    {"device_mouse_dbclick_enable", F_IoEnableDbClickAsMbRight, 0},
    {"keyboard_wait", F_NoEffect, 0},
    {"mouse_wait", F_NoEffect, 0},
};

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

void InitInteractionInputFunctions() { Function_Add_Table(kInteractionInput); }

void InitKavoInputFunctions() { Function_Add_Table(kKavoInput); }
