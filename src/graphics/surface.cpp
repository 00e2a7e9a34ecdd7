// The surface table, the drawing target and the drawing and reading of surfaces.
#include "graphics/surface.h"

#include "graphics/bitmap.h"
#include "graphics/graphics.h"
#include "graphics/graphics_3d.h"
#include "graphics/matrix.h"
#include "graphics/render_device.h"
#include "graphics/texture.h"
#include "graphics/texture_table.h"

#include "foundation/console.h"
#include "foundation/memory_manager.h"

#include <algorithm>
#include <cstring>

// A surface id is an index into surf_surfaces, and each record ties it to a texture with a
// framebuffer. Calls look their id up through InUse, so an id that is not in use draws nothing and
// gives -1, false or null where there is a result. Setting a target keeps the screen's view in the
// same state object and resetting puts it back, one level deep, with currenttarget below 0 while
// no surface is set. The batch is flushed before a target changes, a surface is freed or pixels
// are read, since queued vertices belong to the state before that.
SurfaceState g_Surfaces;

namespace {
// The size word of a texture holds at most 8192 in each direction.
constexpr int kSizeWordLimit = 8192;

// The bytes of the surfaces in use, four a pixel.
int64_t SurfaceBytes()
{
    // One 8192 x 8192 surface is 256 MiB, so eight of them would already overflow 32 bits.
    int64_t bytes = 0;
    for (const SurfaceRecord& r : g_Surfaces.surf_surfaces)
        if (r.inUse) bytes += int64_t(r.width) * r.height * 4;
    return bytes;
}

// The pointer leads into the vector and is lost when GR_Surface_Create makes the table grow, so it
// must not be kept across that call.
SurfaceRecord* InUse(int id)
{
    std::vector<SurfaceRecord>& table = g_Surfaces.surf_surfaces;
    if (id < 0 || id >= static_cast<int>(table.size()) || !table[size_t(id)].inUse) return nullptr;
    return &table[size_t(id)];
}

int TextureOf(int id)
{
    const SurfaceRecord* record = InUse(id);
    return record ? record->texture : -1;
}

// In GL the name 0 is the default framebuffer, so it does not count as one of the texture's own.
bool HasFramebuffer(const Texture* texture)
{
    return texture != nullptr && texture->glFramebuffer != kNoGLName && texture->glFramebuffer != 0;
}
}  // namespace

// A surface must fit both the device's texture limit and the size word.
int GR_Surface_Max_Size() { return std::min(GetMaxTextureSize(), kSizeWordLimit); }

int GR_Surface_Create(int w, int h)
{
    // The graphics check comes first, so the device is not asked for its limit before it is ready.
    if (!g_Device.g_GraphicsInitialised || w < 1 || h < 1 || w > GR_Surface_Max_Size() || h > GR_Surface_Max_Size())
        return -1;
    const int64_t inUse = SurfaceBytes(), asked = int64_t(w) * h * 4;
    // Reaching the budget exactly is still allowed. A 1024 x 1024 surface counts as 4 MiB.
    if (inUse + asked > GR_SURFACE_BUDGET) {
        dbg_csol->Output("A %d x %d surface is not made: with the %lld MiB of the surfaces there are, it would take "
                         "more than the %lld MiB surfaces may have\n",
                         w, h, static_cast<long long>(inUse >> 20), static_cast<long long>(GR_SURFACE_BUDGET >> 20));
        return -1;
    }
    const int texture = GR_Texture_Create_Empty(w, h, true);
    // Without a framebuffer nothing could be drawn into the surface. The table is touched after
    // this point, so a failure leaves it as it was.
    if (!HasFramebuffer(GR_Texture_Get_Surface(texture))) {
        GR_Texture_Free(texture);
        return -1;
    }
    std::vector<SurfaceRecord>& table = g_Surfaces.surf_surfaces;
    // The lowest unused entry is taken first: with 0, 1 and 2 in use, freeing 1 makes the next
    // surface 1 again. An old id can therefore name a new surface.
    auto free = std::find_if(table.begin(), table.end(), [](const SurfaceRecord& r) { return !r.inUse; });
    if (free == table.end()) free = table.insert(table.end(), SurfaceRecord{});
    *free = SurfaceRecord{texture, w, h, true};
    return static_cast<int>(free - table.begin());
}

bool GR_Surface_Exists(int id) { return InUse(id) != nullptr; }

void GR_Surface_Free(int id)
{
    SurfaceRecord* record = InUse(id);
    if (record == nullptr) return;
    // Queued vertices may still draw with this texture or into it.
    Graphics::Flush();
    // The target must leave the surface before its texture goes.
    if (id == g_Surfaces.currenttarget) GR_Surface_Reset_Target();
    GR_Texture_Free(record->texture);
    *record = SurfaceRecord{};
}

void GR_Surface_FreeAll()
{
    // The entries stay in the table, so its size holds during the loop; unused ones are passed
    // over.
    for (int id = 0; id < static_cast<int>(g_Surfaces.surf_surfaces.size()); ++id) GR_Surface_Free(id);
}

