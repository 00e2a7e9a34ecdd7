// Display queries: the window's client size, 32-bit colour at 60 Hz.
#include "graphics/display.h"

// Defines the shared display state and answers display queries from it or with fixed values; the
// reported width and height are the window's client size, so both read 0 until the window layer
// writes it.
DisplayState g_Display;

int Graphics_DisplayWidth() { return g_Display.g_ClientWidth; }
int Graphics_DisplayHeight() { return g_Display.g_ClientHeight; }
int DisplayColorDepth() { return 32; }
int DisplayFrequency() { return 60; }
int GetOrientation() { return 0; }
bool DisplayTest(int, int, int, int) { return true; }
bool DisplaySet(int, int, int, int) { return true; }
bool DisplaySetSize(int, int) { return true; }
bool DisplaySetFrequency(int) { return true; }
bool DisplaySetColorDepth(int) { return true; }
int DisplayGetMouseX() { return 0; }
int DisplayGetMouseY() { return 0; }
void DisplaySetMouse(int, int) {}
void FINALIZE_Graphics_Display() {}
