// Fonts from font files: FreeType renders each character at the font's pixel size, and
// the glyphs are laid out in rows on one sheet of white pixels whose alpha is coverage.
// Every glyph's rectangle is one line high (ascender to descender), the glyph drawn at
// its baseline inside it, so text lines up when the rectangles are placed at the pen.
#include "project.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <memory>

namespace gamepack {
namespace {

struct FreeTypeLibrary {
    FT_Library library = nullptr;
    ~FreeTypeLibrary()
    {
        if (library) FT_Done_FreeType(library);
    }
};

struct FreeTypeFace {
    FT_Face face = nullptr;
    ~FreeTypeFace()
    {
        if (face) FT_Done_Face(face);
    }
};

struct Rendered {
    int ch = 0;
    int width = 0, rows = 0;
    int left = 0, top = 0;  // bitmap offset from the pen and above the baseline
    int advance = 0;
    std::vector<uint8_t> coverage;
};

constexpr int kSheetWidth = 512;
constexpr int kGap = 1;

}  // namespace

bool RasteriseFont(const std::string& path, Font& font, std::string& error)
{
    std::string bytes, why;  // outlives the face, which reads from it
    if (!ReadFile(path, bytes, why)) return error = "cannot read " + path + ": " + why, false;
    FreeTypeLibrary ft;
    if (FT_Init_FreeType(&ft.library)) return error = "FreeType could not start", false;
    FreeTypeFace face;
    if (FT_New_Memory_Face(ft.library, reinterpret_cast<const FT_Byte*>(bytes.data()), FT_Long(bytes.size()), 0,
                           &face.face))
        return error = path + ": not a font file FreeType reads", false;
    if (font.size <= 0 || FT_Set_Pixel_Sizes(face.face, 0, FT_UInt(font.size)))
        return error = path + ": cannot be set to " + std::to_string(font.size) + " pixels", false;
    if (font.face.empty()) font.face = face.face->family_name ? face.face->family_name : "";

    const FT_Size_Metrics& metrics = face.face->size->metrics;
    const int ascender = int((metrics.ascender + 63) >> 6);
    const int lineHeight = std::max(1, ascender - int(metrics.descender >> 6));
    const FT_Int32 flags =
        FT_LOAD_RENDER | (font.antialias > 0 ? FT_LOAD_TARGET_NORMAL : (FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME));

    std::vector<Rendered> glyphs;
    for (int ch = font.first; ch <= font.last; ++ch) {
        if (FT_Get_Char_Index(face.face, FT_ULong(ch)) == 0 && ch != 32) continue;
        if (FT_Load_Char(face.face, FT_ULong(ch), flags)) continue;
        const FT_GlyphSlot slot = face.face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        Rendered r;
        r.ch = ch;
        r.width = int(bitmap.width);
        r.rows = int(bitmap.rows);
        r.left = slot->bitmap_left;
        r.top = slot->bitmap_top;
        r.advance = int((slot->advance.x + 32) >> 6);
        r.coverage.assign(size_t(r.width) * size_t(r.rows), 0);
        for (int y = 0; y < r.rows; ++y)
            for (int x = 0; x < r.width; ++x) {
                const uint8_t* row = bitmap.buffer + ptrdiff_t(y) * bitmap.pitch;
                uint8_t value =
                    bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] >> (7 - (x & 7))) & 1) * 255 : row[x];
                r.coverage[size_t(y) * size_t(r.width) + size_t(x)] = value;
            }
        glyphs.push_back(std::move(r));
    }
    if (glyphs.empty())
        return error = path + ": has none of the characters " + std::to_string(font.first) + " to " +
                       std::to_string(font.last),
               false;

    // Rows of glyph rectangles, each one line high; the bitmap's left edge is the
    // rectangle's left edge, so the offset is the bitmap's left bearing. The sheet is
    // widened for a glyph wider than its usual width.
    int sheetWidth = kSheetWidth;
    for (const Rendered& r : glyphs) sheetWidth = std::max(sheetWidth, r.width);
    int x = 0, y = 0;
    font.glyphs.clear();
    for (const Rendered& r : glyphs) {
        const int w = std::max(r.width, 0);
        if (x + w > sheetWidth) {
            x = 0;
            y += lineHeight + kGap;
        }
        font.glyphs.push_back(Glyph{r.ch, x, y, w, lineHeight, r.advance, r.left});
        x += w + kGap;
    }
    font.sheet.width = sheetWidth;
    font.sheet.height = y + lineHeight;
    font.sheet.rgba.assign(size_t(font.sheet.width) * size_t(font.sheet.height) * 4, 0);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Rendered& r = glyphs[i];
        const Glyph& g = font.glyphs[i];
        for (int py = 0; py < r.rows; ++py) {
            const int sy = g.y + ascender - r.top + py;
            if (sy < g.y || sy >= g.y + g.h) continue;
            for (int px = 0; px < r.width; ++px) {
                uint8_t* p = &font.sheet.rgba[(size_t(sy) * size_t(font.sheet.width) + size_t(g.x + px)) * 4];
                p[0] = p[1] = p[2] = 255;
                p[3] = r.coverage[size_t(py) * size_t(r.width) + size_t(px)];
            }
        }
    }
    return true;
}

}  // namespace gamepack
