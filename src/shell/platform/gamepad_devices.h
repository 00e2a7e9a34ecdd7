// The devices behind the pads: SDL joysticks and game controllers, each in a slot of the
// device table. A device that connects takes the first empty slot (the table starts with
// 4 and grows by one when all are taken); one that disconnects empties its slot, which
// the table keeps. The main thread's event pump passes the connect and disconnect events
// in; the input step reads the devices once per step on the same thread.
#pragma once

#include <string>
#include <vector>

union SDL_Event;
struct _SDL_GameController;
struct _SDL_Joystick;

// Pad button indexes of a game controller: the 16 the game's constants name, then the
// controller's guide, misc, paddle and touchpad buttons.
constexpr int kControllerButtons = 23;
// Axes: left stick x, y, right stick x, y (-1..1), left and right trigger (-1 at rest,
// 1 pulled fully).
constexpr int kControllerAxes = 6;

struct Gamepad_device {
    int slot = -1;
    std::string name;  // "[Unknown]" when the device gives none
    int vendorId = 0, productId = 0;
    int instanceId = -1;                        // SDL's id of the open joystick
    _SDL_GameController* controller = nullptr;  // null for a joystick without the controller layout
    _SDL_Joystick* joystick = nullptr;
    std::vector<float> buttons, axes;  // in pad order, read by ReadGamepadDevice

    Gamepad_device() = default;
    ~Gamepad_device();
    Gamepad_device(const Gamepad_device&) = delete;
    Gamepad_device& operator=(const Gamepad_device&) = delete;
};

// Starts SDL's game-controller subsystem; the devices already attached arrive as connect
// events through the pump.
void EnumerateGamepads();
// A connect or disconnect event fills or empties a slot; false for other events.
bool GamepadDeviceEvent(const SDL_Event& event);
// The number of slots (at least 4 once a device was seen).
int GetGamepadDeviceCount();
// The device in slot i; null for an empty slot or an index outside the table.
Gamepad_device* GetGamepadDevice(int i);
// Reads the device's buttons (0 or 1, the triggers' 0..1 as buttons 6 and 7) and axes;
// false for a joystick without the controller layout.
bool ReadGamepadDevice(Gamepad_device& device);
// Closes every device and empties the table.
void GamepadDevices_Reset();
