// SDL's events for the boxes drawn in the game window.
#include "shell/platform/dialog_events.h"

#include "shell/platform/window_fit.h"

#include <SDL.h>

// Drains SDL's queue into one fresh record per call, so nothing carries over between calls. Edits
// keep their queue order, while presses, Enter and Escape collapse into flags however often they
// occur.
DialogEvents PumpDialogEvents()
{
    DialogEvents seen;
    SDL_Event event;
    DesktopEvents desktop;
    while (SDL_PollEvent(&event)) {
        if (!SeeDesktopEvent(event, desktop)) continue;
        switch (event.type) {
        case SDL_MOUSEBUTTONDOWN: seen.pressed = true; break;
        // The text is copied into the edit because the next poll overwrites event.
        case SDL_TEXTINPUT: seen.edits.push_back({DialogEdit::TYPE, event.text.text}); break;
        case SDL_KEYDOWN:
            switch (event.key.keysym.sym) {
            case SDLK_BACKSPACE: seen.edits.push_back({DialogEdit::ERASE, {}}); break;
            case SDLK_RETURN:
            case SDLK_KP_ENTER: seen.enter = true; break;
            case SDLK_ESCAPE: seen.escape = true; break;
            case SDLK_TAB: seen.edits.push_back({DialogEdit::NEXT_FIELD, {}}); break;
            default: break;
            }
            break;
        default: break;
        }
    }
    seen.closeRequested = desktop.closeRequested;
    int x = 0, y = 0;
    // Read after the loop, so a click pressed and released within one call gives pressed true but
    // held false.
    const Uint32 buttons = SDL_GetMouseState(&x, &y);
    seen.mouseX = static_cast<float>(x);
    seen.mouseY = static_cast<float>(y);
    seen.held = buttons != 0;
    return seen;
}

void StartDialogTextInput() { SDL_StartTextInput(); }
void StopDialogTextInput() { SDL_StopTextInput(); }

// Call this after the box's last PumpDialogEvents, which would otherwise take the quit out again.
void RepostQuit()
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

void DialogSleep(int milliseconds) { SDL_Delay(static_cast<Uint32>(milliseconds)); }
