// Fitting, showing and pumping the SDL main window.
#include "shell/platform/window_fit.h"

#include "network/kavo_builtins.h"
#include "shell/platform/gamepad_devices.h"
#include "shell/platform/window.h"

#include <SDL.h>

bool GetScreenUsableSize(int* w, int* h)
{
    *w = *h = 0;
    SDL_Window* window = DesktopWindow();
    const int display = window != nullptr ? SDL_GetWindowDisplayIndex(window) : 0;
    SDL_Rect bounds;
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &bounds) != 0) return false;
    *w = bounds.w;
    *h = bounds.h;
    return true;
}

void SetDesktopContentSize(int w, int h)
{
    if (SDL_Window* window = DesktopWindow(); window != nullptr && w > 0 && h > 0) SDL_SetWindowSize(window, w, h);
}

void SetDesktopFullScreen(bool on)
{
    if (SDL_Window* window = DesktopWindow()) SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    RefreshDesktopDrawable();
}

void SetDesktopResizable(bool on)
{
    if (SDL_Window* window = DesktopWindow()) SDL_SetWindowResizable(window, on ? SDL_TRUE : SDL_FALSE);
}

bool DesktopMinimised()
{
    SDL_Window* window = DesktopWindow();
    return window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0;
}

void SeeDesktopEvent(const SDL_Event& event, DesktopEvents& seen)
{
    if (event.type == SDL_QUIT || (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
        seen.closeRequested = true;
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) RefreshDesktopDrawable();
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReportWindowKeyStatus(false);
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
        ReportWindowKeyStatus(true);
    GamepadDeviceEvent(event);
}

DesktopEvents PumpDesktopEvents()
{
    DesktopEvents seen;
    if (DesktopWindow() == nullptr) return seen;
    SDL_Event event;
    while (SDL_PollEvent(&event)) SeeDesktopEvent(event, seen);
    return seen;
}
