// Reading PNG files back with libpng, and a save area of a test's own.
#pragma once

#include "library/file_paths.h"

#include <cstdint>
#include <string>
#include <vector>

struct PNGFile {
    bool ok = false;
    int width = 0, height = 0;
    int bitDepth = 0, colourType = -1;
    std::vector<uint32_t> pixels;  // bytes R, G, B, A; filled for 8-bit RGBA files

    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

PNGFile ReadPNG(const std::string& path);

// A save area of its own in a temporary folder while alive (the XDG data home and the
// game's folder name), removed afterwards.
class TemporarySaveArea {
public:
    TemporarySaveArea();
    ~TemporarySaveArea();
    TemporarySaveArea(const TemporarySaveArea&) = delete;
    TemporarySaveArea& operator=(const TemporarySaveArea&) = delete;

private:
    std::string m_root;
    std::string m_oldDataHome;
    bool m_hadDataHome;
};