void GR_Surface_Reset()
{
    // The textures have to be freed while their records exist, because the assignment below
    // forgets them.
    GR_Surface_FreeAll();
    g_Surfaces = SurfaceState{};
}

int GR_Surface_Get_Width(int id)
{
    const SurfaceRecord* record = InUse(id);
    return record ? record->width : -1;
}

int GR_Surface_Get_Height(int id)
{
    const SurfaceRecord* record = InUse(id);
    return record ? record->height : -1;
}

int GR_Surface_Get_Texture(int id) { return TextureOf(id); }

bool GR_Surface_Set_Target(int id)
{
    if (!g_Device.g_GraphicsInitialised) return false;
    // What is queued still belongs to the target in force until now.
    Graphics::Flush();
    const SurfaceRecord* record = InUse(id);
    if (record == nullptr) return false;
    // Setting the same surface again must not save its own view over the screen's.
    if (id == g_Surfaces.currenttarget) return true;
    Texture* texture = GR_Texture_Get_Surface(record->texture);
    if (texture == nullptr) return false;
    // The checks above come first, so an unusable id leaves the present target in place.
    if (g_Surfaces.currenttarget >= 0) GR_Surface_Reset_Target();

    // What is kept is always the screen's view: another surface was reset just above.
    SurfaceState& s = g_Surfaces;
    s.g_PrevViewPortX = g_RenderView.g_ViewPortX, s.g_PrevViewPortY = g_RenderView.g_ViewPortY;
    s.g_PrevViewPortW = g_RenderView.g_ViewPortW, s.g_PrevViewPortH = g_RenderView.g_ViewPortH;
    s.g_PrevViewAreaX = g_RenderView.g_ViewAreaX, s.g_PrevViewAreaY = g_RenderView.g_ViewAreaY;
    s.g_PrevViewAreaW = g_RenderView.g_ViewAreaW, s.g_PrevViewAreaH = g_RenderView.g_ViewAreaH,
    s.g_PrevViewAreaA = g_RenderView.g_ViewAreaA;
    if (!Graphics::SaveRenderTarget() || !Graphics::SetRenderTarget(0, texture)) return false;
    // The view covers the surface at one unit a pixel, without rotation.
    GR_Device_Set_View_Area(0, 0, static_cast<float>(record->width), static_cast<float>(record->height), 0);
    GR_Device_Set_View_Port(0, 0, record->width, record->height);
    // Sprites are culled against the room view, which says nothing about a surface.
    g_3D.ignoreCull = true;
    // Recorded after the switch has worked, because GR_Surface_Reset_Target restores a target
    // whenever this is 0 or more.
    s.currenttarget = id;
    return true;
}

bool GR_Surface_Reset_Target()
{
    if (!g_Device.g_GraphicsInitialised) return false;
    Graphics::Flush();
    // Popping now would take the target the device itself drew into (the screen's, or a
    // view's surface) and lose the rest of its frame.
    SurfaceState& s = g_Surfaces;
    if (s.currenttarget < 0) return true;
    // On failure currenttarget stays set, so the surface still counts as the target.
    if (!Graphics::RestoreRenderTarget()) return false;
    GR_Device_Set_View_Port(s.g_PrevViewPortX, s.g_PrevViewPortY, s.g_PrevViewPortW, s.g_PrevViewPortH);
    GR_Device_Set_View_Area(s.g_PrevViewAreaX, s.g_PrevViewAreaY, s.g_PrevViewAreaW, s.g_PrevViewAreaH,
                            s.g_PrevViewAreaA);
    s.currenttarget = -1;
    g_3D.ignoreCull = false;
    return true;
}

void GR_Surface_DrawSimple(int id, float x, float y)
{
    if (const SurfaceRecord* record = InUse(id)) GR_Texture_Draw_Simple(record->texture, x, y);
}

// The angle comes in degrees and is handed on in radians.
void GR_Surface_Draw(int id, float x, float y, float xscale, float yscale, float angle, uint32_t colour, float alpha)
{
    if (const SurfaceRecord* record = InUse(id))
        GR_Texture_Draw(record->texture, 0, 0, x, y, xscale, yscale, angle * kDegreesToRadians, colour, alpha);
}

void GR_Surface_DrawStretched(int id, float x, float y, float w, float h, uint32_t colour, float alpha)
{
    const SurfaceRecord* record = InUse(id);
    // The negated tests also turn away NaN sizes, and the record's sizes are divisors below.
    if (record == nullptr || !(w > 0) || !(h > 0) || record->width <= 0 || record->height <= 0) return;
    // The size becomes a scale: a surface 200 wide drawn at w 100 gets 0.5.
    GR_Texture_Draw(record->texture, 0, 0, x, y, w / static_cast<float>(record->width),
                    h / static_cast<float>(record->height), 0, colour, alpha);
}

