// Sprites: numbered images of one or more frames with an origin, a bounding box and, for
// precise sprites, one collision mask per frame. Game-file sprites draw their frames from
// the game's texture pages; sprites made while the game runs keep a CBitmap32 and a
// texture per frame. The table of sprites and their names lives here too.
#pragma once

#include "foundation/game_file.h"
#include "foundation/rect.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CBitmap32;
class IBitmap;
class IBitmapLoader;
struct KVTPageEntry;

// Bounding-box modes.
enum { BBOX_MODE_AUTOMATIC = 0, BBOX_MODE_FULL = 1, BBOX_MODE_MANUAL = 2 };

class CSprite {
public:
    CSprite();
    virtual ~CSprite();
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    // The defaults: 1 x 1, transparent, preloaded, precise, no frames, no masks.
    void Clear();

    // ---- Building ----
    // One record of the sprite chunk at the file offset; false (with a fault on the
    // file) when the record does not fit the file.
    bool LoadFromChunk(GameFileView& file, uint32_t record);
    // A PNG strip from the save area, else the bundle; false when neither has it or it
    // does not decode.
    bool LoadFromFile(const char* path, int frames, bool precise, bool transparent, bool smooth, bool preload,
                      int xorigin, int yorigin, bool keepAlpha);
    bool LoadFromPNGData(const void* data, int length, int frames, bool precise, bool transparent, bool smooth,
                         int xorigin, int yorigin, bool keepAlpha);
    void LoadStrip(IBitmapLoader* loader, bool transparent, bool smooth, int frames, bool keepAlpha);
    void CreateFromBitmap(IBitmap* bitmap, bool precise, bool transparent, bool smooth, bool preload, int xorigin,
                          int yorigin, bool keepAlpha);
    void AddFromBitmap(IBitmap* bitmap, bool transparent, bool smooth, bool keepAlpha);
    void AddFromSprite(const CSprite* other);
    void SetAlphaFromSprite(const CSprite* other);
    void Assign(const CSprite* other);
    void InitTexture();
    void InitLocalTPE();
    void FreeTexture();
    // Frame pixels of a game-file sprite from its texture pages, at the full (untrimmed)
    // size; false when a page cannot be read.
    bool GenerateBitmapData();
    // Drops borrowed page entries (a duplicate that now has pixels of its own).
    void DropBorrowedPageEntries();

    // ---- Bounding box and masks ----
    void SetBoundingBox(const tagKVRECT& rect);
    void SetBoundingBoxMode(int mode);
    void ComputeBoundingBox();
    void SetCollisionChecking(bool precise);
    void CreateMask();
    void FreeMask();
    void ComputeCollisionMask() { CreateMask(); }
    void SetPrecise(bool precise) { m_precise = precise; }

    // ---- Pixel tests (room pixels; the instance's position already rounded) ----
    bool PreciseCollision(int frame, const tagKVRECT& box, int x, int y, float xscale, float yscale, float angle,
                          const CSprite* other, int otherFrame, const tagKVRECT& otherBox, int ox, int oy,
                          float oxscale, float oyscale, float oangle) const;
    bool PreciseCollisionPoint(int frame, const tagKVRECT& box, int x, int y, float xscale, float yscale, float angle,
                               int px, int py) const;
    bool PreciseCollisionRectangle(int frame, const tagKVRECT& box, int x, int y, float xscale, float yscale,
                                   float angle, const tagKVRECT& rect) const;
    bool PreciseCollisionEllipse(int frame, const tagKVRECT& box, int x, int y, float xscale, float yscale, float angle,
                                 const tagKVRECT& rect) const;
    bool PreciseCollisionLine(int frame, const tagKVRECT& box, int x, int y, float xscale, float yscale, float angle,
                              int x1, int y1, int x2, int y2) const;

