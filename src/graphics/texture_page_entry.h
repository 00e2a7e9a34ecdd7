// A texture-page entry: the rectangle of a texture page that holds one sprite frame,
// background or font, as the game file's texture-page chunk stores it.
#pragma once

#include <cstdint>

struct KVTPageEntry {
    int16_t x, y, w, h;              // source rectangle on the page texture
    int16_t xoffset, yoffset;        // where the cropped picture sits in the full frame
    int16_t cropWidth, cropHeight;   // the size it is drawn at
    int16_t ow, oh;                  // the full frame's size
    int16_t tp;                      // the page's texture id once the textures have loaded
};
static_assert(sizeof(KVTPageEntry) == 22, "a texture-page entry is eleven int16");
