// The input rows of the interaction family, registered empty until the input unit's
// key and mouse checks exist: their indexes stand, and a call reports a missing function.
#include "runtime/interaction_builtins.h"

#include "script/function_registry.h"

namespace {

// Each row pairs a script name with its handler and its argument count, as in keyboard_set_map
// with 2 and mouse_wheel_up with 0. A row's place counts as much as its name: keyboard_check
// stands seven rows after the first, and a row inserted or dropped above it would shift it and all
// that follow. To bring a function to life, replace its nullptr in place and keep the row where it
// is.
const FunctionEntry kInteractionInput[] = {
    {"keyboard_get_numlock", nullptr, 0},
    {"keyboard_set_numlock", nullptr, 1},
    {"keyboard_key_press", nullptr, 1},
    {"keyboard_key_release", nullptr, 1},
    {"keyboard_set_map", nullptr, 2},
    {"keyboard_get_map", nullptr, 1},
    {"keyboard_unset_map", nullptr, 0},
    {"keyboard_check", nullptr, 1},
    {"keyboard_check_pressed", nullptr, 1},
    {"keyboard_check_released", nullptr, 1},
    {"keyboard_check_direct", nullptr, 1},
    {"mouse_check_button", nullptr, 1},
    {"mouse_check_button_pressed", nullptr, 1},
    {"mouse_check_button_released", nullptr, 1},
    {"mouse_wheel_up", nullptr, 0},
    {"mouse_wheel_down", nullptr, 0},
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
    {"keyboard_clear", nullptr, 1},
    {"mouse_clear", nullptr, 1},
    {"io_clear", nullptr, 0},
    {"io_handle", nullptr, 0},
    {"device_mouse_dbclick_enable", nullptr, 0},
    {"keyboard_wait", nullptr, 0},
    {"mouse_wait", nullptr, 0},
};

}  // namespace

// Adds the rows in table order, apart from the high-score rows that InitInteractionFunctions adds,
// so moving this call among the other registrations moves the whole block's indexes.
void InitInteractionInputFunctions() { Function_Add_Table(kInteractionInput); }
