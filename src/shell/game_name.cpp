// The game's name and copyright, kept for the window title and the About panel.
#include "shell/game_name.h"

#include "foundation/memory_manager.h"

#include <cstring>

char* g_pWindowTitle = nullptr;
char* g_pCopyright = nullptr;

namespace {

void StoreUnquoted(char*& target, const char* text)
{
    size_t n = std::strlen(text);
    if (n >= 2 && text[0] == '"' && text[n - 1] == '"') {
        ++text;
        n -= 2;
    }
    MemoryManager::Free(target);
    target = static_cast<char*>(MemoryManager::Alloc(n + 1, __FILE__, __LINE__, true));
    std::memcpy(target, text, n);
}

}  // namespace

void PropagateGameName(const char* text) { StoreUnquoted(g_pWindowTitle, text); }
void PropagateCopyright(const char* text) { StoreUnquoted(g_pCopyright, text); }
