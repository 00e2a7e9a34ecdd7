// Game controllers: the pad's dead zone, threshold and edges, the gamepad built-ins
// without a controller, and an SDL virtual controller reaching the built-ins through the
// runner's event pump and input step.
#include "shell/gamepad.h"
#include "shell/platform/gamepad_devices.h"
#include "shell/platform/window_fit.h"

#include "runtime/input.h"
#include "support/graphics_device.h"
#include "support/script_harness.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace {

TEST(GamePad, DeadZoneScalesWhatLiesOutsideIt)
{
    struct Case {
        float deadZone, raw, expected;
    };
    const Case cases[] = {
        {0.0f, -0.1f, -0.1f}, {0.2f, 0.6f, 0.5f},   {0.2f, -0.6f, -0.5f}, {0.2f, -0.1f, 0.0f},
        {0.2f, 0.2f, 0.0f},   {0.2f, 1.0f, 1.0f},  // a dead zone of 1 divides by nothing: full deflection still reads 1
        {1.0f, 1.0f, 1.0f},   {1.0f, -1.0f, -1.0f}, {1.0f, 0.99f, 0.0f},
    };
    for (const Case& c : cases) {
        TSGamePad pad(kPadButtons, kPadAxes);
        pad.SetConnected(true);
        pad.SetDeadZone(c.deadZone);
        const float buttons[kPadButtons] = {};
        const float axes[kPadAxes] = {c.raw, 0, 0, 0};
        pad.Update(buttons, axes);
        EXPECT_NEAR(pad.AxisValue(0), c.expected, 1e-5) << "dead zone " << c.deadZone << " value " << c.raw;
    }
}

TEST(GamePad, ButtonsAreDownFromTheThresholdWithEdgesAgainstTheStepBefore)
{
    TSGamePad pad(kPadButtons, kPadAxes);
    pad.SetConnected(true);
    float buttons[kPadButtons] = {}, axes[kPadAxes] = {};
    buttons[3] = 0.5f;  // exactly the threshold
    pad.Update(buttons, axes);
    EXPECT_TRUE(pad.ButtonDown(3));
    EXPECT_TRUE(pad.ButtonPressed(3));
    pad.Update(buttons, axes);
    EXPECT_TRUE(pad.ButtonDown(3));
    EXPECT_FALSE(pad.ButtonPressed(3));
    buttons[3] = 0.4f;
    pad.Update(buttons, axes);
    EXPECT_FALSE(pad.ButtonDown(3));
    EXPECT_TRUE(pad.ButtonReleased(3));
    EXPECT_FLOAT_EQ(pad.ButtonValue(3), 0.4f);
    EXPECT_FALSE(pad.ButtonDown(-1));
    EXPECT_FALSE(pad.ButtonDown(kPadButtons));
    EXPECT_EQ(pad.AxisValue(kPadAxes), 0.0f);
    pad.SetMotorSpeeds(3, -2);
    EXPECT_EQ(pad.MotorLeft(), 1.0f);
    EXPECT_EQ(pad.MotorRight(), 0.0f);
    // A pad that loses its device reads 0 everywhere but keeps its name.
    pad.SetDeviceId("Pad");
    pad.SetConnected(false);
    EXPECT_EQ(pad.ButtonCount(), 0);
    EXPECT_EQ(pad.ButtonValue(3), 0.0f);
    EXPECT_STREQ(pad.Description(), "Pad");
}

// What a script sees, as text: a real as its number, a string in brackets.
std::string Seen(const std::string& expression)
{
    const ScriptRun run = RunExpression(expression);
    if (!run.compiled) return "compile error: " + run.error;
    return run.isString ? "[" + run.text + "]" : std::to_string(run.real);
}

class GamepadBuiltins : public testing::Test {
protected:
    void SetUp() override
    {
        ScriptHarness_Init();
        ResetScriptState();
        GamepadInitM();
        GamepadDevices_Reset();
    }
};

