// The input state: what the keyboard, the mouse and the on-screen virtual keys did, as the
// rest of the runner reads it during a step. Once per step it is refreshed from what the
// window captured (or read back from a recording), and when recording every step's state
// is appended to the recording file. It also holds the key map, the typed string and the
// virtual-key table.
#pragma once

#include <cstdint>
#include <cstdio>

class IniFile;

constexpr int kKeyCodes = 256;
constexpr int kPointerDevices = 5;      // device 0 is the mouse; 1-4 exist for touch devices
constexpr int kMouseButtons = 3;        // 1 left, 2 right, 3 middle
constexpr int kTypedCharacters = 1024;  // the typed string holds at most this many
constexpr int kVirtualKeySlots = 128;
constexpr int kHitTestedVirtualKeys = 32;  // only slots 0-31 react to touches
constexpr int kInputEventSlots = 128;

// One on-screen key: a rectangle in GUI coordinates that acts as a key or a mouse button.
struct SVirtualKeyDef {
    uint16_t flags;  // bit 0 in use, bit 1 visible; a slot is free when the word is 0
    uint16_t index;  // the slot's number; the script handle is index + 1
    int32_t x, y, right, bottom, w, h;
    int32_t u, v;    // texture position from the options file; used by nothing
    int32_t key;     // the key code it produces, 0 for a mouse button instead
    int32_t button;  // the button 1-3 of device 0 it produces when key is 0
};

// A touch or press slot the virtual keys are hit-tested against; slot 0 carries the
// mouse. Bit 31 of flags set marks an active touch.
struct SInputEvent {
    int32_t flags;
    int32_t x, y;
};

// Everything the input unit holds; IO_Reset brings it back to the start.
struct InputState {
    // Per key code, bit 0: held now; went down during the last step; went up during it.
    unsigned char keyDown[kKeyCodes], keyPressed[kKeyCodes], keyReleased[kKeyCodes];
    int32_t lastKey, currentKey;  // keyboard_lastkey, keyboard_key: 0-255
    uint16_t lastChar;            // keyboard_lastchar
    // The typed string: 16-bit characters and a terminating zero unit; typedCount (shared
    // with the capture, which appends there) counts its characters.
    uint16_t inputString[kTypedCharacters + 1];
    int32_t typedCount;
    int32_t keyMap[kKeyCodes];  // entry k: the code physical key k is reported as

    // Per device and button (index button - 1), bit 0 as for the keys.
    unsigned char buttonDown[kPointerDevices][kMouseButtons];
    unsigned char buttonPressed[kPointerDevices][kMouseButtons];
    unsigned char buttonReleased[kPointerDevices][kMouseButtons];
    int32_t lastButton[kPointerDevices], currentButton[kPointerDevices];
    unsigned char wheelUp[kPointerDevices], wheelDown[kPointerDevices];
    int32_t mouseX, mouseY;  // the mouse in the game view's pixels (g_MouseX, g_MouseY)
    int32_t mousePosX[kPointerDevices], mousePosY[kPointerDevices];

    // Recording and playback ("-record FILE", "-playback FILE").
    bool record, playback;
    FILE* recordFile;      // open from IO_Init to IO_Quit; null when none
    int64_t recordSteps;   // records written or read so far
    bool playbackStopped;  // the file ended or a record was refused: nothing more is read

    // Virtual keys: the table (made by IO_Setup or IO_Init), the slots hit in the last
    // step, and the touch slots.
    SVirtualKeyDef* virtualKeys;  // kVirtualKeySlots entries, null until made
    char* virtualKeyTexture;      // managed copy of the options' TEXTURE, or null
    uint32_t lastVirtualKeys;
    SInputEvent inputEvents[kInputEventSlots];
    bool doubleClickAsRightButton = true;  // kept for device_mouse_dbclick_enable; read by nothing
};

extern InputState g_IO;

// The names the rest of the runner reads the state by.
// The file of either switch (managed); it outlives IO_Reset, as the command line does.
extern char* g_pIO_RecordFileName;

// The start state: nothing held, identity key map, no recording, no virtual keys (the
// table and the recording file, when open, are released).
void IO_Reset();

// Life cycle: the options' virtual keys (while the game file loads), the start (after the
// window and graphics), the per-step refresh, the drawing of visible virtual keys over the
// frame, and the end of the game.
void IO_Setup(IniFile* options);
void IO_Init();
void IO_Start_Step();
void IO_Render();
void IO_Quit();
// Frees every virtual key (when a room ends).
void DeleteAllVirtualKeys();

// Empties the typed string and forgets last and current key and character, every key
// flag, and device 0's buttons and wheel. A key still held is reported again next step.
void IO_Clear();

// Key queries (0 or false for a code outside 0-255).
bool IO_Key_Down(int key);
bool IO_Key_Pressed(int key);
bool IO_Key_Released(int key);
void IO_Key_Clear(int key);
int IO_Key_Last_Get();
int IO_Key_Current_Get();
// Store a code 0-255; anything else is ignored.
void IO_Key_Last_Set(int key);
void IO_Key_Current_Set(int key);
uint16_t IO_Char_Last_Get();
// Stores the first character of the UTF-8 text (nothing for null or empty text).
void IO_Char_Last_Set(const char* utf8);
// The typed string as UTF-8, valid until the next call.
const char* IO_String_Get();
// Replaces the typed string by the UTF-8 text (at most 1,024 characters; null empties it).
void IO_String_Set(const char* utf8);

// Mouse queries: button 1-3 of device 0-4 (false for anything else).
bool IO_Button_Down(int button, int device);
bool IO_Button_Pressed(int button, int device);
bool IO_Button_Released(int button, int device);
void IO_Button_Clear(int button, int device);
int IO_Button_Last_Get(int device);
int IO_Button_Current_Get(int device);
// Store a button 1-3 of device 0-4; anything else, 0 included, is ignored.
void IO_Button_Last_Set(int button, int device);
void IO_Button_Current_Set(int button, int device);
// The mouse checks of the built-ins, with one of the three queries above: button -1 when
// any of 1-3 qualifies on the device, 0 when none does, 1-3 that button, anything else false.
bool IO_Button_Check(bool (*qualifies)(int button, int device), int button, int device);
bool IO_Wheel_Up(int device = 0);
bool IO_Wheel_Down(int device = 0);

// The key map: key 0-255 through its entry, any other value unchanged; setting ignores a
// key or a code outside 0-255; clearing makes it the identity again.
int IO_Keymap_Get(int key);
void IO_Keymap_Set(int key, int code);
void IO_Keymap_Clear();

// The platform half (the window's capture): copies what it captured since the last copy
// into the state; reads its options; makes simulated keys.
void IO_UpdateM();
// What the runner holds of the typed string, the last and current key, the last character
// and the last button (just cleared, or set by the game) becomes the capture's too, so that
// the next copy keeps it until a key or a button changes it.
void IO_SyncM();
void IO_SetupM(IniFile* options);

// The gamepads are the shell's: it hands the input the step's read of the pads and their
// release at teardown (a static installer in src/shell/gamepad.cpp); until then both do
// nothing. A null member keeps that default.
struct GamepadHooks {
    void (*update)();
    void (*quit)();
};
void IO_SetGamepadHooks(const GamepadHooks& hooks);
void FakeKeyDown(int key);
void FakeKeyUp(int key);
