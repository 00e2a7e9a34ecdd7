// Writing 32-bit pixels as an 8-bit RGBA PNG file in the save area.
#pragma once

#include <cstdint>

// w x h pixels of 4 bytes (R, G, B, A), rows top-down; false when the file cannot be
// written (a libpng failure also prints its stage on the debug console).
bool WritePNG32(const char* name, const void* pixels, int w, int h);