void GR_Surface_DrawPart(int id, float left, float top, float w, float h, float x, float y, float xscale, float yscale,
                         uint32_t colour, float alpha)
{
    if (const SurfaceRecord* record = InUse(id))
        GR_Texture_Draw_Part(record->texture, left, top, w, h, x, y, xscale, yscale, 0, colour, alpha);
}

void GR_Surface_DrawGeneral(int id, float left, float top, float w, float h, float x, float y, float xscale,
                            float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha)
{
    if (const SurfaceRecord* record = InUse(id))
        GR_Texture_Draw_Part_Color(record->texture, left, top, w, h, x, y, xscale, yscale, angle * kDegreesToRadians,
                                   c1, c2, c3, c4, alpha);
}

void GR_Surface_DrawTiled(int id, float x, float y, float xscale, float yscale, bool htiled, bool vtiled, float left,
                          float top, float width, float height, uint32_t colour, float alpha)
{
    if (const SurfaceRecord* record = InUse(id))
        GR_Texture_Draw_Tiled(record->texture, 0, 0, x, y, xscale, yscale, htiled, vtiled, left, top, width, height,
                              colour, alpha);
}

// The result is a block of w * h pixels, row after row, that the caller releases with
// MemoryManager::Free. The rectangle may reach beyond the surface and the block keeps the size
// asked for.
uint32_t* GR_Surface_Read_Rect(int id, int x, int y, int w, int h)
{
    if (!g_Device.g_GraphicsInitialised) return nullptr;
    // Drawing still in the batch must reach the surface before it is read.
    Graphics::Flush();
    const SurfaceRecord* record = InUse(id);
    const int limit = GR_Surface_Max_Size();
    if (record == nullptr || w < 1 || h < 1 || w > limit || h > limit) return nullptr;
    Texture* texture = GR_Texture_Get_Surface(record->texture);
    if (texture == nullptr) return nullptr;
    // Only the part inside the surface is read; GL leaves the rest undefined.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    // The sum is made in 64 bits, since x near the int limit plus w would overflow.
    const int x1 = static_cast<int>(std::min<int64_t>(int64_t(x) + w, record->width));
    const int y1 = static_cast<int>(std::min<int64_t>(int64_t(y) + h, record->height));
    auto* result = static_cast<uint32_t*>(MemoryManager::Alloc(size_t(w) * size_t(h) * 4, __FILE__, __LINE__, true));
    // A rectangle wholly outside the surface is no failure: the block is returned with nothing
    // copied into it.
    if (x1 <= x0 || y1 <= y0) return result;
    uint32_t* inside = Graphics::Surface_GrabRect(texture, x0, y0, x1 - x0, y1 - y0);
    if (inside == nullptr) {
        MemoryManager::Free(result);
        return nullptr;
    }
    // Each row moves to its place in the larger block. With x -2 and w 5 on a surface 10 wide, x0
    // is 0 and x1 is 3, so three pixels go to columns 2 to 4.
    for (int row = y0; row < y1; ++row)
        std::memcpy(result + size_t(row - y) * size_t(w) + size_t(x0 - x), inside + size_t(row - y0) * size_t(x1 - x0),
                    size_t(x1 - x0) * 4);
    MemoryManager::Free(inside);
    return result;
}

void GR_Surface_Copy(int destination, int x, int y, int source, int xs, int ys, int ws, int hs)
{
    Texture* to = GR_Texture_Get_Surface(TextureOf(destination));
    Texture* from = GR_Texture_Get_Surface(TextureOf(source));
    if (!g_Device.g_GraphicsInitialised || to == nullptr || from == nullptr || ws < 1 || hs < 1) return;
    // Textures are compared, so a copy within one surface takes the longer way below.
    if (to != from) {
        Graphics::SurfaceCopy(to, x, y, from, xs, ys, ws, hs);
        return;
    }
    // GL cannot sample a texture while drawing into it: the rectangle goes through a
    // surface of its own.
    uint32_t* pixels = GR_Surface_Read_Rect(source, xs, ys, ws, hs);
    if (pixels == nullptr) return;
    // This may fail, for one when the budget is used up, and then gives -1. Nothing is copied in
    // that case, and freeing -1 below does nothing.
    const int copy = GR_Surface_Create(ws, hs);
    if (Texture* through = GR_Texture_Get_Surface(TextureOf(copy))) {
        Graphics::CopySurface(through, 0, ws, hs, pixels);
        Graphics::SurfaceCopy(to, x, y, through, 0, 0, ws, hs);
    }
    GR_Surface_Free(copy);
    MemoryManager::Free(pixels);
}

// The caller receives the bitmap, or null when the pixels cannot be read. The pixel block is
// released here in either case.
IBitmap* GR_Surface_Screenshot_Part(int id, int x, int y, int w, int h)
{
    uint32_t* pixels = GR_Surface_Read_Rect(id, x, y, w, h);
    if (pixels == nullptr) return nullptr;
    IBitmap* bitmap = IBitmap::Create32(pixels, w, h);
    MemoryManager::Free(pixels);
    return bitmap;
}
