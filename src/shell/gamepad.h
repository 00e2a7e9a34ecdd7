// Game controllers as the game sees them: a table of pads, each with button values and
// the values of the step before (for pressed and released edges), axis values, a button
// threshold, an axis dead zone, motor speeds and a description. Once per step the input
// step copies each connected device into its pad (GamepadUpdateM).
#pragma once

#include <memory>
#include <vector>

class TSGamePad {
public:
    TSGamePad() = default;
    TSGamePad(int buttons, int axes);

    // The entries of the pad table.
    static int GamePadCount();
    // The pad at index i; null for an empty entry or an index outside the table.
    static TSGamePad* GamePad(int i);

    // Copies the text into the description when it differs (at most 511 bytes).
    void SetDeviceId(const char* text);
    const char* Description() const { return m_Description; }
    void Clear();
    // Clearing it also clears the values.
    void SetConnected(bool connected);
    bool Connected() const { return m_Connected; }
    // Resizes the arrays when a count changes (the new entries are 0).
    void UpdateCounts(int buttons, int axes);
    // The current button values become the previous ones, then the given values are copied
    // in (as many as the pad has).
    void Update(const float* buttons, const float* axes);

    int ButtonCount() const { return m_Connected ? int(m_Buttons.size()) : 0; }
    int AxisCount() const { return m_Connected ? int(m_Axes.size()) : 0; }
    bool ButtonDown(int i) const;
    bool ButtonPressed(int i) const;
    bool ButtonReleased(int i) const;
    float ButtonValue(int i) const;
    // The value with the dead zone applied: 0 inside it, the rest scaled back to 0..1.
    float AxisValue(int i) const;

    float Threshold() const { return m_Threshold; }
    void SetThreshold(float threshold) { m_Threshold = threshold; }
    float DeadZone() const { return m_DeadZone; }
    void SetDeadZone(float deadZone);
    // Each clamped to 0..1; nothing on this platform drives the motors.
    void SetMotorSpeeds(float left, float right);
    float MotorLeft() const { return m_MotorLeft; }
    float MotorRight() const { return m_MotorRight; }

private:
    bool InRange(int i) const { return i >= 0 && i < int(m_Buttons.size()); }

    bool m_Connected = false;
    std::vector<float> m_PreviousButtons, m_Buttons, m_Axes;
    float m_Threshold = 0.5f;
    float m_DeadZone = 0.0f;
    float m_MotorLeft = 0.0f, m_MotorRight = 0.0f;
    char m_Description[512] = {};
};

// The pad table (the class's table of pads).
struct GamepadState {
    std::vector<std::unique_ptr<TSGamePad>> ms_ppGamePads;
};
extern GamepadState g_Gamepads;

// The buttons and axes every pad starts with.
constexpr int kPadButtons = 17;
constexpr int kPadAxes = 4;

// The pad table gets 4 pads of 17 buttons and 4 axes.
void GamepadInitM();
// Per step: each slot of the device table feeds its pad (connected, described and, for a
// game controller, its buttons and axes); an empty slot disconnects its pad.
void GamepadUpdateM();
// Deletes every pad.
void GamepadQuitM();
bool GamepadSupportedM();
void GamepadReportFailureM();
// The game's constants gp_face1 .. gp_padr (0x8001-0x8010) become button indexes 0-15,
// gp_axislh .. gp_axisrv (0x8011-0x8014) axis indexes 0-3; other numbers are indexes.
int TranslateGamepadButtonM(int pad, int button);
int TranslateGamepadAxisM(int pad, int axis);
