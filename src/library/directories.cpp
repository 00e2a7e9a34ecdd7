// Folder creation for files about to be written.
#include "library/directories.h"

#include "foundation/file_names.h"

#include <cstring>

// Cuts a copy of the path at its last separator and has ForceDirectories make the rest; a path of
// 2048 bytes or more creates nothing.
void EnsureDirectoryIsCreated(const char* path)
{
    if (path == nullptr) return;
    char folder[2048];
    size_t n = std::strlen(path);
    if (n >= sizeof folder) return;
    std::memcpy(folder, path, n + 1);
    char* cut = std::strrchr(folder, '\\');
    if (cut == nullptr) cut = std::strrchr(folder, '/');
    if (cut == nullptr) return;
    *cut = '\0';
    ForceDirectories(folder);
}
