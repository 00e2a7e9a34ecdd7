// The SDL events of the About panel and the debug window.
#include "shell/platform/panel_events.h"

#include "shell/about_window.h"
#include "shell/debug_window.h"
#include "shell/platform/input_capture.h"

#include <SDL.h>

namespace {

// The function key of a panel's combination while it is down: its release is not the
// game's either (the game saw neither).
SDL_Keycode g_PanelKeyDown = SDLK_UNKNOWN;

bool IsPanelKey(const SDL_KeyboardEvent& key)
{
    const SDL_Keycode sym = key.keysym.sym;
    return (sym == SDLK_F1 || sym == SDLK_F12) && (key.keysym.mod & KMOD_CTRL) && (key.keysym.mod & KMOD_SHIFT);
}

}  // namespace

bool TakePanelEvent(const SDL_Event& event)
{
    int x = 0, y = 0;
    switch (event.type) {
    case SDL_KEYDOWN:
        if (!IsPanelKey(event.key)) return false;
        g_PanelKeyDown = event.key.keysym.sym;
        if (event.key.repeat != 0) return true;
        if (event.key.keysym.sym == SDLK_F1)
            ShowAboutWindow();
        else
            DebugWindow_Open();
        return true;
    case SDL_KEYUP:
        if (g_PanelKeyDown == SDLK_UNKNOWN || event.key.keysym.sym != g_PanelKeyDown) return false;
        g_PanelKeyDown = SDLK_UNKNOWN;
        return true;
    case SDL_MOUSEBUTTONDOWN:
        WindowToGameView(event.button.x, event.button.y, &x, &y);
        return DebugWindow_MouseDown(x, y);
    case SDL_MOUSEBUTTONUP:
        WindowToGameView(event.button.x, event.button.y, &x, &y);
        return DebugWindow_MouseUp(x, y);
    default: return false;
    }
}
