// The main window: an SDL window with a compatibility-profile GL context (RGBA8,
// depth 24, stencil 8, double buffered), and the sizes the device reads from it.
#pragma once

struct SDL_Window;

extern int g_ClientWidth, g_ClientHeight;  // the window's client size, reported as the display size
extern bool g_Visible;
extern int g_DeviceWidth, g_DeviceHeight;  // the primary render target, set at every beginRender

// Opens the main window of the given client size with its GL context current, and stores
// the window and drawing-region sizes; false (after saying why) when SDL cannot.
bool CreateDesktopWindow(int w, int h);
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
// The game's size changed while the window filled the screen: it is fitted again when it
// leaves full screen.
extern bool g_NeedsResizeAfterFullScreen;

// What the runner's window layer asks of the window (each does nothing without one).
// Resizes the window (fitted to the screen) and the drawing region unless the size is the
// one asked for last.
void SetWindowSize(int w, int h);
// Titles the window.
void SetDesktopWindowTitle(const char* title);
// Moves the mouse pointer to a game position (pixels of the game view's render target,
// through the letterbox), only while the window has the input focus.
void SetMousePosition(int x, int y);
void HideMouseCursor();
void ShowMouseCursor();
// The window size asked for last (the game's size).
extern int g_WindowWidth, g_WindowHeight;