    // ---- Drawing (angles in degrees; frame numbers wrap, negative ones included) ----
    void Draw(int frame, float x, float y, float xscale, float yscale, float angle, uint32_t colour, float alpha) const;
    void DrawSimple(int frame, float x, float y) const;
    void DrawStretched(int frame, float x, float y, float w, float h, uint32_t colour, float alpha) const;
    void DrawPart(int frame, float left, float top, float w, float h, float x, float y, float xscale, float yscale,
                  uint32_t colour, float alpha) const;
    void DrawGeneral(int frame, float left, float top, float w, float h, float x, float y, float xscale, float yscale,
                     float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha) const;
    void DrawTiled(int frame, float x, float y, float xscale, float yscale, bool htiled, bool vtiled, float left,
                   float top, float w, float h, uint32_t colour, float alpha) const;
    void DrawPos(int frame, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                 uint32_t colour, float alpha) const;

    // ---- Queries ----
    // A texture-page-entry handle of the wrapped frame when the sprite has page entries,
    // else the frame's texture id; -1 without frames.
    int64_t GetTexture(int frame) const;
    // A new copy of the frame's pixels, or null (frame out of range, no frame bitmaps).
    CBitmap32* GetBitmap32(int frame) const;
    // The frame's visible box: the page entry's draw rectangle, or the opaque pixels of
    // its bitmap; all zero for a frame out of range.
    tagKVRECT GetBoundingBoxImg(int frame) const;
    // The frame index of a frame number: wrapped onto the frames, negative ones included.
    int WrapFrame(int frame) const;
    // The page entry of a frame index, or null.
    KVTPageEntry* PageEntry(int index) const;
    const CBitmap32* FrameBitmap(int index) const;
    bool HasPageEntries() const { return !m_pageEntries.empty(); }
    bool BorrowsPageEntries() const { return !m_pageEntries.empty() && !m_ownsPageEntries; }
    int FrameBitmapCount() const { return m_numBitmaps; }
    // The mask bytes of a frame number (taken modulo the mask count), or null.
    const uint8_t* Mask(int frame) const;
    // The same mask a bit a pixel: rows of `stride` words, pixel x at bit x % 64 of word
    // x / 64, each row closed by a zero word; null where Mask(frame) is null. False when
    // there are none of the sprite's present size (then the bytes are read).
    bool MaskBits(int frame, const uint64_t** rows, size_t* stride) const;

