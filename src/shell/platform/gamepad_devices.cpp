// The device table over SDL's joystick and game-controller interfaces.
#include "shell/platform/gamepad_devices.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Keeps SDL joysticks and game controllers in a table of owned slots and turns a controller's
// state into pad buttons and axes. A connect event goes through GamepadDeviceEvent to Open, which
// fills a slot; a disconnect event goes to Close, which empties it. Callers fetch a device by slot
// index and hand it to ReadGamepadDevice, which overwrites its vectors in place. The table is
// shared by these functions without a lock, so they belong on one thread.
struct GamepadDeviceState {
    std::vector<std::unique_ptr<Gamepad_device>> devices;  // the slots; null for an empty one
};
GamepadDeviceState g_GamepadDevices;

constexpr int kInitialSlots = 4;

// No trigger is held (a released button of 0): the pad's buttons 6 and 7.
constexpr int kNoButton = -1;

// The controller's source of each pad button: an SDL button, or for 6 and 7 a trigger.
constexpr int kPadButtonSources[kControllerButtons] = {
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    kNoButton,  // the left trigger
    kNoButton,  // the right trigger
    SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_DPAD_UP,
    SDL_CONTROLLER_BUTTON_DPAD_DOWN,
    SDL_CONTROLLER_BUTTON_DPAD_LEFT,
    SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
    SDL_CONTROLLER_BUTTON_GUIDE,
    SDL_CONTROLLER_BUTTON_MISC1,
    SDL_CONTROLLER_BUTTON_PADDLE1,
    SDL_CONTROLLER_BUTTON_PADDLE2,
    SDL_CONTROLLER_BUTTON_PADDLE3,
    SDL_CONTROLLER_BUTTON_PADDLE4,
    SDL_CONTROLLER_BUTTON_TOUCHPAD,
};
// Pad button indexes; they must match the two kNoButton places in kPadButtonSources.
constexpr int kLeftTriggerButton = 6, kRightTriggerButton = 7;

constexpr SDL_GameControllerAxis kPadAxisSources[kControllerAxes] = {
    SDL_CONTROLLER_AXIS_LEFTX,  SDL_CONTROLLER_AXIS_LEFTY,       SDL_CONTROLLER_AXIS_RIGHTX,
    SDL_CONTROLLER_AXIS_RIGHTY, SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT,
};
constexpr int kLeftTriggerAxis = 4, kRightTriggerAxis = 5;

// A stick's -32768..32767 as -1..1 (0 at rest).
float StickValue(Sint16 raw) { return std::max(-1.0f, static_cast<float>(raw) / 32767.0f); }
// A trigger's 0..32767 as 0..1.
float TriggerValue(Sint16 raw) { return std::max(0.0f, static_cast<float>(raw) / 32767.0f); }

// deviceIndex is SDL's position in its current device list, good for opening only. Every early
// return destroys the local device, whose destructor closes whatever was opened.
void Open(int deviceIndex)
{
    auto device = std::make_unique<Gamepad_device>();
    if (SDL_IsGameController(deviceIndex)) {
        device->controller = SDL_GameControllerOpen(deviceIndex);
        // This joystick belongs to the controller and is not closed separately.
        if (device->controller) device->joystick = SDL_GameControllerGetJoystick(device->controller);
    } else {
        device->joystick = SDL_JoystickOpen(deviceIndex);
    }
    // A controller that failed to open also ends here, since its joystick stayed null.
    if (device->joystick == nullptr) {
        std::fprintf(stderr, "Cannot open the game controller: %s\n", SDL_GetError());
        return;
    }
    // The instance id stays fixed while the device is connected, so it can reveal a duplicate.
    // Dropping a duplicate only gives back one of SDL's counted opens; the handle in the slot
    // stays open.
    device->instanceId = SDL_JoystickInstanceID(device->joystick);
    // SDL reports a connected device once at start-up and again if asked: one slot each.
    for (const auto& taken : g_GamepadDevices.devices)
        if (taken && taken->instanceId == device->instanceId) return;
    device->vendorId = SDL_JoystickGetVendor(device->joystick);
    device->productId = SDL_JoystickGetProduct(device->joystick);
    const char* name = SDL_JoystickName(device->joystick);
    if (name != nullptr) {
        device->name = name;
        std::fprintf(stderr, "Found Gamepad device: \"%s\"\n", name);
    } else {
        device->name = "[Unknown]";
    }
    // A plain joystick keeps both vectors empty, which is why ReadGamepadDevice must refuse it
    // before indexing.
    if (device->controller) {
        device->buttons.assign(kControllerButtons, 0.0f);
        device->axes.assign(kControllerAxes, 0.0f);
        // Triggers rest at -1; a 0 here would look like a half-pulled trigger until the first
        // read.
        device->axes[kLeftTriggerAxis] = device->axes[kRightTriggerAxis] = -1.0f;
    }
    auto& slots = g_GamepadDevices.devices;
    if (slots.size() < size_t(kInitialSlots)) slots.resize(kInitialSlots);
    // The lowest empty slot wins: with 0 and 2 taken, the device gets 1.
    auto empty = std::find(slots.begin(), slots.end(), nullptr);
    // Growing may move the vector's storage, so the iterator is taken anew from insert. The
    // devices themselves do not move.
    if (empty == slots.end()) empty = slots.insert(slots.end(), nullptr);
    // The index is stored before the move below, which leaves device null.
    device->slot = int(empty - slots.begin());
    *empty = std::move(device);
}

