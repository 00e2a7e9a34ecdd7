// The pads and their table, and the per-step copy of the device table into them.
#include "shell/gamepad.h"

#include "runtime/input.h"
#include "shell/platform/gamepad_devices.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Holds the pad table and refreshes it from the platform's devices. The hooks installed at static
// initialization let the input step call GamepadUpdateM, which pairs device slot i with pad i,
// adds pads when there are more slots, and passes the values to Update. Update keeps the values of
// the step before, and the pressed and released queries compare the two sets against the
// threshold. The translate functions turn game constants into the indexes those queries take.
GamepadState g_Gamepads;

namespace {

// Past this the dead zone's scaling would divide by zero: a dead zone of 1 still lets a
// full deflection through.
constexpr float kMaxDeadZone = 0.999f;

// The game's first button and axis constants.
constexpr int kFirstButtonConstant = 0x8001, kLastButtonConstant = 0x8010;
constexpr int kFirstAxisConstant = 0x8011, kLastAxisConstant = 0x8014;

std::vector<std::unique_ptr<TSGamePad>>& Pads() { return g_Gamepads.ms_ppGamePads; }

// The argument order also settles NaN: std::max returns its first argument when the comparison
// fails, so NaN becomes 0.
float Clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

}  // namespace

TSGamePad::TSGamePad(int buttons, int axes)
    : m_PreviousButtons(size_t(std::max(buttons, 0))), m_Buttons(size_t(std::max(buttons, 0))),
      m_Axes(size_t(std::max(axes, 0)))
{}

int TSGamePad::GamePadCount() { return int(Pads().size()); }

TSGamePad* TSGamePad::GamePad(int i) { return i >= 0 && i < GamePadCount() ? Pads()[size_t(i)].get() : nullptr; }

void TSGamePad::SetDeviceId(const char* text)
{
    // Only the first 511 bytes are compared, as many as are stored, so a longer name with the same
    // start counts as unchanged.
    if (text == nullptr || std::strncmp(m_Description, text, sizeof m_Description - 1) == 0) return;
    std::strncpy(m_Description, text, sizeof m_Description - 1);
    m_Description[sizeof m_Description - 1] = '\0';
}

void TSGamePad::Clear()
{
    std::fill(m_PreviousButtons.begin(), m_PreviousButtons.end(), 0.0f);
    std::fill(m_Buttons.begin(), m_Buttons.end(), 0.0f);
    std::fill(m_Axes.begin(), m_Axes.end(), 0.0f);
}

void TSGamePad::SetConnected(bool connected)
{
    m_Connected = connected;
    // The previous values are wiped too, so a button held at disconnection gives no released edge
    // afterwards.
    if (!connected) Clear();
}

void TSGamePad::UpdateCounts(int buttons, int axes)
{
    if (buttons != int(m_Buttons.size())) {
        m_Buttons.resize(size_t(std::max(buttons, 0)));
        // Both button arrays must stay the same length: InRange checks m_Buttons alone, yet the
        // edge queries index both.
        m_PreviousButtons.resize(m_Buttons.size());
    }
    if (axes != int(m_Axes.size())) m_Axes.resize(size_t(std::max(axes, 0)));
}

void TSGamePad::Update(const float* buttons, const float* axes)
{
    // This has to come before the new values are copied in, and once per step: a second Update
    // with the same values would erase the edge.
    m_PreviousButtons = m_Buttons;
    std::copy(buttons, buttons + m_Buttons.size(), m_Buttons.begin());
    std::copy(axes, axes + m_Axes.size(), m_Axes.begin());
}

bool TSGamePad::ButtonDown(int i) const { return InRange(i) && m_Buttons[size_t(i)] >= m_Threshold; }

bool TSGamePad::ButtonPressed(int i) const
{
    // With the threshold at 0.5, 0.2 followed by 0.7 is a press, while 0.7 followed by 0.9 is only
    // held. A value equal to the threshold counts as down.
    return InRange(i) && m_Buttons[size_t(i)] >= m_Threshold && m_PreviousButtons[size_t(i)] < m_Threshold;
}

bool TSGamePad::ButtonReleased(int i) const
{
    return InRange(i) && m_Buttons[size_t(i)] < m_Threshold && m_PreviousButtons[size_t(i)] >= m_Threshold;
}

float TSGamePad::ButtonValue(int i) const { return InRange(i) ? m_Buttons[size_t(i)] : 0.0f; }

float TSGamePad::AxisValue(int i) const
{
    if (i < 0 || i >= int(m_Axes.size())) return 0.0f;
    const float v = m_Axes[size_t(i)];
    if (m_DeadZone <= 0.0f) return v;
    const float d = std::min(m_DeadZone, kMaxDeadZone);
    const float magnitude = std::fabs(v);
    if (magnitude < d) return 0.0f;
    // With a dead zone of 0.2, -0.6 gives (0.6 - 0.2) / 0.8 = 0.5, returned as -0.5 once the sign
    // is put back.
    const float scaled = std::min(1.0f, (magnitude - d) / (1.0f - d));
    return v >= 0.0f ? scaled : -scaled;
}

void TSGamePad::SetDeadZone(float deadZone) { m_DeadZone = deadZone; }

void TSGamePad::SetMotorSpeeds(float left, float right)
{
    m_MotorLeft = Clamp01(left);
    m_MotorRight = Clamp01(right);
}

void GamepadInitM()
{
    // Emptying first means a repeated call ends with four fresh pads, not eight; pointers to the
    // old pads become invalid.
    Pads().clear();
    for (int i = 0; i < 4; ++i) Pads().push_back(std::make_unique<TSGamePad>(kPadButtons, kPadAxes));
}

void GamepadUpdateM()
{
    const int n = GetGamepadDeviceCount();
    while (TSGamePad::GamePadCount() < n) Pads().push_back(std::make_unique<TSGamePad>(kPadButtons, kPadAxes));
    for (int i = 0; i < n; ++i) {
        TSGamePad* pad = TSGamePad::GamePad(i);
        Gamepad_device* device = GetGamepadDevice(i);
        if (device == nullptr) {
            if (pad) pad->SetConnected(false);
            continue;
        }
        pad->SetConnected(true);
        pad->SetDeviceId(device->name.c_str());
        // A joystick without the controller layout is reported, but its values stay 0.
        if (!ReadGamepadDevice(*device)) continue;
        // The counts must be set before Update, which reads as many floats from each array as the
        // pad has entries.
        pad->UpdateCounts(int(device->buttons.size()), int(device->axes.size()));
        pad->Update(device->buttons.data(), device->axes.data());
    }
}

void GamepadQuitM() { Pads().clear(); }

bool GamepadSupportedM() { return true; }

void GamepadReportFailureM() {}

int TranslateGamepadButtonM(int, int button)
{
    // For example 0x8003 becomes 2, while a raw index such as 2 passes through unchanged.
    if (button >= kFirstButtonConstant && button <= kLastButtonConstant) return button - kFirstButtonConstant;
    return button;
}

int TranslateGamepadAxisM(int, int axis)
{
    if (axis >= kFirstAxisConstant && axis <= kLastAxisConstant) return axis - kFirstAxisConstant;
    return axis;
}

namespace {
// The input reads the pads every step and releases them at teardown through its hooks;
// every program with gamepads links this file, so they are set before the first step.
struct GamepadHooksInstaller {
    GamepadHooksInstaller() { IO_SetGamepadHooks({GamepadUpdateM, GamepadQuitM}); }
} g_installGamepadHooks;
}  // namespace
