// The game's name and copyright, kept for the window title and the About panel.
#include "graphics/game_name.h"

#include "foundation/memory_manager.h"
#include "graphics/display.h"

#include <cstring>

char* g_pWindowTitle = nullptr;
char* g_pCopyright = nullptr;

namespace {

// A text that begins with a double quote loses it and its last character (the closing
// quote when there is one).
void StoreUnquoted(char*& target, const char* text)
{
    size_t n = std::strlen(text);
    if (n >= 1 && text[0] == '"') {
        ++text;
        n = n >= 2 ? n - 2 : 0;
    }
    MemoryManager::Free(target);
    target = static_cast<char*>(MemoryManager::Alloc(n + 1, __FILE__, __LINE__, true));
    std::memcpy(target, text, n);
}

}  // namespace

void PropagateGameName(const char* text)
{
    if (text == nullptr) return;
    StoreUnquoted(g_pWindowTitle, text);
    g_Display.desktop.setTitle(g_pWindowTitle);
}

void PropagateCopyright(const char* text)
{
    if (text != nullptr) StoreUnquoted(g_pCopyright, text);
}