// Resetting the slot without erasing it keeps the other devices' indexes unchanged. Pointers got
// earlier from GetGamepadDevice for this slot dangle afterwards.
void Close(SDL_JoystickID instanceId)
{
    for (auto& slot : g_GamepadDevices.devices)
        if (slot && slot->instanceId == instanceId) slot.reset();
}

}  // namespace

Gamepad_device::~Gamepad_device()
{
    // Closing the controller also releases its joystick, so exactly one of the two handles is
    // closed.
    if (controller)
        SDL_GameControllerClose(controller);
    else if (joystick)
        SDL_JoystickClose(joystick);
}

void EnumerateGamepads()
{
    // SDL counts subsystem starts; the check keeps repeated calls from raising that count.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0 && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        std::fprintf(stderr, "Game controllers are not available: %s\n", SDL_GetError());
}

bool GamepadDeviceEvent(const SDL_Event& event)
{
    // The field which is a device index on connect but an instance id on disconnect, so the two
    // must not be swapped. Controllers raise these joystick events too.
    if (event.type == SDL_JOYDEVICEADDED) {
        Open(event.jdevice.which);
        return true;
    }
    if (event.type == SDL_JOYDEVICEREMOVED) {
        Close(event.jdevice.which);
        return true;
    }
    return false;
}

int GetGamepadDeviceCount() { return int(g_GamepadDevices.devices.size()); }

Gamepad_device* GetGamepadDevice(int i)
{
    if (i < 0 || i >= GetGamepadDeviceCount()) return nullptr;
    return g_GamepadDevices.devices[size_t(i)].get();
}

bool ReadGamepadDevice(Gamepad_device& device)
{
    SDL_GameController* controller = device.controller;
    if (controller == nullptr) return false;
    for (int i = 0; i < kControllerAxes; ++i) {
        const Sint16 raw = SDL_GameControllerGetAxis(controller, kPadAxisSources[i]);
        const bool trigger = i == kLeftTriggerAxis || i == kRightTriggerAxis;
        // A trigger's 0..1 is stretched to -1..1: raw 0 gives -1 and raw 32767 gives 1. A stick's
        // raw -32768 would fall just below -1 and is clamped.
        device.axes[size_t(i)] = trigger ? TriggerValue(raw) * 2.0f - 1.0f : StickValue(raw);
    }
    for (int i = 0; i < kControllerButtons; ++i) {
        const int source = kPadButtonSources[i];
        if (source == kNoButton) continue;
        device.buttons[size_t(i)] =
            SDL_GameControllerGetButton(controller, static_cast<SDL_GameControllerButton>(source)) ? 1.0f : 0.0f;
    }
    // Undoes the stretch, so an axis of 0 gives a button of 0.5. The axis loop must have run
    // first, or these would show the previous read.
    device.buttons[kLeftTriggerButton] = (device.axes[kLeftTriggerAxis] + 1.0f) * 0.5f;
    device.buttons[kRightTriggerButton] = (device.axes[kRightTriggerAxis] + 1.0f) * 0.5f;
    return true;
}

// The old table's devices are destroyed by the assignment and call SDL to close, so SDL must still
// be running.
void GamepadDevices_Reset() { g_GamepadDevices = GamepadDeviceState{}; }
