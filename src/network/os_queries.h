// Questions about the host system.
#pragma once

// True when the path names an existing folder.
bool DirectoryExists(const char* path);

// The display orientation: always 0 on a desktop.
int GetOrientation();
