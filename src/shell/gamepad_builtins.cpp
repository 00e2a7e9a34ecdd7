// Bindings of the gamepad_* built-ins. A pad is addressed by its index in the pad table;
// an index outside it leaves the result at 0 without an error. Buttons and axes take the
// game's constants (gp_face1 ..., gp_axislh ...) or raw indexes.
#include "shell/gamepad_builtins.h"

#include "script/builtin_args.h"
#include "script/error.h"
#include "script/function_registry.h"
#include "shell/gamepad.h"

namespace {

const char kArgumentCount[] = "Wrong number of arguments to function or script.";

// The pad of the first argument; null for a pad outside the table, and after reporting it
// when fewer than `needed` arguments were given.
TSGamePad* PadArg(int argc, RValue* args, int needed)
{
    if (argc < needed) {
        Error_Show_Action(kArgumentCount, false);
        return nullptr;
    }
    return TSGamePad::GamePad(Arg_Round(argc, args, 0));
}

// The same for the built-ins that read buttons, axes or vibration, which first ask
// whether the platform has gamepads.
TSGamePad* DevicePadArg(int argc, RValue* args, int needed)
{
    if (argc < needed) return PadArg(argc, args, needed);
    if (!GamepadSupportedM()) {
        GamepadReportFailureM();
        return nullptr;
    }
    return PadArg(argc, args, needed);
}

int ButtonArg(int argc, RValue* args)
{
    return TranslateGamepadButtonM(Arg_Round(argc, args, 0), Arg_Round(argc, args, 1));
}

// A pad's setting (threshold or dead zone): its value, or a new value of 0..1 taken as a
// float; outside that range the message is reported and nothing set.
template <float (TSGamePad::*Get)() const>
void GetSetting(RValue& result, int argc, RValue* args)
{
    if (TSGamePad* pad = PadArg(argc, args, 1)) Result_Real(result, (pad->*Get)());
}

template <void (TSGamePad::*Set)(float)>
void SetSetting(int argc, RValue* args, const char* message)
{
    TSGamePad* pad = PadArg(argc, args, 2);
    if (pad == nullptr) return;
    const float value = Arg_Float(argc, args, 1);
    if (value >= 0.0f && value <= 1.0f)
        (pad->*Set)(value);
    else
        Error_Show_Action(message, false);
}

}  // namespace

BUILTIN(F_GamepadIsSupported) { Result_Bool(result, GamepadSupportedM()); }

BUILTIN(F_GamepadGetDeviceCount) { Result_Real(result, TSGamePad::GamePadCount()); }

BUILTIN(F_GamepadIsConnected)
{
    if (TSGamePad* pad = PadArg(argc, args, 1)) Result_Bool(result, pad->Connected());
}

BUILTIN(F_GamepadGetDescription)
{
    TSGamePad* pad = PadArg(argc, args, 1);
    // A pad outside the table gives a string without text.
    if (argc >= 1) Result_Text(result, pad ? pad->Description() : nullptr);
}

BUILTIN(F_GamepadGetButtonThreshold) { GetSetting<&TSGamePad::Threshold>(result, argc, args); }

BUILTIN(F_GamepadSetButtonThreshold)
{
    SetSetting<&TSGamePad::SetThreshold>(argc, args, "Button threshold is outside the accepted range");
}

BUILTIN(F_GamepadGetAxisDeadzone) { GetSetting<&TSGamePad::DeadZone>(result, argc, args); }

BUILTIN(F_GamepadSetAxisDeadzone)
{
    SetSetting<&TSGamePad::SetDeadZone>(argc, args, "Axis dead zone is outside the accepted range");
}

BUILTIN(F_GamepadButtonCount)
{
    if (TSGamePad* pad = DevicePadArg(argc, args, 1)) Result_Real(result, pad->ButtonCount());
}

BUILTIN(F_GamepadButtonCheck)
{
    if (TSGamePad* pad = DevicePadArg(argc, args, 2)) Result_Bool(result, pad->ButtonDown(ButtonArg(argc, args)));
}

BUILTIN(F_GamepadButtonCheckPressed)
{
    if (TSGamePad* pad = DevicePadArg(argc, args, 2)) Result_Bool(result, pad->ButtonPressed(ButtonArg(argc, args)));
}

BUILTIN(F_GamepadButtonCheckReleased)
{
    if (TSGamePad* pad = DevicePadArg(argc, args, 2)) Result_Bool(result, pad->ButtonReleased(ButtonArg(argc, args)));
}

BUILTIN(F_GamepadButtonValue)
{
    if (TSGamePad* pad = DevicePadArg(argc, args, 2)) Result_Real(result, pad->ButtonValue(ButtonArg(argc, args)));
}

BUILTIN(F_GamepadAxisCount)
{
    if (TSGamePad* pad = DevicePadArg(argc, args, 1)) Result_Real(result, pad->AxisCount());
}

BUILTIN(F_GamepadAxisValue)
{
    if (TSGamePad* pad = DevicePadArg(argc, args, 2))
        Result_Real(result, pad->AxisValue(TranslateGamepadAxisM(Arg_Round(argc, args, 0), Arg_Round(argc, args, 1))));
}

BUILTIN(F_GamepadSetVibration)
{
    if (TSGamePad* pad = DevicePadArg(argc, args, 3))
        pad->SetMotorSpeeds(Arg_Float(argc, args, 1), Arg_Float(argc, args, 2));
}

namespace {

const FunctionEntry kGamepadFunctions[] = {
    {"gamepad_is_supported", F_GamepadIsSupported, 0},
    {"gamepad_get_device_count", F_GamepadGetDeviceCount, 0},
    {"gamepad_is_connected", F_GamepadIsConnected, 1},
    {"gamepad_get_description", F_GamepadGetDescription, 1},
    {"gamepad_get_button_threshold", F_GamepadGetButtonThreshold, 1},
    {"gamepad_set_button_threshold", F_GamepadSetButtonThreshold, 2},
    {"gamepad_get_axis_deadzone", F_GamepadGetAxisDeadzone, 1},
    {"gamepad_set_axis_deadzone", F_GamepadSetAxisDeadzone, 2},
    {"gamepad_button_count", F_GamepadButtonCount, 1},
    {"gamepad_button_check", F_GamepadButtonCheck, 2},
    {"gamepad_button_check_pressed", F_GamepadButtonCheckPressed, 2},
    {"gamepad_button_check_released", F_GamepadButtonCheckReleased, 2},
    {"gamepad_button_value", F_GamepadButtonValue, 2},
    {"gamepad_axis_count", F_GamepadAxisCount, 1},
    {"gamepad_axis_value", F_GamepadAxisValue, 2},
    {"gamepad_set_vibration", F_GamepadSetVibration, 3},
};

}  // namespace

void InitGamepadFunctions()
{
    Function_Add_Table(kGamepadFunctions);
    GamepadInitM();
}
