// Script file names resolved into the two file areas.
#include "library/file_paths.h"

#include "foundation/load_save.h"

// Each path is built in a buffer that starts as an empty string, so a null name comes back empty,
// and ReadPath asks the save area first so that a saved copy hides the bundled one.
std::string SavePath(const char* name)
{
    char path[kFileNameBufferSize];
    path[0] = '\0';
    if (name) LoadSave::_GetSaveFileName(path, sizeof path, name);
    return path;
}

std::string BundlePath(const char* name)
{
    char path[kFileNameBufferSize];
    path[0] = '\0';
    if (name) LoadSave::_GetBundleFileName(path, sizeof path, name);
    return path;
}

std::string ReadPath(const char* name)
{
    if (!name) return {};
    if (LoadSave::SaveFileExists(name)) return SavePath(name);
    if (LoadSave::BundleFileExists(name)) return BundlePath(name);
    return {};
}