    int GetCount() const { return m_numb; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetXOrigin() const { return m_xorigin; }
    int GetYOrigin() const { return m_yorigin; }
    void SetOrigin(int x, int y)
    {
        m_xorigin = x;
        m_yorigin = y;
    }
    int GetMaxRadius() const { return m_maxradius; }
    int GetBBoxMode() const { return m_bboxmode; }
    const tagKVRECT& GetBoundingBox() const { return m_bbox; }
    bool GetPrecise() const { return m_precise; }
    bool GetTransparent() const { return m_transparent; }
    bool GetSmooth() const { return m_smooth; }
    bool GetPreload() const { return m_preload; }
    bool MasksPresent() const { return m_maskExists; }
    int MaskCount() const { return int(m_masks.size()); }

private:
    void ComputeMaxRadius();
    void FreeLocalTPE();
    bool BorrowedFrames() const { return BorrowsPageEntries() && m_bitmaps.empty(); }
    // Masks from the frame bitmaps (run-time sprites) or from the texture pages.
    bool MasksFromPixels(const std::vector<std::vector<uint32_t>>& frames);
    // Makes the masks a bit a pixel afresh from the bytes; each change of m_masks calls it.
    void PackMaskBits();
    bool GrabFramePixels(int index, std::vector<uint32_t>& pixels) const;
    void AppendBitmap(std::unique_ptr<CBitmap32> bitmap);
    void Rebuild();

    int m_bboxmode = 0;
    tagKVRECT m_bbox = {0, 0, 0, 0};
    int m_numb = 0;
    int m_width = 1, m_height = 1;
    int m_xorigin = 0, m_yorigin = 0;
    int m_maxradius = 0;
    bool m_precise = true;
    bool m_maskExists = false;
    bool m_transparent = true;
    bool m_smooth = false;
    bool m_preload = true;
    bool m_ownsPageEntries = false;
    std::vector<std::vector<uint8_t>> m_masks;        // width x height bytes each, 1 = solid
    std::vector<std::vector<uint8_t>> m_fileMasks;    // the masks the game file gave, kept for good
    std::vector<uint64_t> m_maskBits;                 // the masks' rows a bit a pixel, frame after frame
    std::vector<size_t> m_maskBitsStart;              // each mask's first word there, SIZE_MAX for none
    size_t m_maskBitsStride = 0;                      // words a row
    int m_maskBitsWidth = -1, m_maskBitsHeight = -1;  // the size they were made at; -1: none
    tagKVRECT m_autoBox = {0, 0, 0, 0};               // the automatic box of game-file frames
    int m_numBitmaps = 0;
    std::vector<std::unique_ptr<CBitmap32>> m_bitmaps;
    std::vector<int> m_textures;                                // one per frame bitmap, -1 where freed
    std::vector<KVTPageEntry*> m_pageEntries;                   // empty: none
    std::vector<std::unique_ptr<KVTPageEntry>> m_localEntries;  // the owned ones
};

// ---- The sprite table ----
extern int g_NumberOfSprites;
// The room area being drawn, in room pixels; Draw culls sprites against it. Everything
// until the room drawing sets it.
extern tagKVRECT g_roomExtents;

void Sprite_Reset();
bool Sprite_Load(GameFileView& file, uint32_t body, uint32_t size);
int Sprite_Number();
void Sprite_InitTextures();
void Sprite_FreeTextures();
void Sprite_Free();
void FINALIZE_Sprite_Main();

bool Sprite_Exists(int index);
CSprite* Sprite_Data(int index);
// The name, or "<undefined>" for a missing sprite; null for a nameless one.
const char* Sprite_Name(int index);
int Sprite_Find(const char* name);
// The texture handle of a sprite's frame (see CSprite::GetTexture); -1 for a missing sprite.
int64_t Sprite_GetTexture(int index, int subimage);

int Sprite_Add(const char* path, int frames, bool precise, bool transparent, bool smooth, bool preload, int xorigin,
               int yorigin);
bool Sprite_Replace(int index, const char* path, int frames, bool precise, bool transparent, bool smooth, bool preload,
                    int xorigin, int yorigin);
int Sprite_Add_Alpha(const char* path, int frames, bool precise, bool preload, int xorigin, int yorigin);
bool Sprite_Replace_Alpha(int index, const char* path, int frames, bool precise, bool preload, int xorigin,
                          int yorigin);
bool Sprite_Delete(int index);
int Sprite_Duplicate(int index);
bool Sprite_Assign(int index, int source);
int Sprite_AddEmpty();
// Names a slot (tables filled by hand in tests).
void Sprite_SetName(int index, const char* name);

// The completion of the download that Sprite_Add starts for an "http://" or "https://"
// address: fills the sprite from the PNG bytes when they decode and answers the
// image-loaded event (60) with "filename", "id" and "status" (0 loaded, -1 not).
struct SpriteDownload {
    int index;
    int frames;
    int xorigin, yorigin;
    int flags;  // bit 0 precise, 1 transparent, 2 smooth, 3 preload
};
int ASYNCFunc_SpriteAdd(const char* url, const SpriteDownload& request, const void* data, int length, int* mapOut);
// Starts that download, whose completion calls ASYNCFunc_SpriteAdd. The networking layer
// installs it when its built-ins register; until then an address gives its empty sprite
// and nothing more.
typedef void (*SpriteDownloadHook)(const char* url, const SpriteDownload& request);
// Installs the hook; returns the one it replaces.
SpriteDownloadHook Sprite_SetDownloadHook(SpriteDownloadHook hook);