TEST_F(GamepadBuiltins, WithoutAControllerFourPadsAnswerNothing)
{
    const std::pair<const char*, double> cases[] = {
        {"gamepad_is_supported()", 1},
        {"gamepad_get_device_count()", 4},
        {"gamepad_is_connected(0)", 0},
        {"gamepad_is_connected(3)", 0},
        {"gamepad_button_count(0)", 0},
        {"gamepad_axis_count(1)", 0},
        {"gamepad_button_check(0, gp_face1)", 0},
        {"gamepad_button_check(7, gp_face1)", 0},  // outside the table: no error either
        {"gamepad_button_value(2, gp_padr)", 0},
        {"gamepad_axis_value(0, gp_axislh)", 0},
        {"gamepad_get_button_threshold(0)", 0.5},
        {"gamepad_get_axis_deadzone(0)", 0},
        {"gamepad_get_button_threshold(9)", 0},
    };
    for (const auto& [expression, expected] : cases) {
        const ScriptRun run = RunExpression(expression);
        ASSERT_TRUE(run.compiled) << expression << ": " << run.error;
        EXPECT_EQ(run.real, expected) << expression;
        EXPECT_EQ(run.output.find("ERROR"), std::string::npos) << expression << ": " << run.output;
    }
    EXPECT_EQ(Seen("gamepad_get_description(0)"), "[]");
    EXPECT_EQ(Seen("gamepad_get_description(-1)"), "[]");
}

TEST_F(GamepadBuiltins, SettersRefuseValuesOutsideZeroToOne)
{
    ScriptRun run = RunProgram("gamepad_set_button_threshold(1, 1.5); a = gamepad_get_button_threshold(1);"
                               "gamepad_set_button_threshold(1, 1); b = gamepad_get_button_threshold(1);"
                               "gamepad_set_axis_deadzone(1, -0.1); c = gamepad_get_axis_deadzone(1);"
                               "gamepad_set_axis_deadzone(1, 0.25); d = gamepad_get_axis_deadzone(1);"
                               "gamepad_set_axis_deadzone(8, 2);"  // a bad pad comes before the range: no error
                               "return string(a) + ' ' + string(b) + ' ' + string(c) + ' ' + string(d);");
    ASSERT_TRUE(run.compiled) << run.error;
    EXPECT_EQ(run.text, "0.50 1 0 0.25");
    // One report each: the bad pad of the last call reports nothing.
    const auto count = [&](const std::string& what) {
        size_t n = 0;
        for (size_t at = run.output.find(what); at != std::string::npos; at = run.output.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("Button threshold is outside the accepted range"), 1u) << run.output;
    EXPECT_EQ(count("Axis dead zone is outside the accepted range"), 1u) << run.output;
    EXPECT_EQ(count("ERROR!!!"), 2u) << run.output;
}

// A virtual controller of SDL's, attached and detached while the runner's event pump runs;
// each step of the game is the pump followed by the input step.
class VirtualController : public GamepadBuiltins {
protected:
    void SetUp() override
    {
        GamepadBuiltins::SetUp();
        // The controllers are read whichever window has the keyboard: the tests share a display.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        ASSERT_TRUE(testgfx::OpenDevice()) << testgfx::Failure();
        EnumerateGamepads();
        ASSERT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
    }
    void TearDown() override
    {
        while (!m_Attached.empty()) Detach(m_Attached.back());
        GamepadDevices_Reset();
    }
    // Attaches one more controller; its joystick, opened by the device table.
    SDL_Joystick* Attach()
    {
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                    SDL_CONTROLLER_BUTTON_MAX, 0);
        EXPECT_GE(index, 0) << SDL_GetError();
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
        m_Attached.push_back(id);
        Step();
        SDL_Joystick* joystick = SDL_JoystickFromInstanceID(id);
        EXPECT_NE(joystick, nullptr) << "the pump did not open the controller";
        return joystick;
    }
    // Device indexes move up as devices go: a controller is found by its instance id.
    void Detach(SDL_JoystickID id)
    {
        for (int index = 0; index < SDL_NumJoysticks(); ++index)
            if (SDL_JoystickGetDeviceInstanceID(index) == id) SDL_JoystickDetachVirtual(index);
        std::erase(m_Attached, id);
        Step();
    }
    static void Step()
    {
        PumpDesktopEvents();
        IO_Start_Step();
    }
    std::vector<SDL_JoystickID> m_Attached;
};

