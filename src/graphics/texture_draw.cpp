// Textured quads: whole textures, page entries, parts of either, stretched, scaled,
// rotated, coloured per corner and tiled. Draws by id go out as fans (one draw call
// each); page-entry draws as triangle lists, so that frames, tiles and glyphs of one
// texture page share a batch.
#include "graphics/texture_table.h"

#include "graphics/draw_colour.h"
#include "graphics/graphics.h"
#include "graphics/graphics_3d.h"
#include "graphics/texture_page_entry.h"

#include <algorithm>
#include <cmath>

namespace {
// One corner of a quad: its screen position, its texture coordinates and its colour with the alpha
// in the top byte. Quads are held as four of these in the order TL, TR, BR, BL, and the helpers
// below rely on that order.
struct Corner {
    float x, y, u, v;
    uint32_t colour;
};

// Corner orders, indices into {TL, TR, BR, BL}.
constexpr int kListOrder[6] = {0, 1, 2, 2, 3, 0};
// Cuts the quad along the TR-BL diagonal, where kListOrder cuts along TL-BR. The diagonal decides
// how differing corner colours blend across the quad.
constexpr int kPartOrder[6] = {0, 1, 3, 1, 2, 3};
// The same TR-BL cut as kPartOrder, with the first triangle starting at the bottom left.
constexpr int kTileOrder[6] = {3, 0, 1, 1, 2, 3};
// A fan shares its first vertex, so this gives the triangles TL, TR, BR and TL, BR, BL, the same
// cut as kListOrder.
constexpr int kFanOrder[4] = {0, 1, 2, 3};

void Emit(Texture* texture, ePrimType kind, const Corner* corners, const int* order, int count)
{
    // Reserves count vertices for this texture and primitive kind. All of them must be filled,
    // which the loop does by following order, so list orders may name a corner twice.
    auto* v = static_cast<SVertex_Float*>(Graphics::AllocVerts(kind, texture, sizeof(SVertex_Float), count));
    for (int i = 0; i < count; ++i) {
        const Corner& c = corners[order[i]];
        // The depth is read from the shared 3D state now, so a later change of depth does not move
        // quads already written.
        v[i] = SVertex_Float{c.x, c.y, g_3D.GR_Depth, c.colour, c.u, c.v};
    }
}

void EmitList(Texture* texture, const Corner* corners, const int* order = kListOrder)
{
    // The count of 6 must match the length of the order passed in, since a pointer carries no
    // length.
    Emit(texture, ePrimType_TriangleList, corners, order, 6);
}

void EmitFan(Texture* texture, const Corner* corners) { Emit(texture, ePrimType_TriangleFan, corners, kFanOrder, 4); }

// The alpha of 0..1 as the top byte: truncated, or clamped and rounded to nearest.
uint32_t WithAlpha(uint32_t colour, float alpha)
{
    // An alpha of 0.5 gives 127.5, which is cut to 127. Values outside 0..1 end at 0 or 255 and
    // cannot spill into other bits.
    int a = std::clamp(static_cast<int>(alpha * 255.0f), 0, 255);
    return (colour & 0xFFFFFFu) | static_cast<uint32_t>(a) << 24;
}

uint32_t WithAlphaRounded(uint32_t colour, float alpha)
{
    // Here 0.5 gives 127.5 and rounds to 128, one step more than WithAlpha. Swapping the two
    // helpers would change the result slightly.
    long a = std::lround(std::clamp(alpha * 255.0f, 0.0f, 255.0f));
    return (colour & 0xFFFFFFu) | static_cast<uint32_t>(a) << 24;
}

uint32_t WhiteWithCurrentAlpha()
{
    int a = static_cast<int>(GR_Draw_Get_Alpha() * 255.0f);
    // A value above 255 would be shifted out of the top byte, so it becomes opaque white; the next
    // line makes a negative one fully transparent.
    if (a >= 256) return 0xFFFFFFFFu;
    if (a < 0) return 0x00FFFFFFu;
    return static_cast<uint32_t>(a) << 24 | 0xFFFFFFu;
}

// Places the local box (lx0, ly0)-(lx1, ly1) at (x, y) turned counter-clockwise by angle
// (radians, y down), writing the corners TL, TR, BR, BL.
void PlaceBox(Corner* corners, float x, float y, float lx0, float ly0, float lx1, float ly1, float angle,
              float threshold = 0.001f)
{
    const float lx[4] = {lx0, lx1, lx1, lx0}, ly[4] = {ly0, ly0, ly1, ly1};
    // Nearly unturned boxes skip the sine and cosine, so their edges stay exactly level and
    // upright.
    if (std::fabs(angle) < threshold) {
        for (int i = 0; i < 4; ++i) corners[i].x = x + lx[i], corners[i].y = y + ly[i];
        return;
    }
    float c = std::cos(angle), s = std::sin(angle);
    for (int i = 0; i < 4; ++i) {
        // With y pointing down, a quarter turn (c = 0, s = 1) takes the local point (10, 0) to (x,
        // y - 10), straight up, which is counter-clockwise on the screen.
        corners[i].x = x + lx[i] * c + ly[i] * s;
        corners[i].y = y - lx[i] * s + ly[i] * c;
    }
}

void SetUV(Corner* corners, float u0, float v0, float u1, float v1)
{
    // Follows the TL, TR, BR, BL order of PlaceBox; both must agree or the picture is twisted.
    corners[0].u = u0, corners[0].v = v0;
    corners[1].u = u1, corners[1].v = v0;
    corners[2].u = u1, corners[2].v = v1;
    corners[3].u = u0, corners[3].v = v1;
}

void SetColour(Corner* corners, uint32_t colour)
{
    for (int i = 0; i < 4; ++i) corners[i].colour = colour;
}

// The whole picture of a slot, in texture coordinates.
void SetSlotUV(Corner* corners, const TextureSlot* slot)
{
    // The scales turn pixels into texture coordinates. With a width of 100 and a uScale of 1/128
    // the right edge is at 0.78125, so padding beyond the picture is not drawn.
    SetUV(corners, 0, 0, slot->width * slot->uScale, slot->height * slot->vScale);
}

// A page entry's slot, or null when its texture id is not in use.
TextureSlot* EntrySlot(const KVTPageEntry* entry) { return entry ? TextureSlotInUse(entry->tp) : nullptr; }

void SetEntryUV(Corner* corners, const KVTPageEntry* entry, const TextureSlot* slot)
{
    // The entry's x, y, w and h are pixels on the texture page, so the slot's scales turn them
    // straight into texture coordinates.
    SetUV(corners, entry->x * slot->uScale, entry->y * slot->vScale, (entry->x + entry->w) * slot->uScale,
          (entry->y + entry->h) * slot->vScale);
}

// Zero target sizes are drawn, and stored, as 1.
void FixTargetSize(KVTPageEntry* entry)
{
    if (entry->cropWidth == 0) entry->cropWidth = 1;
    if (entry->cropHeight == 0) entry->cropHeight = 1;
}

// The part (left, top, w, h) of a page entry's full frame, cut to the cropped picture
// the page holds; moves (x, y) along the turned axes by what was cut off.
struct EntryPart {
    // After the cut, left and top count from the corner of the cropped picture, not of the full
    // frame, and w and h are still unscaled.
    float left, top, w, h, x, y;
};

EntryPart CutPartToEntry(const KVTPageEntry* entry, float left, float top, float w, float h, float x, float y,
                         float xscale, float yscale, float angle)
{
    float c = std::cos(angle), s = std::sin(angle);
    // The part starts in the cropped-away margin. With xoffset 4, left 0, w 16, xscale 2 and no
    // turn, d is 4: the width falls to 12, x moves right by 8 and the part now starts at the
    // picture's own edge, 0.
    if (entry->xoffset > left) {
        float d = entry->xoffset - left;
        w -= d;
        x += std::trunc(d * c * xscale);
        y -= std::trunc(d * s * yscale);
        left = 0;
    } else {
        // The part starts inside the picture, so only the origin of left changes: 10 in the frame
        // with an xoffset of 4 is 6 in the cropped picture. The position stays.
        left -= entry->xoffset;
    }
    if (entry->yoffset > top) {
        float d = entry->yoffset - top;
        h -= d;
        y += std::trunc(d * c * yscale);
        x += std::trunc(d * s * xscale);
        top = 0;
    } else {
        top -= entry->yoffset;
    }
    return {left, top, std::min<float>(entry->cropWidth, w), std::min<float>(entry->cropHeight, h), x, y};
}
}  // namespace

