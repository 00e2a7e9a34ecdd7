// Folder creation for files about to be written.
#pragma once

// Creates, with its parents, the folder that holds the file at path: the part
// before the last '\' (or, when there is none, the last '/'). Does nothing for
// a path with neither.
void EnsureDirectoryIsCreated(const char* path);
