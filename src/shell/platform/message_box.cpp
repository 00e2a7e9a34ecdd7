// SDL half of the error window and the dialogs' button boxes.
#include <SDL.h>

#include "shell/message.h"

bool ShowMessageBoxM(const char* title, const char* text)
{
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, nullptr) == 0;
}

int ShowButtonBoxM(const char* title, const char* text, const char* const* labels, int count)
{
    SDL_MessageBoxButtonData buttons[3] = {};
    if (count < 1 || count > 3) return -1;
    for (int i = 0; i < count; ++i) {
        buttons[i].buttonid = i;
        buttons[i].text = labels[i];
    }
    buttons[0].flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    const SDL_MessageBoxData box = {SDL_MESSAGEBOX_INFORMATION, nullptr, title, text, count, buttons, nullptr};
    int chosen = -1;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) return -1;
    return chosen;
}
