// The input state. Minimal for now: clearing it, which error reports need, and
// the pointer positions; the input unit grows it with keys, buttons, recording
// and virtual keys.
#pragma once

// Clears the typed string, keys, characters, mouse buttons and wheel flags.
void IO_Clear();

// The main pointer in window pixels, and the positions of pointer devices 0..4.
constexpr int kPointerDevices = 5;
extern int g_MouseX, g_MouseY;
extern int g_MousePosX[kPointerDevices], g_MousePosY[kPointerDevices];