TEST_F(VirtualController, ButtonsAndAxesReachTheBuiltIns)
{
    SDL_Joystick* pad = Attach();
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(Seen("gamepad_is_connected(0)"), "1.000000");
    EXPECT_EQ(Seen("gamepad_is_connected(1)"), "0.000000");
    EXPECT_EQ(Seen("gamepad_get_description(0)"), "[Virtual Controller]");
    EXPECT_EQ(Seen("gamepad_button_count(0)"), std::to_string(double(kControllerButtons)));
    EXPECT_EQ(Seen("gamepad_axis_count(0)"), std::to_string(double(kControllerAxes)));

    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_X, 1);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 19660);   // 0.6
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY, -3277);  // -0.1
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    Step();
    const std::pair<const char*, double> held[] = {
        {"gamepad_button_check(0, gp_face3)", 1},
        {"gamepad_button_check(0, 2)", 1},  // the raw index of gp_face3
        {"gamepad_button_check_pressed(0, gp_face3)", 1},
        {"gamepad_button_check(0, gp_face1)", 0},
        {"gamepad_button_check(0, gp_padl)", 1},
        {"gamepad_button_value(0, gp_shoulderrb)", 1},  // the right trigger pulled fully
        {"gamepad_button_value(0, gp_shoulderlb)", 0},
        {"gamepad_axis_value(0, 5)", 1},
        {"gamepad_axis_value(0, 4)", -1},  // a trigger at rest
    };
    for (const auto& [expression, expected] : held) {
        const ScriptRun run = RunExpression(expression);
        EXPECT_NEAR(run.real, expected, 1e-6) << expression;
    }
    EXPECT_NEAR(RunExpression("gamepad_axis_value(0, gp_axislh)").real, 0.6, 1e-4);
    RunProgram("gamepad_set_axis_deadzone(0, 0.2);");
    EXPECT_NEAR(RunExpression("gamepad_axis_value(0, gp_axislh)").real, 0.5, 1e-4);
    EXPECT_EQ(RunExpression("gamepad_axis_value(0, gp_axisrv)").real, 0.0);

    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_X, 0);
    Step();
    EXPECT_EQ(RunExpression("gamepad_button_check(0, gp_face3)").real, 0.0);
    EXPECT_EQ(RunExpression("gamepad_button_check_released(0, gp_face3)").real, 1.0);
    Step();
    EXPECT_EQ(RunExpression("gamepad_button_check_released(0, gp_face3)").real, 0.0);
}

TEST_F(VirtualController, ConnectAndDisconnectFillAndEmptyTheSlots)
{
    ASSERT_NE(Attach(), nullptr);
    SDL_Joystick* second = Attach();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Seen("gamepad_is_connected(0) + gamepad_is_connected(1) * 10"), "11.000000");
    SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_A, 1);
    Step();
    EXPECT_EQ(RunExpression("gamepad_button_check(1, gp_face1)").real, 1.0);

    // The first goes: its pad is disconnected, keeps its name and reads 0; the second keeps its slot.
    Detach(m_Attached.front());
    EXPECT_EQ(Seen("gamepad_is_connected(0)"), "0.000000");
    EXPECT_EQ(Seen("gamepad_get_description(0)"), "[Virtual Controller]");
    EXPECT_EQ(Seen("gamepad_button_count(0)"), "0.000000");
    EXPECT_EQ(RunExpression("gamepad_button_check(1, gp_face1)").real, 1.0);

    // A new one takes the freed slot; four pads remain however many come and go.
    SDL_Joystick* third = Attach();
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(Seen("gamepad_is_connected(0)"), "1.000000");
    EXPECT_EQ(Seen("gamepad_get_device_count()"), "4.000000");
    SDL_JoystickSetVirtualButton(third, SDL_CONTROLLER_BUTTON_B, 1);
    Step();
    EXPECT_EQ(RunExpression("gamepad_button_check(0, gp_face2)").real, 1.0);
    EXPECT_EQ(RunExpression("gamepad_button_check(1, gp_face2)").real, 0.0);
}

}  // namespace
