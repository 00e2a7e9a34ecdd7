// SDL half of the error window.
#include <SDL.h>

#include "shell/message.h"

bool ShowMessageBoxM(const char* title, const char* text)
{
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, nullptr) == 0;
}
