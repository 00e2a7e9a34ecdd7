// The 3D primitive builder: a fixed buffer of vertices with normals, delivered to the
// batch or to the active recorder, continued in a fresh buffer when it fills.
#include "graphics/prim_builder.h"

#include "graphics/draw_colour.h"
#include "graphics/graphics_recorder.h"
#include "graphics/texture_handles.h"
#include "graphics/texture_page_entry.h"
#include "graphics/texture_table.h"

#include <cstring>

// Begin resolves the texture value and picks the vertex limit, the vertex calls all funnel into
// Add, and End hands over what was collected. When the count reaches the limit, Add calls
// HandleOverflow, which ends the piece and seeds the next one with the vertices it shares. All of
// this works on the single g_PrimBuilder, so a second begin before an end discards the vertices
// collected so far. A primitive begun with a page entry looks its handle up again at each vertex
// and before drawing.
const int sg_nMaxVertsOfKind[7] = {0, 1000, 1000, 1000, 999, 1000, 1000};
PrimBuilderState g_PrimBuilder;

namespace {
PrimBuilderState& B() { return g_PrimBuilder; }

// The range is tested on the 64-bit value before it is narrowed to int; a page-entry handle cut to
// 32 bits could otherwise pass for a texture id.
TextureSlot* SlotOfId(int64_t texture)
{
    return (texture >= 0 && texture < kFirstTextureHandle) ? TextureSlotInUse(static_cast<int>(texture)) : nullptr;
}

// The page of a live entry, or null when the entry's texture is gone or unusable.
TextureSlot* PageOf(const KVTPageEntry* entry)
{
    TextureSlot* page = entry != nullptr ? TextureSlotInUse(entry->tp) : nullptr;
    // Begin divides by both scales, so a page with a zero or negative one counts as unusable here.
    if (page == nullptr || page->texture == nullptr || page->uScale <= 0 || page->vScale <= 0) return nullptr;
    return page;
}

// The entry the primitive was begun with while its handle still names it: a sprite
// deleted in the middle of a primitive takes its entries along, and the rest of the
// primitive is untextured.
KVTPageEntry* PrimEntry()
{
    PrimBuilderState& b = B();
    // Comparing the pointers also catches a handle that now yields another entry. Clearing
    // prim_tex affects the whole buffer: vertices collected earlier in this piece are drawn
    // untextured too.
    if (b.g_pPrimTPE != nullptr && TextureHandle_Entry(b.prim_handle) != b.g_pPrimTPE) {
        b.g_pPrimTPE = nullptr;
        b.prim_tex = -1;
    }
    return b.g_pPrimTPE;
}

void Add(float x, float y, float z, float nx, float ny, float nz, uint32_t colour, float u, float v)
{
    PrimBuilderState& b = B();
    if (b.prim_numb >= b.g_CurrMaxPBVerts) HandleOverflow();
    // Kinds without a limit of their own never get past the buffer.
    if (b.prim_numb >= kBuilderVertices) return;
    if (const KVTPageEntry* entry = PrimEntry()) {
        // Maps 0..1 within the picture to 0..1 within the page. With x 64, cropWidth 32 and a page
        // 256 wide, u = 0.5 becomes (64 + 16) / 256 = 0.3125. Without an entry, u and v are stored
        // as given.
        u = (static_cast<float>(entry->x) + static_cast<float>(entry->cropWidth) * u) / b.g_PrimTexturewidth;
        v = (static_cast<float>(entry->y) + static_cast<float>(entry->cropHeight) * v) / b.g_PrimTextureheight;
    }
    b.g_prim_v[b.prim_numb++] = SVertexNormal_Float{x, y, z, nx, ny, nz, colour, u, v};
}
}  // namespace

uint32_t GR_3D_Drawing_Colour() { return Draw_Color & ~1u; }

uint32_t GR_3D_Own_Colour(unsigned colour, float alpha)
{
    // The mask keeps the caller's top byte out of the alpha. An alpha byte of 0x80 with colour
    // 0x0000FE gives 0x800000FF.
    return static_cast<uint32_t>(ConvertAlpha(alpha)) << 24 | ((colour | 1u) & 0xFFFFFFu);
}

Texture* GR_3D_Texture_Of(int64_t texture)
{
    if (texture == -1) return nullptr;
    // An id whose slot is not in use falls through to the handle lookup below.
    if (TextureSlot* slot = SlotOfId(texture)) return slot->texture;
    TextureSlot* page = PageOf(TextureHandle_Entry(texture));
    return page != nullptr ? page->texture : nullptr;
}

