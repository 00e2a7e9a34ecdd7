// Image blobs made by the tests: PNG files of every colour type and bit depth
// (written with libpng), "RAW " blobs and PVR textures.
#pragma once

#include <png.h>

#include <cstdint>
#include <vector>

struct PNGSpec {
    int width = 0, height = 0;
    int colourType = PNG_COLOR_TYPE_RGBA;
    int bitDepth = 8;
    std::vector<unsigned char> rows;  // packed samples, rows top first
    std::vector<png_color> palette{};
    std::vector<unsigned char> paletteAlpha{};  // tRNS of a palette image
    bool hasTransparentColour = false;          // tRNS of a grey or RGB image
    png_color_16 transparentColour{};
};

std::vector<unsigned char> EncodePNG(const PNGSpec& spec);
std::vector<unsigned char> RGBA8PNG(int width, int height, const std::vector<uint32_t>& pixels);
std::vector<unsigned char> RawBlob(int width, int height, int format, const std::vector<unsigned char>& texels);
std::vector<unsigned char> RawRGBA(int width, int height, const std::vector<uint32_t>& pixels);

// 4 x 4: top-left red, top-right green, bottom-left blue, bottom-right white, 2 x 2 each.
std::vector<uint32_t> Quadrants();
std::vector<uint32_t> Solid(int width, int height, uint32_t pixel);

// A PVR texture whose blocks all hold the same modulation word and colour word.
std::vector<unsigned char> UniformPVR(int width, int height, bool twoBit, uint32_t modulation, uint32_t colours);