void DrawIt_Color(Texture* texture, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                  float uLeft, float vTop, float uRight, float vBottom, uint32_t c1, uint32_t c2, uint32_t c3,
                  uint32_t c4)
{
    // The four points are free, so the quad need not be a rectangle; the texture rectangle is
    // pinned to them in the order TL, TR, BR, BL.
    Corner corners[4] = {{x1, y1, uLeft, vTop, c1},
                         {x2, y2, uRight, vTop, c2},
                         {x3, y3, uRight, vBottom, c3},
                         {x4, y4, uLeft, vBottom, c4}};
    EmitList(texture, corners);
}

void GR_Texture_Draw_Simple(int id, float x, float y)
{
    TextureSlot* slot = TextureSlotInUse(id);
    if (slot == nullptr) return;
    Corner corners[4];
    // The picture is drawn at its own size and unturned, with (x, y) as its top left corner.
    PlaceBox(corners, x, y, 0, 0, static_cast<float>(slot->width), static_cast<float>(slot->height), 0);
    SetSlotUV(corners, slot);
    SetColour(corners, WhiteWithCurrentAlpha());
    // A triangle list, unlike the other draws by id in this unit, which send fans.
    EmitList(slot->texture, corners);
}

void GR_Texture_Draw_Simple(KVTPageEntry* entry, float x, float y)
{
    TextureSlot* slot = EntrySlot(entry);
    if (slot == nullptr) return;
    FixTargetSize(entry);
    Corner corners[4];
    // The page holds only the cropped picture, so it is moved in by the crop offset: with x = 100
    // and an xoffset of 3 it starts at 103, where it sits in the full frame.
    float left = x + entry->xoffset, top = y + entry->yoffset;
    PlaceBox(corners, left, top, 0, 0, entry->cropWidth, entry->cropHeight, 0);
    SetEntryUV(corners, entry, slot);
    SetColour(corners, WhiteWithCurrentAlpha());
    EmitList(slot->texture, corners);
}

