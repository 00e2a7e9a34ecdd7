// The SDL half of fitting and showing the main window: the screen's usable area, the
// content size, full screen, resizing and the event pump of the main thread.
#pragma once

// The usable area of the screen that holds the window (without panels), in pixels;
// false without a screen.
bool GetScreenUsableSize(int* w, int* h);
void SetDesktopContentSize(int w, int h);
// The content size for a game of w x h: shrunk in proportion where the screen's usable
// area is smaller (first to its width, then to its height).
void FitToScreen(int* w, int* h);
void SetFittedContentSize(int w, int h);
void SetDesktopFullScreen(bool on);
void SetDesktopResizable(bool on);
bool DesktopMinimised();
// Brings the window to the front with the keyboard's focus.
void RaiseDesktopWindow();

// What the main thread's event pump saw since the last call.
struct DesktopEvents {
    bool closeRequested = false;  // the window's close button, or the process asked to quit
};
// Takes every pending window-system event.
DesktopEvents PumpDesktopEvents();
// What the pump does with one event (the boxes that block the pump take their own events
// and pass each one here too); false when one of the window's own panels took it (then
// nothing else is to be done with it).
union SDL_Event;
bool SeeDesktopEvent(const SDL_Event& event, DesktopEvents& seen);
