// Fitting, showing and pumping the SDL main window.
#include "shell/platform/window_fit.h"

#include "gamedata/loader.h"
#include "network/kavo_builtins.h"
#include "shell/main_window.h"
#include "shell/platform/game_view.h"
#include "shell/platform/gamepad_devices.h"
#include "shell/platform/input_capture.h"
#include "shell/platform/panel_events.h"
#include "shell/platform/window.h"

#include <SDL.h>

// Sizes the SDL window to the usable part of its screen and feeds SDL's queued events to the
// panels, the game view and the input code. A wanted size is first shrunk to the screen in
// proportion, then set, and the window is centred again if it would stick out. PumpDesktopEvents
// empties the queue through SeeDesktopEvent, which offers each event to the panels first and
// passes on only what they leave. Without a window the setters do nothing and no events are
// polled.
bool GetScreenUsableSize(int* w, int* h)
{
    *w = *h = 0;
    SDL_Window* window = DesktopWindow();
    // Before a window exists the first display is measured. A negative index means SDL could not
    // tell the display, and the size stays 0 by 0.
    const int display = window != nullptr ? SDL_GetWindowDisplayIndex(window) : 0;
    SDL_Rect bounds;
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &bounds) != 0) return false;
    *w = bounds.w;
    *h = bounds.h;
    return true;
}

void SetDesktopContentSize(int w, int h)
{
    SDL_Window* window = DesktopWindow();
    if (window == nullptr || w <= 0 || h <= 0) return;
    SDL_SetWindowSize(window, w, h);
    // A window that grew past the screen's edges is centred on it again.
    SDL_Rect bounds;
    int x = 0, y = 0;
    // Read after the resize, and checked with the requested w and h. On usable bounds 1920 wide
    // from 0, a window at x 1000 made 1000 wide would end at 2000, so it is centred.
    SDL_GetWindowPosition(window, &x, &y);
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display >= 0 && SDL_GetDisplayUsableBounds(display, &bounds) == 0 &&
        (x < bounds.x || y < bounds.y || x + w > bounds.x + bounds.w || y + h > bounds.y + bounds.h))
        SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
}

// Only shrinks, and leaves the size as it is when the screen's is unknown. 2000x1500 on 1920x1040
// becomes 1920x1440 by width, then about 1386.7x1040 by height, cut to 1386x1040. The second step
// can only narrow the width further, so the first limit still holds.
void FitToScreen(int* w, int* h)
{
    float fw = static_cast<float>(*w), fh = static_cast<float>(*h);
    int screenW = 0, screenH = 0;
    if (GetScreenUsableSize(&screenW, &screenH) && screenW > 0 && screenH > 0) {
        if (fw > screenW) {
            fh = fh / (fw / screenW);
            fw = static_cast<float>(screenW);
        }
        if (fh > screenH) {
            fw = fw / (fh / screenH);
            fh = static_cast<float>(screenH);
        }
    }
    *w = static_cast<int>(fw);
    *h = static_cast<int>(fh);
}

void SetFittedContentSize(int w, int h)
{
    FitToScreen(&w, &h);
    SetDesktopContentSize(w, h);
}

void SetDesktopFullScreen(bool on)
{
    if (SDL_Window* window = DesktopWindow()) SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // The switch can change the drawable's size, so the context is taken again here without
    // waiting for the size event.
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

void RaiseDesktopWindow()
{
    if (SDL_Window* window = DesktopWindow()) {
        SDL_RaiseWindow(window);
        SDL_SetWindowInputFocus(window);
    }
}

namespace {

// Window flags of the game that a person's resizing meets.
constexpr uint32_t kFlagKeepProportions = 0x10, kFlagResizable = 0x40;

// A window the person resized keeps the game's proportions when the game asks for that:
// its width follows the new height.
void KeepProportions(int h)
{
    SDL_Window* window = DesktopWindow();
    // Both bits must be set, hence the comparison with the whole mask (0x50) and not with zero.
    const uint32_t wanted = kFlagKeepProportions | kFlagResizable;
    if (window == nullptr || (g_Loader.g_InitialScreenFlags & wanted) != wanted ||
        g_Display.g_WindowHeight <= 0 || DesktopFullScreen())
        return;
    // For a 640x480 game dragged to a height of 600, the width becomes 600 * 640 / 480 = 800.
    const int w = static_cast<int>(static_cast<float>(h) * static_cast<float>(g_Display.g_WindowWidth) /
                                   static_cast<float>(g_Display.g_WindowHeight));
    int current = 0, currentH = 0;
    SDL_GetWindowSize(window, &current, &currentH);
    // A width that already fits is left alone, so a resize event caused by this call does not
    // start another one.
    if (w > 0 && w != current) SDL_SetWindowSize(window, w, h);
}

}  // namespace

bool SeeDesktopEvent(const SDL_Event& event, DesktopEvents& seen)
{
    // Comes first, so a click or key a panel took reaches neither the gamepad nor the input code.
    if (TakePanelEvent(event)) return false;
    if (event.type == SDL_QUIT || (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
        seen.closeRequested = true;
    // SDL sends this for any size change, the program's own included, while RESIZED below reports
    // one from outside, such as a person's drag. The buffers are renewed before the view is told.
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        RefreshDesktopDrawable();
        if (KVGLView* view = GameView()) view->windowResized();
    }
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_RESIZED)
        KeepProportions(event.window.data2);
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReportWindowKeyStatus(false);
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
        ReportWindowKeyStatus(true);
    // Both get every event no panel took, window events included, and pick out their own.
    GamepadDeviceEvent(event);
    CaptureInputEvent(event);
    return true;
}

DesktopEvents PumpDesktopEvents()
{
    // One result gathers the whole queue: a close request stays set whatever events follow it.
    DesktopEvents seen;
    if (DesktopWindow() == nullptr) return seen;
    SDL_Event event;
    while (SDL_PollEvent(&event)) SeeDesktopEvent(event, seen);
    return seen;
}