void GR_Texture_Draw_Pos(KVTPageEntry* entry, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                         float y4, uint32_t colour, float)
{
    TextureSlot* slot = EntrySlot(entry);
    if (slot == nullptr) return;
    // The positions are final, so no crop offset or scale is applied; the texture coordinates and
    // colours are zero only until the next two lines fill them.
    Corner corners[4] = {{x1, y1, 0, 0, 0}, {x2, y2, 0, 0, 0}, {x3, y3, 0, 0, 0}, {x4, y4, 0, 0, 0}};
    SetEntryUV(corners, entry, slot);
    // The opacity comes from the current drawing alpha; the unnamed last parameter is not used.
    SetColour(corners, WithAlpha(colour, GR_Draw_Get_Alpha()));
    EmitList(slot->texture, corners);
}

void GR_Texture_Draw_Stretched(int id, float x, float y, float w, float h, uint32_t colour, float alpha)
{
    TextureSlot* slot = TextureSlotInUse(id);
    if (slot == nullptr) return;
    Corner corners[4];
    // The size given is the final one, whatever the texture's own size, and the whole picture is
    // stretched over it.
    PlaceBox(corners, x, y, 0, 0, w, h, 0);
    SetSlotUV(corners, slot);
    SetColour(corners, WithAlpha(colour, alpha));
    EmitFan(slot->texture, corners);
}

