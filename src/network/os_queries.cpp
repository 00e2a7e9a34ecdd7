// Questions about the host system.
#include "network/os_queries.h"

#include <sys/stat.h>

bool DirectoryExists(const char* path)
{
    struct stat info;
    return path != nullptr && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

int GetOrientation() { return 0; }
