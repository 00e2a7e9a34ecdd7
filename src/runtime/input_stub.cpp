// Minimal input state until the input unit lands: nothing is captured yet, so no key or
// button is ever down and there is nothing to start or draw; the key, character, button
// and typed-string values and the key map that games set themselves are kept.
#include "runtime/input.h"

#include "foundation/text.h"
#include "shell/gamepad.h"

#include <cstring>

// Indexed by key code; the key checks below read only bit 0 of an entry.
unsigned char _IO_KeyDown[256] = {}, _IO_KeyPressed[256] = {}, _IO_KeyReleased[256] = {};

int g_MouseX = 0, g_MouseY = 0;
int g_MousePosX[kPointerDevices] = {}, g_MousePosY[kPointerDevices] = {};

bool g_IO_Record = false;
bool g_IO_Playback = false;
char* g_pIO_RecordFileName = nullptr;

namespace {

constexpr int kTypedCharacters = 1024;

struct InputValues {
    int lastKey = 0, currentKey = 0;
    uint16_t lastChar = 0;
    int lastButton[kPointerDevices] = {}, currentButton[kPointerDevices] = {};
    // One unit more than the limit, so a full string still has room for its closing zero.
    uint16_t typed[kTypedCharacters + 1] = {};
    int typedCount = 0;
    // A 16-bit unit needs at most three bytes in UTF-8, so 1,024 units take up to 3,072 and the
    // terminator still fits in 3,075.
    char typedText[(kTypedCharacters + 1) * 3] = {};  // IO_String_Get's UTF-8 form
    int keyMap[256];                                  // entry k: the code key k is reported as
    bool doubleClickAsRightButton = true;
    InputValues()
    {
        // Starts as the identity, so a key no game has remapped is reported as itself.
        for (int k = 0; k < 256; ++k) keyMap[k] = k;
    }
};
InputValues s_input;

// The cast turns a negative key into a huge number, so one comparison rejects both ends: -1
// becomes 4294967295.
bool KeyCode(int key) { return static_cast<unsigned>(key) <= 255; }
bool Button(int button, int device)
{
    // Button 0 is refused, so the setters cannot store "no button"; IO_Clear writes that value
    // directly.
    return button >= 1 && button <= 3 && static_cast<unsigned>(device) < kPointerDevices;
}

}  // namespace

// Leaves the key map and the double-click setting alone, since those are choices made by the game
// and not captured input.
void IO_Clear()
{
    s_input.typedCount = 0;
    s_input.typed[0] = 0;
    s_input.lastKey = s_input.currentKey = 0;
    s_input.lastChar = 0;
    s_input.lastButton[0] = s_input.currentButton[0] = 0;
    std::memset(_IO_KeyDown, 0, sizeof _IO_KeyDown);
    std::memset(_IO_KeyPressed, 0, sizeof _IO_KeyPressed);
    std::memset(_IO_KeyReleased, 0, sizeof _IO_KeyReleased);
}

int IO_Key_Last_Get() { return s_input.lastKey; }
int IO_Key_Current_Get() { return s_input.currentKey; }
void IO_Key_Last_Set(int key)
{
    // A code outside 0-255 is ignored and the former value stays.
    if (KeyCode(key)) s_input.lastKey = key;
}
void IO_Key_Current_Set(int key)
{
    if (KeyCode(key)) s_input.currentKey = key;
}
uint16_t IO_Char_Last_Get() { return s_input.lastChar; }
void IO_Char_Last_Set(char c)
{
    // Widens with the sign whether or not plain char is signed: 'A' stays 65, while byte 0xE9
    // becomes 0xFFE9.
    s_input.lastChar = static_cast<uint16_t>(static_cast<int16_t>(static_cast<signed char>(c)));
}

int IO_Button_Last_Get(int device)
{
    return static_cast<unsigned>(device) < kPointerDevices ? s_input.lastButton[device] : 0;
}
int IO_Button_Current_Get(int device)
{
    return static_cast<unsigned>(device) < kPointerDevices ? s_input.currentButton[device] : 0;
}
void IO_Button_Last_Set(int button, int device)
{
    if (Button(button, device)) s_input.lastButton[device] = button;
}
void IO_Button_Current_Set(int button, int device)
{
    if (Button(button, device)) s_input.currentButton[device] = button;
}

// Rebuilds the text on each call in one shared buffer, so a pointer from an earlier call sees the
// new contents. A caller that needs the old text must copy it.
const char* IO_String_Get()
{
    char* cursor = s_input.typedText;
    for (int i = 0; i < s_input.typedCount; ++i) utf8_add_char(&cursor, s_input.typed[i]);
    *cursor = '\0';
    return s_input.typedText;
}

// Null counts as the empty string, and text beyond 1,024 units is dropped. Passing IO_String_Get's
// own result is fine, because the source is typedText and the writes go to typed.
void IO_String_Set(const char* utf8)
{
    int count = 0;
    if (utf8) {
        const char* cursor = utf8;
        while (*cursor && count < kTypedCharacters) s_input.typed[count++] = utf8_extract_char(&cursor);
    }
    s_input.typed[count] = 0;
    s_input.typedCount = count;
}

void IO_Init() { IO_Clear(); }
void IO_Quit() { GamepadQuitM(); }
// The gamepads are read once per step.
void IO_Start_Step() { GamepadUpdateM(); }
void IO_Render() {}
void DeleteAllVirtualKeys() {}

bool IO_Button_Down(int, int) { return false; }
bool IO_Button_Pressed(int, int) { return false; }
bool IO_Button_Released(int, int) { return false; }
void IO_Button_Clear(int, int) {}
bool IO_Wheel_Up(int) { return false; }
bool IO_Wheel_Down(int) { return false; }

// The range test comes first and short-circuits, so an invalid key gives false without indexing
// the array.
bool IO_Key_Down(int key) { return KeyCode(key) && (_IO_KeyDown[key] & 1); }
bool IO_Key_Pressed(int key) { return KeyCode(key) && (_IO_KeyPressed[key] & 1); }
bool IO_Key_Released(int key) { return KeyCode(key) && (_IO_KeyReleased[key] & 1); }
void IO_Key_Clear(int key)
{
    // Drops the key's down, pressed and released state together; the last and current key values
    // are not touched.
    if (KeyCode(key)) _IO_KeyDown[key] = _IO_KeyPressed[key] = _IO_KeyReleased[key] = 0;
}

// A key outside the map is returned unchanged: 300 gives 300.
int IO_Keymap_Get(int key) { return KeyCode(key) ? s_input.keyMap[key] : key; }
void IO_Keymap_Set(int key, int code)
{
    // Both sides must be in 0-255, which keeps the codes read from the map usable as key indexes.
    if (KeyCode(key) && KeyCode(code)) s_input.keyMap[key] = code;
}
void IO_Keymap_Clear()
{
    for (int k = 0; k < 256; ++k) s_input.keyMap[k] = k;
}

bool IO_DoubleClickAsRightButton() { return s_input.doubleClickAsRightButton; }
void IO_DoubleClickAsRightButton_Set(bool on) { s_input.doubleClickAsRightButton = on; }
