// The input rows of the interaction family: the key map, the key checks, the wheel and
// the clearing of input. The rows whose handlers belong to the window's capture (numlock,
// simulated keys, direct key checks, mouse buttons, joysticks, waits) are registered empty
// until it has them: their indexes stand, and a call reports a missing function.
#include "runtime/input_builtins.h"

#include "runtime/input.h"
#include "script/builtin_args.h"
#include "script/function_registry.h"

namespace {

// Key 1: any key qualifies; key 0: none does; 2-255 that key; anything else 0.
template <bool (*Qualifies)(int)>
BUILTIN(F_CheckKeyState)
{
    const int key = Arg_Round(argc, args, 0);
    bool any = false;
    if (key == 0 || key == 1)
        for (int k = 0; k < 256 && !any; ++k) any = Qualifies(k);
    Result_Bool(result, key == 1 ? any : key == 0 ? !any : key >= 2 && key <= 255 && Qualifies(key));
}

BUILTIN(F_KeyboardSetMap) { IO_Keymap_Set(Arg_Round(argc, args, 0), Arg_Round(argc, args, 1)); }
BUILTIN(F_KeyboardGetMap) { Result_Real(result, IO_Keymap_Get(Arg_Round(argc, args, 0))); }
BUILTIN(F_KeyboardUnsetMap) { IO_Keymap_Clear(); }
BUILTIN(F_MouseWheelUp) { Result_Bool(result, IO_Wheel_Up(0)); }
BUILTIN(F_MouseWheelDown) { Result_Bool(result, IO_Wheel_Down(0)); }
BUILTIN(F_KeyboardClear) { IO_Key_Clear(Arg_Round(argc, args, 0)); }
BUILTIN(F_MouseClear) { IO_Button_Clear(Arg_Round(argc, args, 0), 0); }
BUILTIN(F_IoClear) { IO_Clear(); }
// The window's events are handled by the shell between steps, so there is nothing to pump.
BUILTIN(F_IoHandle) {}

// Only for exactly one real; true when strictly above 0.5.
BUILTIN(F_IoEnableDbClickAsMbRight)
{
    if (argc == 1 && Arg_IsReal(argc, args, 0)) IO_DoubleClickAsRightButton_Set(Arg_FlagAbove(argc, args, 0));
}

const FunctionEntry kInteractionInput[] = {
    {"keyboard_get_numlock", nullptr, 0},
    {"keyboard_set_numlock", nullptr, 1},
    {"keyboard_key_press", nullptr, 1},
    {"keyboard_key_release", nullptr, 1},
    {"keyboard_set_map", F_KeyboardSetMap, 2},
    {"keyboard_get_map", F_KeyboardGetMap, 1},
    {"keyboard_unset_map", F_KeyboardUnsetMap, 0},
    {"keyboard_check", F_CheckKeyState<IO_Key_Down>, 1},
    {"keyboard_check_pressed", F_CheckKeyState<IO_Key_Pressed>, 1},
    {"keyboard_check_released", F_CheckKeyState<IO_Key_Released>, 1},
    {"keyboard_check_direct", nullptr, 1},
    {"mouse_check_button", nullptr, 1},
    {"mouse_check_button_pressed", nullptr, 1},
    {"mouse_check_button_released", nullptr, 1},
    {"mouse_wheel_up", F_MouseWheelUp, 0},
    {"mouse_wheel_down", F_MouseWheelDown, 0},
    {"joystick_exists", nullptr, 1},
    {"joystick_direction", nullptr, 1},
    {"joystick_name", nullptr, 1},
    {"joystick_axes", nullptr, 1},
    {"joystick_buttons", nullptr, 1},
    {"joystick_has_pov", nullptr, 1},
    {"joystick_check_button", nullptr, 2},
    {"joystick_xpos", nullptr, 1},
    {"joystick_ypos", nullptr, 1},
    {"joystick_zpos", nullptr, 1},
    {"joystick_rpos", nullptr, 1},
    {"joystick_upos", nullptr, 1},
    {"joystick_vpos", nullptr, 1},
    {"joystick_pov", nullptr, 1},
    {"keyboard_clear", F_KeyboardClear, 1},
    {"mouse_clear", F_MouseClear, 1},
    {"io_clear", F_IoClear, 0},
    {"io_handle", F_IoHandle, 0},
    {"device_mouse_dbclick_enable", F_IoEnableDbClickAsMbRight, 0},
    {"keyboard_wait", nullptr, 0},
    {"mouse_wait", nullptr, 0},
};

}  // namespace

void InitInteractionInputFunctions() { Function_Add_Table(kInteractionInput); }
