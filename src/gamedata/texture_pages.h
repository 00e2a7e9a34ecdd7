// Texture-page entries and the game file's textures: the TPAG and TXTR chunks.
#pragma once

#include "gamedata/game_file.h"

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

// The entries of the texture-page chunk, in list order (null for a null entry).
extern KVTPageEntry** g_pTexturePageChunk;
extern int g_TexturePageCount;
// The texture ids made for the texture chunk's pages, in page order.
extern int* g_KVTextures;
extern int g_KVTextureCount;
// Each page's image data and its real extent: from its offset to the next page's data
// or the end of the texture chunk.
extern const uint8_t** g_KVTextureData;
extern int* g_KVTextureDataLength;

// The entry stored at a file offset: null (and a fault) when the offset is 0, outside
// the file or not 2-byte aligned. Sprites, backgrounds and fonts resolve their frames
// through it.
KVTPageEntry* TPageEntry_At(GameFileView& file, uint32_t offset);

void TPAG_Init();
bool TPAG_Load(GameFileView& file, uint32_t body, uint32_t size);
