// Drawing one line of text with a font: glyphs of a glyph sheet go straight into the
// vertex batch as quads (one reservation per line), glyphs of sprite fonts are drawn as
// sprite frames; the colour forms spread four corner colours across the line.
#include "gamedata/font.h"

#include "foundation/memory_manager.h"
#include "gamedata/sprite.h"
#include "gamedata/texture_pages.h"
#include "graphics/colour.h"
#include "graphics/graphics.h"
#include "graphics/graphics_3d.h"
#include "graphics/render_states.h"
#include "graphics/texture.h"
#include "graphics/texture_table.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kDegToRad = 0.017453292f;
constexpr int kSpace = 32;
// Characters per vertex reservation: a line longer than one batch holds is drawn in pieces.
constexpr int kCharsPerReservation = 1024;
// BareGlyphs' answers: the ring round the glyph is transparent as a clamped sampler reads
// it, and as any sampler reads it (the ring lies inside the texture).
constexpr uint8_t kBareClamped = 1, kBareRepeated = 2;

uint32_t ColourWord(uint32_t colour, float alpha)
{
    const int a = std::clamp(int(alpha * 255.0f), 0, 255);
    return (colour & 0xFFFFFFu) | uint32_t(a) << 24;
}

struct Quad {
    float x[4], y[4];  // top-left, top-right, bottom-right, bottom-left
    float u0, v0, u1, v1;
};

void Put(SVertex_Float* v, const Quad& q, uint32_t colour)
{
    static constexpr int kOrder[6] = {0, 1, 2, 2, 3, 0};
    for (int i = 0; i < 6; ++i) {
        const int c = kOrder[i];
        const float u = (c == 1 || c == 2) ? q.u1 : q.u0, w = (c >= 2) ? q.v1 : q.v0;
        v[i] = SVertex_Float{q.x[c], q.y[c], GR_Depth, colour, u, w};
    }
}

void PutInvisible(SVertex_Float* v, uint32_t colour)
{
    for (int i = 0; i < 6; ++i) v[i] = SVertex_Float{0, 0, GR_Depth, colour, 0, 0};
}

// Corner colours of a glyph spanning [s, s + shift] of a line of total width w. A line of
// width 0 has no span to spread over: it takes the start colours throughout.
struct Corners {
    uint32_t tl, tr, br, bl;
};
Corners GlyphCorners(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, int s, int shift, int w)
{
    const float f0 = w != 0 ? float(s) / float(w) : 0.0f, f1 = w != 0 ? float(s + shift) / float(w) : 0.0f;
    return {Color_Merge(c1, c2, f0), Color_Merge(c1, c2, f1), Color_Merge(c4, c3, f1), Color_Merge(c4, c3, f0)};
}
}  // namespace

struct CFontTS::Sheet {
    Texture* texture = nullptr;
    float ru = 0, rv = 0;
    const KVTPageEntry* entry = nullptr;  // null: the own texture
};

bool CFontTS::FindSheet(Sheet& sheet) const
{
    const TextureSlot* slot = m_pTPE ? TextureSlotInUse(m_pTPE->tp) : TextureSlotInUse(m_texture);
    if (!slot || !slot->texture) return false;
    sheet.texture = slot->texture;
    sheet.ru = slot->uScale;
    sheet.rv = slot->vScale;
    sheet.entry = m_pTPE;
    return true;
}

namespace {
// The glyph's rectangle on a page entry reaches `edge` texels beyond it on every side.
void GlyphUV(const KVGlyph& g, const CFontTS::Sheet& sheet, float edge, Quad& q);
}

void CFontTS::Draw_String(float x, float y, const uint16_t* text, uint32_t colour, float alpha) const
{
    Draw_String_Transformed(x, y, text, m_xscale, m_yscale, 0.0f, colour, alpha);
}

