// The input state. Minimal for now: clearing it, which error reports need, the key and
// button tables the step's input events read, the pointer positions and the per-step
// hooks the main loop calls; the input unit fills the tables and grows it with
// recording and virtual keys.
#pragma once

#include <cstdint>

// Clears the typed string, keys, characters, mouse buttons and wheel flags.
void IO_Clear();

// The last and current key (0-255; other codes are ignored when set), the last typed
// character, and the last and current mouse button (1-3; anything else is ignored when
// set) of pointer devices 0-4.
int IO_Key_Last_Get();
int IO_Key_Current_Get();
void IO_Key_Last_Set(int key);
void IO_Key_Current_Set(int key);
uint16_t IO_Char_Last_Get();
// The byte is widened as a signed 8-bit value (0x80-0xFF become 0xFF80-0xFFFF).
void IO_Char_Last_Set(char c);
int IO_Button_Last_Get(int device);
int IO_Button_Current_Get(int device);
void IO_Button_Last_Set(int button, int device);
void IO_Button_Current_Set(int button, int device);
// The typed string as UTF-8, valid until the next call.
const char* IO_String_Get();
// Replaces the typed string by the UTF-8 text (at most 1,024 characters; null empties it).
void IO_String_Set(const char* utf8);

// Per key code, bit 0: held now; went down during the last step; went up during it.
extern unsigned char _IO_KeyDown[256], _IO_KeyPressed[256], _IO_KeyReleased[256];
// Mouse buttons 1 (left), 2 (right), 3 (middle) and the wheel of a pointer device.
bool IO_Button_Down(int button, int device);
bool IO_Button_Pressed(int button, int device);
bool IO_Button_Released(int button, int device);
// Clears the three flags of button 1-3 of device 0-4.
void IO_Button_Clear(int button, int device);
bool IO_Wheel_Up(int device = 0);
bool IO_Wheel_Down(int device = 0);

// Key queries (false for a code outside 0-255), and the clearing of a key's three flags.
bool IO_Key_Down(int key);
bool IO_Key_Pressed(int key);
bool IO_Key_Released(int key);
void IO_Key_Clear(int key);

// The key map: key 0-255 through its entry, any other value unchanged; setting ignores a
// key or a code outside 0-255; clearing makes it the identity again.
int IO_Keymap_Get(int key);
void IO_Keymap_Set(int key, int code);
void IO_Keymap_Clear();

// The double-click switch of device_mouse_dbclick_enable (true at the start); nothing
// reads it on this platform.
bool IO_DoubleClickAsRightButton();
void IO_DoubleClickAsRightButton_Set(bool on);

// The main pointer in window pixels, and the positions of pointer devices 0..4.
constexpr int kPointerDevices = 5;
extern int g_MouseX, g_MouseY;
extern int g_MousePosX[kPointerDevices], g_MousePosY[kPointerDevices];

// Recording and playback of the input, as the command line asks for them.
extern bool g_IO_Record;            // "-record FILE"
extern bool g_IO_Playback;          // "-playback FILE"
extern char* g_pIO_RecordFileName;  // managed; the file of either

// Start-up and shutdown of the input unit.
void IO_Init();
void IO_Quit();
// At the start of every step: this step's input becomes current.
void IO_Start_Step();
// After the step's drawing: what the input unit draws over the room (virtual keys).
void IO_Render();
// When a room ends.
void DeleteAllVirtualKeys();