void GR_3D_Primitive_Begin(int kind, int64_t texture)
{
    PrimBuilderState& b = B();
    b.prim_numb = 0;
    b.prim_kind = kind;
    b.prim_tex = -1;
    b.g_pPrimTPE = nullptr;
    // A kind outside 0-6 must not index the table.
    b.g_CurrMaxPBVerts = (kind >= 0 && kind <= 6) ? sg_nMaxVertsOfKind[kind] : 1000;
    if (texture == -1) return;
    if (SlotOfId(texture) != nullptr) {
        b.prim_tex = static_cast<int>(texture);
        return;
    }
    KVTPageEntry* entry = TextureHandle_Entry(texture);
    TextureSlot* page = PageOf(entry);
    // prim_tex is still -1 here, so a value that names nothing usable gives an untextured
    // primitive.
    if (page == nullptr) return;
    b.g_pPrimTPE = entry;
    b.prim_handle = texture;
    b.prim_tex = entry->tp;
    // The scale is the reciprocal of the page's size: 1/256 gives a width of 256, the divisor Add
    // uses.
    b.g_PrimTexturewidth = 1.0f / page->uScale;
    b.g_PrimTextureheight = 1.0f / page->vScale;
}

void GR_3D_Vertex(float x, float y, float z) { Add(x, y, z, 0, 0, 0, GR_3D_Drawing_Colour(), 0, 0); }

void GR_3D_Vertex_Color(float x, float y, float z, unsigned colour, float alpha)
{
    Add(x, y, z, 0, 0, 0, GR_3D_Own_Colour(colour, alpha), 0, 0);
}

void GR_3D_Vertex_Texture(float x, float y, float z, float u, float v)
{
    Add(x, y, z, 0, 0, 0, GR_3D_Drawing_Colour(), u, v);
}

void GR_3D_Vertex_Texture_Color(float x, float y, float z, float u, float v, unsigned colour, float alpha)
{
    Add(x, y, z, 0, 0, 0, GR_3D_Own_Colour(colour, alpha), u, v);
}

void GR_3D_Vertex_N(float x, float y, float z, float nx, float ny, float nz)
{
    Add(x, y, z, nx, ny, nz, GR_3D_Drawing_Colour(), 0, 0);
}

void GR_3D_Vertex_N_Color(float x, float y, float z, float nx, float ny, float nz, unsigned colour, float alpha)
{
    Add(x, y, z, nx, ny, nz, GR_3D_Own_Colour(colour, alpha), 0, 0);
}

void GR_3D_Vertex_N_Texture(float x, float y, float z, float nx, float ny, float nz, float u, float v)
{
    Add(x, y, z, nx, ny, nz, GR_3D_Drawing_Colour(), u, v);
}

void GR_3D_Vertex_N_Texture_Color(float x, float y, float z, float nx, float ny, float nz, float u, float v,
                                  unsigned colour, float alpha)
{
    Add(x, y, z, nx, ny, nz, GR_3D_Own_Colour(colour, alpha), u, v);
}

void GR_3D_Primitive_End()
{
    PrimBuilderState& b = B();
    if (b.prim_kind < ePrimType_PointList || b.prim_kind > ePrimType_TriangleFan || b.prim_numb == 0) return;
    const auto kind = static_cast<ePrimType>(b.prim_kind);
    // The recorder gets only kind, count and vertices, with texture coordinates already mapped to
    // the page.
    if (b.g_pRecorder != nullptr) {
        b.g_pRecorder->AddPrims(kind, b.prim_numb, b.g_prim_v);
        return;
    }
    // Called for its side effect: an entry that died after the last vertex resets prim_tex before
    // the slot is looked up.
    PrimEntry();
    TextureSlot* slot = TextureSlotInUse(b.prim_tex);
    void* room =
        Graphics::AllocVerts(kind, slot != nullptr ? slot->texture : nullptr, sizeof(SVertexNormal_Float), b.prim_numb);
    std::memcpy(room, b.g_prim_v, sizeof(SVertexNormal_Float) * static_cast<size_t>(b.prim_numb));
}

void HandleOverflow()
{
    PrimBuilderState& b = B();
    const int n = b.prim_numb;
    SVertexNormal_Float keep[2];
    int kept = 0;
    // Lists and points share no vertices between pieces, so they keep none: 999 vertices are 333
    // whole triangles.
    switch (b.prim_kind) {
    case ePrimType_LineStrip:
        if (n >= 1) keep[kept++] = b.g_prim_v[n - 1];
        break;
    case ePrimType_TriangleStrip:
        // The limit of 1000 is even, so vertex 998 becomes vertex 0 of the next piece and the
        // alternating winding of the strip carries on unchanged.
        if (n >= 2) keep[kept++] = b.g_prim_v[n - 2], keep[kept++] = b.g_prim_v[n - 1];
        break;
    case ePrimType_TriangleFan:
        // A fan needs its centre and the last rim vertex to form the next triangle.
        if (n >= 2) keep[kept++] = b.g_prim_v[0], keep[kept++] = b.g_prim_v[n - 1];
        break;
    default: break;
    }
    GR_3D_Primitive_End();
    for (int i = 0; i < kept; ++i) b.g_prim_v[i] = keep[i];
    // Kind, texture and limit stay as begin set them; only the count starts over, at the number of
    // vertices carried across.
    b.prim_numb = kept;
}
