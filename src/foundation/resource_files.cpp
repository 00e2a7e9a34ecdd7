// Finding and reading the files that scripts add as resources.
#include "foundation/resource_files.h"

#include "foundation/load_save.h"

// Both functions ask the save area before the bundle, so a saved file hides a bundled one of the
// same name.
bool Resource_ResolveFile(const char* path, char (&fullName)[kResolvedNameSize])
{
    fullName[0] = '\0';
    if (path == nullptr) return false;
    if (LoadSave::SaveFileExists(path))
        LoadSave::_GetSaveFileName(fullName, kResolvedNameSize, path);
    else if (LoadSave::BundleFileExists(path))
        LoadSave::_GetBundleFileName(fullName, kResolvedNameSize, path);
    // The buffer was emptied on entry, so it is still empty here when neither area has the file.
    return fullName[0] != '\0';
}

char* Resource_ReadFile(const char* path, int* size)
{
    *size = 0;
    if (path == nullptr) return nullptr;
    if (LoadSave::SaveFileExists(path)) return LoadSave::ReadSaveFile(path, size);
    if (LoadSave::BundleFileExists(path)) return LoadSave::ReadBundleFile(path, size);
    return nullptr;
}
