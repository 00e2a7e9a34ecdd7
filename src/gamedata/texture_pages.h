// Texture-page entries and the game file's textures: the TPAG and TXTR chunks.
#pragma once

#include "foundation/game_file.h"
#include "graphics/texture_page_entry.h"

#include <cstdint>
#include <vector>

// The texture pages of the loaded game; TPAG_Reset starts them again.
struct TexturePageState {
    // The entries of the texture-page chunk, in list order (null for a null entry).
    KVTPageEntry** g_pTexturePageChunk = nullptr;
    int g_TexturePageCount = 0;
    // The texture ids made for the texture chunk's pages, in page order.
    int* g_KVTextures = nullptr;
    int g_KVTextureCount = 0;
    // Each page's image data and its real extent: from its offset to the next page's data
    // or the end of the texture chunk.
    const uint8_t** g_KVTextureData = nullptr;
    int* g_KVTextureDataLength = nullptr;
    // What the pointers above show.
    std::vector<KVTPageEntry*> s_entries;
    std::vector<int> s_textures;
    std::vector<const uint8_t*> s_blobs;
    std::vector<int> s_blobLengths;
};
extern TexturePageState g_TexturePages;

// The entry stored at a file offset: null (and a fault) when the offset is 0, outside
// the file or not 2-byte aligned. Sprites, backgrounds and fonts resolve their frames
// through it.
KVTPageEntry* TPageEntry_At(GameFileView& file, uint32_t offset);

// Drops the pages and the texture handles made for them.
void TPAG_Reset();
bool TPAG_Load(GameFileView& file, uint32_t body, uint32_t size);