// A glyph's quad reaches half a pixel beyond its rectangle on every side, and its texture
// coordinates half a texel beyond the glyph's rectangle on the sheet, the scale staying
// the glyph's: scaled, turned, off the pixel grid or filtered linearly, the glyph's edge
// texels are then drawn with the whole of their filtered footprint instead of being cut
// at its edge. Drawn unscaled on whole pixels and sampled nearest, that border only adds
// one column and one row of the sheet's texels just outside the glyph (which side
// depends on how the rasterizer breaks ties at pixel centres); when those texels are all
// transparent and a transparent texel draws nothing, the glyph's bare rectangle draws the
// same pixels, some fifth fewer of them for text of 12 pixels.
const std::vector<uint8_t>* CFontTS::BareGlyphs(const Sheet& sheet) const
{
    if (m_bareGlyphsTexture == sheet.texture) return m_bareGlyphs.empty() ? nullptr : &m_bareGlyphs;
    m_bareGlyphsTexture = sheet.texture;
    m_bareGlyphs.clear();
    // The entry and the texels around it, as far as the texture reaches.
    const int texW = sheet.texture->width, texH = sheet.texture->height;
    const int left = std::max(sheet.entry->x - 1, 0), top = std::max(sheet.entry->y - 1, 0);
    const int right = std::min(sheet.entry->x + sheet.entry->w + 1, texW);
    const int bottom = std::min(sheet.entry->y + sheet.entry->h + 1, texH);
    if (right <= left || bottom <= top) return nullptr;
    const int w = right - left;
    uint32_t* pixels = Graphics::Texture_GrabRect(sheet.texture, left, top, w, bottom - top);
    if (!pixels) return nullptr;
    // Texel (x, y) of the texture as a clamped sampler reads it; false outside what was read.
    auto clear = [&](int x, int y) {
        x = std::clamp(x, 0, texW - 1) - left, y = std::clamp(y, 0, texH - 1) - top;
        return x >= 0 && y >= 0 && x < w && y < bottom - top && pixels[y * w + x] >> 24 == 0;
    };
    m_bareGlyphs.assign(m_glyphs.size(), 0);
    for (size_t i = 0; i < m_glyphs.size(); ++i) {
        // The ring of texels just outside the glyph's rectangle.
        const KVGlyph& g = m_glyphs[i];
        const int x0 = sheet.entry->x + g.x - 1, y0 = sheet.entry->y + g.y - 1, x1 = x0 + g.w + 1, y1 = y0 + g.h + 1;
        bool bare = g.w >= 0 && g.h >= 0;
        for (int x = x0; bare && x <= x1; ++x) bare = clear(x, y0) && clear(x, y1);
        for (int y = y0; bare && y <= y1; ++y) bare = clear(x0, y) && clear(x1, y);
        const bool inside = x0 >= 0 && y0 >= 0 && x1 < texW && y1 < texH;
        m_bareGlyphs[i] = uint8_t((bare ? kBareClamped : 0) | (bare && inside ? kBareRepeated : 0));
    }
    MemoryManager::Free(pixels);
    return &m_bareGlyphs;
}

void CFontTS::Draw_String_Transformed(float x, float y, const uint16_t* text, float xscale, float yscale, float angle,
                                      uint32_t colour, float alpha) const
{
    const int n = kvwcslen(text);
    if (n == 0) return;
    const bool turned = std::fabs(angle) >= 0.001f;
    if (m_spriteIndex >= 0) {
        DrawSpriteString(x, y, text, xscale, yscale, angle, turned, colour, alpha);
        return;
    }
    Sheet sheet;
    if (!FindSheet(sheet)) return;
    // States asked for now apply to this line: the reservation below would send them first.
    if (g_States.IsDirty()) Graphics::Flush();
    const std::vector<uint8_t>* bare = nullptr;
    if (!turned && xscale == 1.0f && yscale == 1.0f && sheet.entry && g_TextureScale == 1 && x == std::floor(x) &&
        y == std::floor(y) && Graphics::DrawsOnWholePixels() && Graphics::TransparentTexelsDrawNothing())
        bare = BareGlyphs(sheet);
    // Which of BareGlyphs' answers holds for the texture's wrapping now.
    const uint8_t bareBit = g_TextureWrapModeU == 1 && g_TextureWrapModeV == 1 ? kBareClamped : kBareRepeated;
    const uint32_t word = ColourWord(colour, alpha);
    const float theta = angle * kDegToRad, C = std::cos(theta), S = std::sin(theta);
    float penX = x, penY = y;
    for (int start = 0; start < n; start += kCharsPerReservation) {
        const int count = std::min(kCharsPerReservation, n - start);
        auto* v = static_cast<SVertex_Float*>(
            Graphics::AllocVerts(ePrimType_TriangleList, sheet.texture, sizeof(SVertex_Float), 6 * count));
        if (!v) return;
        int missing = 0;
        for (int i = start; i < start + count; ++i) {
            const KVGlyph* g = GetGlyph(text[i]);
            if (!g) {
                // Unturned lines keep an invisible quad in its place; turned ones give it back.
                if (!turned)
                    PutInvisible(v, word), v += 6;
                else
                    ++missing;
                continue;
            }
            // Half a pixel round the glyph, or none for a bare one.
            const float edge = bare && ((*bare)[size_t(g - m_glyphs.data())] & bareBit) ? 0.0f : 0.5f;
            Quad q;
            GlyphUV(*g, sheet, edge, q);
            if (!turned) {
                const float x0 = penX + float(g->offset) * xscale;
                const float l = x0 - edge, r = x0 + edge + float(g->w) * xscale;
                const float t = y - edge, b = y + edge + float(g->h) * yscale;
                q.x[0] = l, q.y[0] = t, q.x[1] = r, q.y[1] = t, q.x[2] = r, q.y[2] = b, q.x[3] = l, q.y[3] = b;
                penX += float(g->shift) * xscale;
            } else {
                const float x0 = penX + float(g->offset) * xscale * C, y0 = penY - float(g->offset) * xscale * S;
                const float W = float(g->w) * xscale, H = float(g->h) * yscale;
                q.x[0] = x0 - 0.5f, q.y[0] = y0 - 0.5f;
                q.x[1] = x0 + W * C - 0.5f, q.y[1] = y0 - W * S - 0.5f;
                q.x[2] = x0 + W * C + H * S + 0.5f, q.y[2] = y0 - W * S + H * C + 0.5f;
                q.x[3] = x0 + H * S + 0.5f, q.y[3] = y0 + H * C + 0.5f;
                penX += float(g->shift) * xscale * C;
                penY -= float(g->shift) * xscale * S;
            }
            Put(v, q, word);
            v += 6;
        }
        if (missing) Graphics::FreeVerts(6 * missing);
    }
}

