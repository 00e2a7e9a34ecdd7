// Fonts: numbered resources that turn 16-bit characters into glyphs (rectangles on a
// glyph sheet with an advance and an offset). They come from the game file's font chunk,
// from a sprite whose frames are the glyphs, from a system font description (which has
// no rasteriser here and so no glyphs) or, for the default text, from the built-in debug
// font. The table of fonts and their names lives here too.
#pragma once

#include "foundation/game_file.h"

#include <cstdint>
#include <string>
#include <vector>

struct KVTPageEntry;

// One glyph: the rectangle on the sheet (for a sprite font, width holds the frame index),
// how far the pen advances after it and how far right of the pen its rectangle starts.
struct KVGlyph {
    uint16_t ch;
    int16_t x, y, w, h;
    int16_t shift;
    int16_t offset;
    int16_t unused;
};

class CFontTS {
public:
    // An empty font, filled by LoadFromChunk.
    CFontTS();
    // A system font description: no glyphs on this platform.
    CFontTS(const char* name, int size, bool bold, bool italic, int first, int last);
    // A sprite font; characters (UTF-8) names the character of each frame in order.
    CFontTS(int spriteIndex, const char* characters, bool proportional, int separation);
    // The debug font: per character first..last its x, y, width, height on a 256 x 128
    // texture with the given texture id.
    CFontTS(const unsigned char (*glyphTable)[4], int first, int last, int textureId);
    virtual ~CFontTS();
    CFontTS(const CFontTS&) = delete;
    CFontTS& operator=(const CFontTS&) = delete;

    void Clear();
    bool LoadFromChunk(GameFileView& file, uint32_t record);
    void InitTexture();
    void FreeTexture();
    // Rasterising a system font has no platform behind it here.
    void CreateIt() {}

    // The glyph of a character, or null (binary search of the table by character code).
    const KVGlyph* GetGlyph(uint16_t ch) const;
    // The glyph's shift; a missing character counts as the table's first glyph; 0 without glyphs.
    int GetShift(uint16_t ch) const;
    // The sum of the shifts up to the terminating 0 (the x scale not applied).
    int TextWidth(const uint16_t* text) const;
    // The tallest glyph's height (the text is not examined).
    int TextHeight(const uint16_t*) const { return m_maxHeight; }

    // One line of text, the pen starting at (x, y), the top of the line; angles in degrees,
    // colours 0x00BBGGRR, alpha 0..1.
    void Draw_String(float x, float y, const uint16_t* text, uint32_t colour, float alpha) const;
    void Draw_String_Transformed(float x, float y, const uint16_t* text, float xscale, float yscale, float angle,
                                 uint32_t colour, float alpha) const;
    void Draw_String_Color(float x, float y, const uint16_t* text, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                           float alpha) const;
    void Draw_String_Transformed_Color(float x, float y, const uint16_t* text, float xscale, float yscale, float angle,
                                       uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha) const;

    const char* GetName() const { return m_hasName ? m_name.c_str() : nullptr; }
    int GetSize() const { return m_size; }
    bool GetBold() const { return m_bold; }
    bool GetItalic() const { return m_italic; }
    int GetFirst() const { return int(m_first); }
    int GetLast() const { return m_last; }
    int GetCharset() const { return int(m_charset); }
    int GetAntialias() const { return m_antialias; }
    int GetSpriteIndex() const { return m_spriteIndex; }
    float GetXScale() const { return m_xscale; }
    float GetYScale() const { return m_yscale; }
    int GlyphCount() const { return int(m_glyphs.size()); }
    const KVGlyph& Glyph(int i) const { return m_glyphs[size_t(i)]; }
    const KVTPageEntry* PageEntry() const { return m_pTPE; }

    // The texture the glyph sheet is drawn from, with the sheet's place on it.
    struct Sheet;
    int TextureId() const { return m_texture; }

private:
    friend class SpriteFontBuilder;
    bool FindSheet(Sheet& sheet) const;
    void DrawSpriteString(float x, float y, const uint16_t* text, float xscale, float yscale, float angle, bool turned,
                          uint32_t colour, float alpha) const;
    void DrawColourGlyphs(float x, float y, const uint16_t* text, float xscale, float yscale, float angle, uint32_t c1,
                          uint32_t c2, uint32_t c3, uint32_t c4, float alpha) const;
    // Per glyph, whether the texels of the sheet's texture around its rectangle are all
    // transparent (read from the texture once for it); null when they cannot be read.
    const std::vector<uint8_t>* BareGlyphs(const Sheet& sheet) const;

    std::string m_name;
    bool m_hasName = false;
    int m_size = 12;
    bool m_bold = false, m_italic = false;
    uint32_t m_charset = 0;
    int m_antialias = 0;
    uint32_t m_first = 32;
    int m_last = 128;
    int m_spriteIndex = -1;
    int m_sheetWidth = 0, m_sheetHeight = 0;
    int m_maxHeight = 0;
    std::vector<uint8_t> m_sheet;  // sheet width x height alpha bytes (fonts rasterised at run time)
    int m_texture = -1;
    const KVTPageEntry* m_pTPE = nullptr;  // borrowed, or m_ownEntry's
    KVTPageEntry* m_ownEntry = nullptr;    // the debug font's own entry
    std::vector<KVGlyph> m_glyphs;
    float m_xscale = 1.0f, m_yscale = 1.0f;
    mutable std::vector<uint8_t> m_bareGlyphs;        // BareGlyphs' answer
    mutable const void* m_bareGlyphsTexture = nullptr;  // for the texture it was read from
};

// The number of 16-bit characters before the terminating 0.
int kvwcslen(const uint16_t* text);

// ---- The font table ----
// The code-page table at the end of the font chunk: 256 character codes, or null.
extern const uint16_t* g_pFontCodePageTranslation;

void Font_Reset();
bool Font_Load(GameFileView& file, uint32_t body, uint32_t size);
int Font_Number();
// Slots the table has room for (it grows by 5 when full).
int Font_Capacity();
void Font_InitTextures();
void Font_FreeTextures();
void FINALIZE_Font_Main();

bool Font_Exists(int index);
CFontTS* Font_Data(int index);
// The name, or "<undefined>" for a missing font.
const char* Font_Name(int index);
int Font_Find(const char* name);

int Font_Add(const char* name, int size, bool bold, bool italic, int first, int last);
int Font_AddSprite(int spriteIndex, int first, bool proportional, int separation);
int Font_AddSpriteExt(int spriteIndex, const char* characters, bool proportional, int separation);
bool Font_Replace(int index, const char* name, int size, bool bold, bool italic, int first, int last);
bool Font_ReplaceSprite(int index, int spriteIndex, int first, bool proportional, int separation);
bool Font_ReplaceSpriteExt(int index, int spriteIndex, const char* characters, bool proportional, int separation);
bool Font_Delete(int index);
// Names a slot (tables filled by hand in tests).
void Font_SetName(int index, const char* name);