void GR_Texture_Draw(int id, float xorig, float yorig, float x, float y, float xscale, float yscale, float angle,
                     uint32_t colour, float alpha)
{
    TextureSlot* slot = TextureSlotInUse(id);
    if (slot == nullptr) return;
    // A slot without a size is treated as 8 x 8, and 8 * 0.125 = 1 makes the quad show the whole
    // texture. The values are stored in the slot, so later calls see them too.
    if (slot->width == 0 || slot->height == 0) {
        slot->width = slot->height = 8;
        slot->uScale = slot->vScale = 0.125f;
    }
    Corner corners[4];
    // Places the origin on (x, y), so the picture turns and scales about it. With xorig 16 and
    // xscale 2 the left edge lies 32 pixels to the left before turning.
    float lx = -xorig * xscale, ly = -yorig * yscale;
    PlaceBox(corners, x, y, lx, ly, lx + slot->width * xscale, ly + slot->height * yscale, angle);
    SetSlotUV(corners, slot);
    SetColour(corners, WithAlpha(colour, alpha));
    EmitFan(slot->texture, corners);
}

void GR_Texture_Draw(KVTPageEntry* entry, float xorig, float yorig, float x, float y, float xscale, float yscale,
                     float angle, uint32_t colour, float alpha)
{
    TextureSlot* slot = EntrySlot(entry);
    if (slot == nullptr) return;
    FixTargetSize(entry);
    Corner corners[4];
    // The crop offset counts from the full frame, as the origin does, so both are combined before
    // scaling: xoffset 4, xorig 16 and xscale 2 put the left edge at -24.
    float lx = (entry->xoffset - xorig) * xscale, ly = (entry->yoffset - yorig) * yscale;
    PlaceBox(corners, x, y, lx, ly, lx + entry->cropWidth * xscale, ly + entry->cropHeight * yscale, angle);
    SetEntryUV(corners, entry, slot);
    SetColour(corners, WithAlpha(colour, alpha));
    EmitList(slot->texture, corners);
}

void GR_Texture_Draw_Part(int id, float left, float top, float w, float h, float x, float y, float xscale, float yscale,
                          float angle, uint32_t colour, float alpha)
{
    TextureSlot* slot = TextureSlotInUse(id);
    if (slot == nullptr) return;
    Corner corners[4];
    // The box starts at (x, y), so a turned part pivots on its own top left corner.
    PlaceBox(corners, x, y, 0, 0, w * xscale, h * yscale, angle);
    // The texture rectangle uses the unscaled w and h, since xscale and yscale change only the
    // size on the screen. It is not cut to the picture here.
    SetUV(corners, left * slot->uScale, top * slot->vScale, (left + w) * slot->uScale, (top + h) * slot->vScale);
    SetColour(corners, WithAlpha(colour, alpha));
    EmitFan(slot->texture, corners);
}

void GR_Texture_Draw_Part(KVTPageEntry* entry, float left, float top, float w, float h, float x, float y, float xscale,
                          float yscale, float angle, uint32_t colour, float alpha)
{
    TextureSlot* slot = EntrySlot(entry);
    // The target sizes are divisors below, so a zero ends the call; it is not replaced by 1 as
    // FixTargetSize would do.
    if (slot == nullptr || entry->cropWidth == 0 || entry->cropHeight == 0) return;
    EntryPart part = CutPartToEntry(entry, left, top, w, h, x, y, xscale, yscale, angle);
    Corner corners[4];
    PlaceBox(corners, part.x, part.y, 0, 0, part.w * xscale, part.h * yscale, angle);
    // The page may hold the picture at another size than it is drawn.
    float rx = static_cast<float>(entry->w) / entry->cropWidth, ry = static_cast<float>(entry->h) / entry->cropHeight;
    // With 32 page pixels holding a picture 64 wide, rx is 0.5, so a part starting at 10 is read
    // from 5 pixels into the entry. u0 and v0 are still page pixels, and the next call scales
    // them.
    float u0 = entry->x + part.left * rx, v0 = entry->y + part.top * ry;
    SetUV(corners, u0 * slot->uScale, v0 * slot->vScale, (u0 + part.w * rx) * slot->uScale,
          (v0 + part.h * ry) * slot->vScale);
    SetColour(corners, WithAlpha(colour, alpha));
    EmitList(slot->texture, corners, kPartOrder);
}

