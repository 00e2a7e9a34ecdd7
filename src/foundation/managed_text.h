// Texts kept in managed blocks by the run's settings (captions, names): replacing one
// frees the old block.
#pragma once

#include "foundation/memory_manager.h"

#include <cstring>

// Frees the text and keeps a managed copy of the new one (null keeps none).
inline void ManagedText_Set(char*& target, const char* text)
{
    MemoryManager::Free(target);
    target = nullptr;
    if (text == nullptr) return;
    const size_t n = std::strlen(text);
    target = static_cast<char*>(MemoryManager::Alloc(n + 1, __FILE__, __LINE__, true));
    std::memcpy(target, text, n);
}