namespace {
void GlyphUV(const KVGlyph& g, const CFontTS::Sheet& sheet, float edge, Quad& q)
{
    if (sheet.entry) {
        const float px = sheet.entry->x, py = sheet.entry->y;
        q.u0 = (px + g.x - edge) * sheet.ru;
        q.u1 = (px + g.x + g.w + edge) * sheet.ru;
        q.v0 = (py + g.y - edge) * sheet.rv;
        q.v1 = (py + g.y + g.h + edge) * sheet.rv;
    } else {
        q.u0 = g.x * sheet.ru;
        q.u1 = (g.x + g.w) * sheet.ru;
        q.v0 = g.y * sheet.rv;
        q.v1 = (g.y + g.h) * sheet.rv;
    }
}
}  // namespace

void CFontTS::DrawSpriteString(float x, float y, const uint16_t* text, float xscale, float yscale, float angle,
                               bool turned, uint32_t colour, float alpha) const
{
    const CSprite* sprite = Sprite_Data(m_spriteIndex);
    if (!sprite) return;
    const float theta = angle * kDegToRad, C = std::cos(theta), S = std::sin(theta);
    float penX = x, penY = y;
    for (; *text; ++text) {
        const KVGlyph* g = GetGlyph(*text);
        if (!g) continue;
        if (!turned) {
            if (g->ch != kSpace)
                sprite->Draw(g->w, penX + float(g->offset) * xscale, y, xscale, yscale, angle, colour, alpha);
            penX += float(g->shift) * xscale;
        } else {
            if (g->ch != kSpace)
                sprite->Draw(g->w, penX + float(g->offset) * xscale * C, penY - float(g->offset) * xscale * S, xscale,
                             yscale, angle, colour, alpha);
            penX += float(g->shift) * xscale * C;
            penY -= float(g->shift) * xscale * S;
        }
    }
}

void CFontTS::Draw_String_Color(float x, float y, const uint16_t* text, uint32_t c1, uint32_t c2, uint32_t c3,
                                uint32_t c4, float alpha) const
{
    // The plain colour form: the font's own scales, no turn (an own texture is drawn at scale 1).
    const bool ownTexture = m_spriteIndex < 0 && !m_pTPE;
    DrawColourGlyphs(x, y, text, ownTexture ? 1.0f : m_xscale, ownTexture ? 1.0f : m_yscale, 0.0f, c1, c2, c3, c4,
                     alpha);
}

void CFontTS::Draw_String_Transformed_Color(float x, float y, const uint16_t* text, float xscale, float yscale,
                                            float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                                            float alpha) const
{
    DrawColourGlyphs(x, y, text, xscale, yscale, angle, c1, c2, c3, c4, alpha);
}

void CFontTS::DrawColourGlyphs(float x, float y, const uint16_t* text, float xscale, float yscale, float angle,
                               uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha) const
{
    if (kvwcslen(text) == 0) return;
    const CSprite* sprite = m_spriteIndex >= 0 ? Sprite_Data(m_spriteIndex) : nullptr;
    Sheet sheet;
    if (m_spriteIndex >= 0 ? !sprite : !FindSheet(sheet)) return;
    const int total = TextWidth(text);
    const float theta = angle * kDegToRad, C = std::cos(theta), S = std::sin(theta);
    float penX = x, penY = y;
    int s = 0;
    for (; *text; ++text) {
        const KVGlyph* g = GetGlyph(*text);
        if (!g) continue;
        const Corners k = GlyphCorners(c1, c2, c3, c4, s, g->shift, total);
        s += g->shift;
        const float gx = penX + float(g->offset) * xscale * C, gy = penY - float(g->offset) * xscale * S;
        if (sprite) {
            if (g->ch != kSpace)
                sprite->DrawGeneral(g->w, 0, 0, float(sprite->GetWidth()), float(sprite->GetHeight()), gx, gy, xscale,
                                    yscale, angle, k.tl, k.tr, k.br, k.bl, alpha);
        } else if (sheet.entry) {
            GR_Texture_Draw_Part_Color(const_cast<KVTPageEntry*>(sheet.entry), g->x, g->y, g->w, g->h, gx, gy, xscale,
                                       yscale, theta, k.tl, k.tr, k.br, k.bl, alpha);
        } else {
            GR_Texture_Draw_Part_Color(m_texture, g->x, g->y, g->w, g->h, gx, gy, xscale, yscale, theta, k.tl, k.tr,
                                       k.br, k.bl, alpha);
        }
        penX += float(g->shift) * xscale * C;
        penY -= float(g->shift) * xscale * S;
    }
}
