// Drawing sprite frames: each variant wraps the frame number onto the frames and draws the
// frame's page entry, or its texture when the sprite has no page entries. Draw, DrawSimple
// and DrawGeneral skip sprites that lie wholly outside the room area being drawn.
#include "gamedata/sprite.h"

#include "graphics/draw_colour.h"
#include "graphics/graphics_3d.h"
#include "graphics/surface.h"
#include "graphics/texture_table.h"

#include <algorithm>
#include <cmath>

namespace {
// Turns a frame number and a placement into at most one call to the texture layer. Each method
// returns at once for a sprite without frames, and those that cull then test the position against
// g_roomExtents. After that the frame is wrapped to an index, which selects either a page entry or
// a texture id. The methods are const and only read the shared state: the room extents, the g_3D
// flags and the current surface target.
constexpr float kDegToRad = 3.1415927f / 180.0f;

// Sprites drawn into a surface are never culled against the room area.
bool DrawingToScreen() { return g_Surfaces.currenttarget < 0; }

// Within r of the drawn area, vertically and horizontally.
bool NearArea(float x, float y, float rx, float ry)
{
    // All four comparisons include the limit. With left 0, right 640 and rx 32, an x of -32 or 672
    // still passes, while -33 or 673 does not.
    const tagKVRECT& e = g_roomExtents;
    return float(e.top) - y <= ry && y - float(e.bottom) <= ry && float(e.left) - x <= rx && x - float(e.right) <= rx;
}
}  // namespace

void CSprite::Draw(int frame, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                   float alpha) const
{
    if (m_numb <= 0) return;
    if (!g_3D.GR_3DMode && !g_3D.ignoreCull) {
        // One radius serves both axes because the angle can turn the wide side upright. The
        // absolute values are needed since a negative scale mirrors the image: radius 20 with
        // scales 3 and -1 gives 60 and 20, so r is 60.
        const float r = std::max(std::fabs(float(m_maxradius) * xscale), std::fabs(float(m_maxradius) * yscale));
        if (!NearArea(x, y, r, r)) return;
    }
    const int index = WrapFrame(frame);
    const float radians = angle * kDegToRad;
    // Page entries take precedence. On the texture path the index is checked against the list
    // itself, because m_numb may be larger than the number of textures; such a frame draws
    // nothing.
    if (HasPageEntries())
        GR_Texture_Draw(PageEntry(index), float(m_xorigin), float(m_yorigin), x, y, xscale, yscale, radians, colour,
                        alpha);
    else if (size_t(index) < m_textures.size())
        GR_Texture_Draw(m_textures[size_t(index)], float(m_xorigin), float(m_yorigin), x, y, xscale, yscale, radians,
                        colour, alpha);
}

void CSprite::DrawSimple(int frame, float x, float y) const
{
    if (m_numb <= 0) return;
    if (DrawingToScreen() && !g_3D.ignoreCull && !NearArea(x, y, float(m_maxradius), float(m_maxradius))) return;
    const int index = WrapFrame(frame);
    // The simple call takes no origin, so it is subtracted here: x 100 with origin 16 gives left
    // 84. The area test above uses the position before this shift.
    const float left = x - float(m_xorigin), top = y - float(m_yorigin);
    if (HasPageEntries())
        GR_Texture_Draw_Simple(PageEntry(index), left, top);
    else if (size_t(index) < m_textures.size())
        GR_Texture_Draw_Simple(m_textures[size_t(index)], left, top);
}

void CSprite::DrawStretched(int frame, float x, float y, float w, float h, uint32_t colour, float alpha) const
{
    // A width or height of zero or less draws nothing, so this form cannot mirror. The checks on
    // m_width and m_height keep the divisions below from dividing by zero.
    if (m_numb <= 0 || w <= 0 || h <= 0 || m_width <= 0 || m_height <= 0) return;
    const int index = WrapFrame(frame);
    // The target size becomes a scale: a sprite 64 wide stretched to 160 gets 2.5. The origin is
    // passed as 0, so x and y place the top left corner, not the sprite's origin.
    const float xscale = w / float(m_width), yscale = h / float(m_height);
    if (HasPageEntries())
        GR_Texture_Draw(PageEntry(index), 0, 0, x, y, xscale, yscale, 0, colour, alpha);
    else if (size_t(index) < m_textures.size())
        GR_Texture_Draw(m_textures[size_t(index)], 0, 0, x, y, xscale, yscale, 0, colour, alpha);
}

// The sprite's origin plays no part here, x and y go on unchanged and the angle is fixed at 0.
// There is no area test either.
void CSprite::DrawPart(int frame, float left, float top, float w, float h, float x, float y, float xscale, float yscale,
                       uint32_t colour, float alpha) const
{
    if (m_numb <= 0) return;
    const int index = WrapFrame(frame);
    if (HasPageEntries())
        GR_Texture_Draw_Part(PageEntry(index), left, top, w, h, x, y, xscale, yscale, 0, colour, alpha);
    else if (size_t(index) < m_textures.size())
        GR_Texture_Draw_Part(m_textures[size_t(index)], left, top, w, h, x, y, xscale, yscale, 0, colour, alpha);
}

void CSprite::DrawGeneral(int frame, float left, float top, float w, float h, float x, float y, float xscale,
                          float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                          float alpha) const
{
    if (m_numb <= 0) return;
    if (DrawingToScreen() && !g_3D.ignoreCull &&
        !NearArea(x, y, std::fabs(float(m_maxradius) * xscale), std::fabs(float(m_maxradius) * yscale)))
        return;
    const int index = WrapFrame(frame);
    // The angle arrives in degrees and is passed on in radians, so 90 becomes about 1.5708.
    const float radians = angle * kDegToRad;
    if (HasPageEntries())
        GR_Texture_Draw_Part_Color(PageEntry(index), left, top, w, h, x, y, xscale, yscale, radians, c1, c2, c3, c4,
                                   alpha);
    else if (size_t(index) < m_textures.size())
        GR_Texture_Draw_Part_Color(m_textures[size_t(index)], left, top, w, h, x, y, xscale, yscale, radians, c1, c2,
                                   c3, c4, alpha);
}

// No area test is made, since tiling can repeat the image far from x and y, and a test around that
// one point would drop copies that are in view.
void CSprite::DrawTiled(int frame, float x, float y, float xscale, float yscale, bool htiled, bool vtiled, float left,
                        float top, float w, float h, uint32_t colour, float alpha) const
{
    if (m_numb <= 0) return;
    const int index = WrapFrame(frame);
    if (HasPageEntries())
        GR_Texture_Draw_Tiled(PageEntry(index), float(m_xorigin), float(m_yorigin), x, y, xscale, yscale, htiled,
                              vtiled, left, top, w, h, colour, alpha);
    else if (size_t(index) < m_textures.size())
        GR_Texture_Draw_Tiled(m_textures[size_t(index)], float(m_xorigin), float(m_yorigin), x, y, xscale, yscale,
                              htiled, vtiled, left, top, w, h, colour, alpha);
}

void CSprite::DrawPos(int frame, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                      uint32_t colour, float alpha) const
{
    // Only page entries can be drawn by their four corners here; a sprite that has just textures
    // draws nothing.
    if (m_numb <= 0 || !HasPageEntries()) return;
    GR_Texture_Draw_Pos(PageEntry(WrapFrame(frame)), x1, y1, x2, y2, x3, y3, x4, y4, colour, alpha);
}