void GR_Texture_Draw_Part_Color(int id, float left, float top, float w, float h, float x, float y, float xscale,
                                float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                                float alpha)
{
    TextureSlot* slot = TextureSlotInUse(id);
    if (slot == nullptr) return;
    Corner corners[4];
    // Turned, the left and top edges sit half a pixel out.
    float edge = std::fabs(angle) < 0.01f ? 0.0f : -0.5f;
    // The threshold equals the limit in the test above, so a box with its edges moved out is also
    // one that gets turned. Only the left and top move by half a pixel; the right and bottom stay
    // at the scaled size.
    PlaceBox(corners, x, y, edge, edge, w * xscale, h * yscale, angle, 0.01f);
    SetUV(corners, left * slot->uScale, top * slot->vScale, (left + w) * slot->uScale, (top + h) * slot->vScale);
    // The four colours belong to TL, TR, BR and BL in turn and share one alpha.
    corners[0].colour = WithAlpha(c1, alpha);
    corners[1].colour = WithAlpha(c2, alpha);
    corners[2].colour = WithAlpha(c3, alpha);
    corners[3].colour = WithAlpha(c4, alpha);
    EmitFan(slot->texture, corners);
}

void GR_Texture_Draw_Part_Color(KVTPageEntry* entry, float left, float top, float w, float h, float x, float y,
                                float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                                uint32_t c4, float alpha)
{
    TextureSlot* slot = EntrySlot(entry);
    if (slot == nullptr) return;
    EntryPart part = CutPartToEntry(entry, left, top, w, h, x, y, xscale, yscale, angle);
    Corner corners[4];
    PlaceBox(corners, part.x, part.y, 0, 0, part.w * xscale, part.h * yscale, angle, 0.01f);
    float u0 = entry->x + part.left, v0 = entry->y + part.top;
    // The corners are unpacked because DrawIt_Color takes loose points. The alpha is rounded here,
    // so 0.5 becomes 128, while the form by id gives 127.
    DrawIt_Color(slot->texture, corners[0].x, corners[0].y, corners[1].x, corners[1].y, corners[2].x, corners[2].y,
                 corners[3].x, corners[3].y, u0 * slot->uScale, v0 * slot->vScale, (u0 + part.w) * slot->uScale,
                 (v0 + part.h) * slot->vScale, WithAlphaRounded(c1, alpha), WithAlphaRounded(c2, alpha),
                 WithAlphaRounded(c3, alpha), WithAlphaRounded(c4, alpha));
}

