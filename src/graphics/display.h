// The display as the runner sees it: this platform has one display, the game window.
// Its sizes and the window's hooks are here, below every layer that reads them; the
// shell's window (src/shell/platform/window.h) writes the sizes and fills the hooks.
#pragma once

struct SDL_Window;

// What the layers below the shell ask of the desktop window. The shell fills these in
// when it opens the window and DestroyDesktopWindow puts the defaults back, which do
// nothing: without a window each call is without effect.
struct DesktopHooks {
    SDL_Window* window = nullptr;
    // Fits the window to the game's new size (the window layer has recorded it).
    void (*resize)(int w, int h) = [](int, int) {};
    void (*setTitle)(const char* title) = [](const char*) {};
    // Moves the mouse pointer to a game position (pixels of the game view's render
    // target, through the letterbox), only while the window has the input focus.
    void (*setMousePosition)(int x, int y) = [](int, int) {};
    void (*hideCursor)() = [] {};
    void (*showCursor)() = [] {};
    // Applies the full-screen wish and the vertical-sync setting after a graphics reset.
    void (*afterGraphicsReset)() = [] {};
    void (*setFullScreen)(bool on) = [](bool) {};
    // Depth testing was turned on: a frame being drawn straight into the window (which has
    // no depth buffer) moves to the render target, which has one.
    void (*depthWanted)() = [] {};
};

// The game window's sizes and hooks; DisplayState{} is before the window opens.
struct DisplayState {
    int g_ClientWidth = 0, g_ClientHeight = 0;  // the window's client size, reported as the display size
    bool g_Visible = false;
    int g_DeviceWidth = 1024, g_DeviceHeight = 768;  // the primary render target, set at every beginRender
    int g_WindowWidth = 0, g_WindowHeight = 0;       // the window size asked for last (the game's size)
    DesktopHooks desktop;
};
extern DisplayState g_Display;


int Graphics_DisplayWidth();
int Graphics_DisplayHeight();
int DisplayColorDepth();
int DisplayFrequency();
// The display orientation: always 0 on a desktop.
int GetOrientation();
// Display modes cannot be changed: every test and setting answers true and changes nothing.
bool DisplayTest(int w, int h, int depth, int frequency);
bool DisplaySet(int w, int h, int depth, int frequency);
bool DisplaySetSize(int w, int h);
bool DisplaySetFrequency(int frequency);
bool DisplaySetColorDepth(int depth);
int DisplayGetMouseX();
int DisplayGetMouseY();
void DisplaySetMouse(int x, int y);
void FINALIZE_Graphics_Display();
