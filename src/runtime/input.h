// The input state. Minimal for now: clearing it, which error reports need, the key and
// button tables the step's input events read, the pointer positions and the per-step
// hooks the main loop calls; the input unit fills the tables and grows it with
// recording and virtual keys.
#pragma once

// Clears the typed string, keys, characters, mouse buttons and wheel flags.
void IO_Clear();

// Per key code, bit 0: held now; went down during the last step; went up during it.
extern unsigned char _IO_KeyDown[256], _IO_KeyPressed[256], _IO_KeyReleased[256];
// Mouse buttons 1 (left), 2 (right), 3 (middle) and the wheel of a pointer device.
bool IO_Button_Down(int button, int device);
bool IO_Button_Pressed(int button, int device);
bool IO_Button_Released(int button, int device);
bool IO_Wheel_Up();
bool IO_Wheel_Down();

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
