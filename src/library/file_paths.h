// Script file names resolved into the two file areas, as paths.
#pragma once

#include <string>

// The save-area path; empty when the name would lead out of the save area.
std::string SavePath(const char* name);
// The bundle path (the exact name when that exists, else the lower-cased form).
std::string BundlePath(const char* name);
// Where a read finds the file: the save area's copy, else the bundle's, else empty.
std::string ReadPath(const char* name);
