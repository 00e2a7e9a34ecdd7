// The main window: an SDL window with a compatibility-profile GL context (RGBA8,
// depth 24, stencil 8, double buffered). The sizes the device reads from it are the
// display state's (src/graphics/display.h), whose desktop hooks the window fills in.
#pragma once

#include "graphics/display.h"

struct SDL_Window;
struct DesktopWindowHandles;

// What the main window holds; DesktopWindowState{} is before the window opens.
struct DesktopWindowState {
    // The game's size changed while the window filled the screen: it is fitted again when
    // it leaves full screen. Set once and not cleared.
    bool g_NeedsResizeAfterFullScreen = false;
    // The window and its context, kept until DestroyDesktopWindow: tearing GL down from a
    // static destructor at exit would unload the driver while other exit handlers may
    // still use it.
    DesktopWindowHandles* g_pDesktop = nullptr;
};
extern DesktopWindowState g_DesktopWindow;


// Opens the main window of the given client size with its GL context current, stores
// the window and drawing-region sizes and fills in the desktop hooks; false (after
// saying why) when SDL cannot.
bool CreateDesktopWindow(int w, int h);
// Closes the window: the state before it opened, the display state's too.
void DestroyDesktopWindow();
SDL_Window* DesktopWindow();
// Makes the window's GL context current on this thread.
void MakeDesktopContextCurrent();
// The GL driver sizes the window's buffers when the context is made current: after the
// window changes size the context is released and taken again, so that the next frame
// draws into buffers of the new size.
void RefreshDesktopDrawable();
void SwapDesktopWindow();
// The size in pixels of the window's drawable area.
void GetDesktopDrawableSize(int* w, int* h);

// Applies the full-screen wish and the vertical-sync setting after a graphics reset.
void GraphicsResetM();
// Whether the window fills the screen.
bool DesktopFullScreen();

// What the runner's window layer asks of the window through the desktop hooks (each
// does nothing without one).
// Fits the window to the game's new size (fitted to the screen; after full screen when it
// fills the screen) and takes the drawing region's new size.
void ResizeDesktopWindow(int w, int h);
// Titles the window.
void SetDesktopWindowTitle(const char* title);
// Moves the mouse pointer to a game position (pixels of the game view's render target,
// through the letterbox), only while the window has the input focus.
void SetMousePosition(int x, int y);
void HideMouseCursor();
void ShowMouseCursor();
