// The built-in images: a table of "RAW " blobs inside the program (the particle
// shapes and the debug font page), generated at build time by tools/romdisk.
#pragma once

#include <cstdint>

struct Texture;

class RomDisk {
public:
    static void Init(const unsigned char* table);
    // Blob i, or null past the table.
    static unsigned char* Load(int i);
    static unsigned Size(int i);
    // A texture made from blob i (the blob stays the program's), or null past the table.
    static Texture* LoadTexture(int i);

    static const unsigned char* ms_pRomDiskBase;
};

// The built-in table as the build made it.
extern const unsigned char g_RomDiskData[];

// Entry 15 is the debug font page (256 x 128, glyphs white on transparent); per character
// code 32-136 its glyph's x, y, width and height on the page. The advance is the width.
constexpr int kRomDiskDebugFont = 15;
constexpr int kDebugFontFirstChar = 32;
constexpr int kDebugFontLastChar = 136;
extern const unsigned char g_DebugFontGlyphs[kDebugFontLastChar - kDebugFontFirstChar + 1][4];
