// CBitmap32: the CPU-side 32-bit image that sprites and backgrounds keep their frames in
// when they are made or changed at run time. Pixels are words whose bytes in memory are
// R, G, B, A (the order of every read-back and of the textures), rows top-down, no padding.
#pragma once

#include <cstdint>

class CStream;
class IBitmap;
struct tagKVRECT;

struct CBitmap32Pixels {
    int length;        // bytes: width x height x 4 whenever the image exists
    uint32_t* pixels;  // a managed block, owned
};

class CBitmap32 {
public:
    // Reads the stream record (version 540 or 800; any other gives an empty image).
    explicit CBitmap32(CStream* stream);
    CBitmap32(const CBitmap32& other);
    // The sub-rectangle of other at (x, y) of w x h; empty when it does not fit.
    CBitmap32(const CBitmap32* other, int x, int y, int w, int h);
    // w x h (at least 1 x 1) of the script colour 0x00BBGGRR, opaque.
    CBitmap32(int w, int h, uint32_t colour);
    // A gradient from colour1 to colour2 of kind 0-5 (along x, along y, to the nearest
    // edge, concentric ellipses, to the nearer vertical edge, to the nearer horizontal edge).
    CBitmap32(int w, int h, uint32_t colour1, uint32_t colour2, int kind);
    // Opaque from a 24-bit or 32-bit bitmap (other formats and null give an empty image),
    // then background removal and, with it, edge smoothing.
    CBitmap32(IBitmap* bitmap, bool removeBack, bool smooth);
    CBitmap32(IBitmap* bitmap, bool removeBack, bool smooth, bool keepAlpha);
    // Keeps the alpha of a 32-bit bitmap (other formats give an empty image); n is not used.
    CBitmap32(IBitmap* bitmap, bool removeBack, bool smooth, int n);
    virtual ~CBitmap32();
    CBitmap32& operator=(const CBitmap32&) = delete;

    void Assign(const CBitmap32& other);
    // Pixels of the bottom-left pixel's colour become transparent, then ImproveBoundary.
    void RemoveBackground();
    void SmoothEdges();
    // Transparent pixels take the colour of a visible neighbour, for filtering.
    void ImproveBoundary();
    // Each alpha becomes at most the mean of other's first three bytes there.
    void SetAlphaFromBitmap(const CBitmap32* other);
    // Nearest-neighbour resize in place.
    void Stretch(int w, int h);
    // A new managed rectangle of the visible pixels that the caller frees.
    tagKVRECT* BoundingBox() const;
    // New bitmaps (format 6 with bytes 0-2, format 7 with all four), null when empty.
    IBitmap* CreateBitmap24() const;
    IBitmap* CreateBitmap32() const;
    // Writes the version-540 record.
    void SaveToStream(CStream* stream) const;

    bool Exists() const { return m_exists; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    CBitmap32Pixels* GetData() { return &m_data; }
    const uint32_t* Pixels() const { return m_data.pixels; }

private:
    CBitmap32() = default;
    // False (an empty image) for sizes whose byte length does not fit an int.
    bool Allocate(int w, int h, bool clear);
    void Release();
    // Fills from a locked 24-bit or 32-bit bitmap; false for any other format.
    bool ReadBitmap(IBitmap* bitmap, bool keepAlpha);
    void Finish(bool removeBack, bool smooth);

    bool m_exists = false;
    int m_width = 0;
    int m_height = 0;
    CBitmap32Pixels m_data = {0, nullptr};
};

namespace Graphics_Bitmap32 {
// Mixes two script colours per channel in double precision, rounded to nearest.
uint32_t Color_Merge(uint32_t c1, uint32_t c2, double f);
}  // namespace Graphics_Bitmap32