void GR_Texture_Draw_Tiled(int id, float xorig, float yorig, float x, float y, float xscale, float yscale, bool htiled,
                           bool vtiled, float left, float top, float width, float height, uint32_t colour, float alpha)
{
    TextureSlot* slot = TextureSlotInUse(id);
    if (slot == nullptr) return;
    // The step is a whole number of pixels: a width of 10 at scale 1.25 steps by 12, while each
    // quad below is 12.5 wide, so neighbours overlap slightly and leave no gap.
    const int tw = static_cast<int>(slot->width * xscale), th = static_cast<int>(slot->height * yscale);
    // A zero step would divide by zero in align and never advance the loops. Negative scales end
    // here as well, so nothing is drawn for them.
    if (tw <= 0 || th <= 0) return;
    // Aligns a start to whole tiles so that the first one reaches the region's edge.
    auto align = [](long start, int tile, float edge) {
        // The remainder keeps the sign of start, so p ends up above -tile and at most 0. With
        // start 10 and tile 32 it is -22; an edge of 100 then moves it on to 74, the last step
        // whose tile still reaches 100.
        long r = start % tile;
        long p = r - (r > 0 ? tile : 0);
        while (p + tile < edge) p += tile;
        return p;
    };
    Corner corners[4];
    SetSlotUV(corners, slot);
    SetColour(corners, WithAlphaRounded(colour, alpha));
    const float qw = slot->width * xscale, qh = slot->height * yscale;
    long X = std::lrint(x);
    if (htiled) X = align(X, tw, left);
    for (; X < left + width; X += tw) {
        // Each column starts again from y, so all columns begin at the same height.
        long Y = std::lrint(y);
        if (vtiled) Y = align(Y, th, top);
        for (; Y < top + height; Y += th) {
            // X and Y are where the origin falls, so the scaled origin is taken off to find the
            // quad's corner.
            float qx = X - xorig * xscale, qy = Y - yorig * yscale;
            PlaceBox(corners, qx, qy, 0, 0, qw, qh, 0);
            EmitFan(slot->texture, corners);
            // Without vertical tiling one quad per column is enough; the matching test after this
            // loop stops after one column. A start at or beyond the region's far edge draws
            // nothing, tiled or not.
            if (!vtiled) break;
        }
        if (!htiled) break;
    }
}

void GR_Texture_Draw_Tiled(KVTPageEntry* entry, float xorig, float yorig, float x, float y, float xscale, float yscale,
                           bool htiled, bool vtiled, float left, float top, float width, float height, uint32_t colour,
                           float alpha)
{
    TextureSlot* slot = EntrySlot(entry);
    if (slot == nullptr) return;
    // The step is the full frame, not the cropped picture, so the transparent margins cut from the
    // frame remain as gaps between the tiles.
    const int tw = static_cast<int>(entry->ow * xscale), th = static_cast<int>(entry->oh * yscale);
    // Also protects the loops in align, which would not end with a step of zero.
    if (tw <= 0 || th <= 0) return;
    auto align = [](float start, int tile, float edge, float extent, int frame) {
        // fmod keeps the sign of start, so the next line brings p to at most 0: start 10 with tile
        // 32 gives 10 and then -22.
        float p = std::fmod(start, static_cast<float>(tile));
        if (p > 0) p -= tile;
        while (p + tile < edge) p += tile;
        while (p >= edge + extent) p -= tile;
        return p - frame;
    };
    // The position and the scaled offset are cut to whole pixels separately. With x = 10.7, xorig
    // 0, xoffset 3 and xscale 1.5 this is 10 + 4 = 14, while cutting the sum of 15.2 would give
    // 15.
    float X0 = std::trunc(x) + std::trunc((xorig - entry->xoffset) * -xscale);
    float Y0 = std::trunc(y) + std::trunc((yorig - entry->yoffset) * -yscale);
    Corner corners[4];
    SetEntryUV(corners, entry, slot);
    SetColour(corners, WithAlpha(colour, alpha));
    // The quad covers only the cropped picture, though the tiles are a full frame apart.
    const float qw = entry->cropWidth * xscale, qh = entry->cropHeight * yscale;
    for (float X = htiled ? align(X0, tw, left, width, entry->ow) : X0; X < left + width; X += tw) {
        float startY = vtiled ? align(Y0, th, top, height, entry->oh) : Y0;
        for (float Y = startY; Y < top + height; Y += th) {
            PlaceBox(corners, X, Y, 0, 0, qw, qh, 0);
            // The tiles go out as triangle lists of one texture, so a whole tiled background can
            // share a batch.
            EmitList(slot->texture, corners, kTileOrder);
            if (!vtiled) break;
        }
        if (!htiled) break;
    }
}
