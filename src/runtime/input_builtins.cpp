// The input rows of the interaction family: key and mouse checks, the key map, simulated
// keys, clearing, and the functions that have no effect on this platform (numlock,
// joysticks, waits, direct key checks).
#include "runtime/input_builtins.h"

#include "runtime/input.h"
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

// (button) on the mouse.
template <bool (*Qualifies)(int, int)>
BUILTIN(F_CheckMouseButtonState)
{
    Result_Bool(result, IO_Button_Check(Qualifies, Arg_Round(argc, args, 0), 0));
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

}  // namespace

void InitInteractionInputFunctions() { Function_Add_Table(kInteractionInput); }
