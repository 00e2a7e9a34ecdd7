// Backgrounds: numbered single images that rooms lay behind and in front of their
// instances, that tiles cut their pieces from and that scripts draw. Game-file
// backgrounds draw from a texture-page entry; run-time ones keep a CBitmap32 and a
// texture of their own. The table of backgrounds and their names lives here too.
#pragma once

#include "foundation/game_file.h"

#include <cstdint>
#include <memory>

class CBitmap32;
class IBitmap;
struct KVTPageEntry;

class CBackground {
public:
    CBackground();
    ~CBackground();
    CBackground(const CBackground&) = delete;
    CBackground& operator=(const CBackground&) = delete;

    void Clear();
    bool LoadFromChunk(GameFileView& file, uint32_t record);
    // The path is a full name already resolved to the save area or the bundle; false
    // (and the background unchanged) when it cannot be read or decoded.
    bool LoadFromFile(const char* path, bool transparent, bool smooth, bool preload, bool keepAlpha);
    void CreateFromBitmap(IBitmap* bitmap, bool transparent, bool smooth, bool preload, bool keepAlpha);
    void CreateColor(int width, int height, uint32_t colour, bool preload);
    void CreateGradient(int width, int height, uint32_t colour1, uint32_t colour2, int kind, bool preload);
    void SetAlphaFromBackground(const CBackground* other);
    void Assign(const CBackground* other);
    // Pixels of a game-file background from its texture page, at the full size of the
    // entry (a trimmed border comes back transparent); false when it has a bitmap already
    // or the page cannot be read.
    bool GenerateBitmapData();
    void InitTexture();
    void FreeTexture();

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    bool GetTransparent() const { return m_transparent; }
    bool Smooth() const { return m_smooth; }
    bool GetPreload() const { return m_preload; }
    // The page entry's handle when there is one, else the own texture id.
    int64_t GetTexture() const;
    KVTPageEntry* PageEntry() const { return m_pTPE; }
    int TextureId() const { return m_texture; }
    const CBitmap32* Bitmap() const { return m_bitmap.get(); }

    // Drawing; the origin is the top-left corner, angles are degrees.
    void DrawSimple(float x, float y) const;
    void Draw(float x, float y, float xscale, float yscale, float angle, uint32_t colour, float alpha) const;
    void DrawStretched(float x, float y, float w, float h, uint32_t colour, float alpha) const;
    void DrawPart(float left, float top, float w, float h, float x, float y, float xscale, float yscale,
                  uint32_t colour, float alpha) const;
    void DrawGeneral(float left, float top, float w, float h, float x, float y, float xscale, float yscale, float angle,
                     uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha) const;
    void DrawTiled(float x, float y, float xscale, float yscale, bool htiled, bool vtiled, float left, float top,
                   float w, float h, uint32_t colour, float alpha) const;

private:
    int m_width = 0, m_height = 0;
    bool m_transparent = false, m_smooth = false, m_preload = false;
    int m_texture = -1;
    std::unique_ptr<CBitmap32> m_bitmap;
    KVTPageEntry* m_pTPE = nullptr;  // borrowed from the game file
};

// ---- The background table ----
void Background_Reset();
bool Background_Load(GameFileView& file, uint32_t body, uint32_t size);
int Background_Number();
void Background_InitTextures();
void Background_FreeTextures();
void Background_Free();
void FINALIZE_Background();

bool Background_Exists(int index);
CBackground* Background_Data(int index);
// The name, or "<undefined>" for a missing background; null for a nameless one.
const char* Background_Name(int index);
int Background_Find(const char* name);
// The texture handle (see CBackground::GetTexture); -1 for a missing background.
int64_t Background_GetTexture(int index);

int Background_Add(const char* path, bool transparent, bool smooth, bool preload);
bool Background_Replace(int index, const char* path, bool transparent, bool smooth, bool preload);
int Background_Add_Alpha(const char* path, bool preload);
bool Background_Replace_Alpha(int index, const char* path, bool preload);
bool Background_Delete(int index);
int Background_Duplicate(int index);
bool Background_Assign(int index, int source);
int Background_AddEmpty();
// Names a slot (tables filled by hand in tests).
void Background_SetName(int index, const char* name);
