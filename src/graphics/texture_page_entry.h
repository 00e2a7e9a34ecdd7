// One texture-page entry: where a picture sits on a page texture and how it is drawn.
#pragma once

#include <cstdint>

// One texture-page entry, read in place from the game file (2-byte aligned there).
struct KVTPageEntry {
    int16_t x, y, w, h;             // source rectangle on the page texture
    int16_t xoffset, yoffset;       // where the cropped picture sits in the full frame
    int16_t cropWidth, cropHeight;  // the size it is drawn at
    int16_t ow, oh;                 // the full frame's size
    int16_t tp;                     // texture index; the texture's id once TXTR has loaded
};
static_assert(sizeof(KVTPageEntry) == 22, "a texture-page entry is eleven int16");
