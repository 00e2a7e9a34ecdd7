// The free-form primitive: vertices collect in a fixed array and go to the batch at end.
#include "graphics/draw_primitive.h"

#include "graphics/draw_colour.h"
#include "graphics/graphics.h"
#include "graphics/graphics_3d.h"
#include "graphics/texture_handles.h"
#include "graphics/texture_page_entry.h"
#include "graphics/texture_table.h"

#include <cstring>

PrimitiveState g_Primitive;

namespace {
// The vertices collected so far (the first g_NumPrims mean something).
SVertex_Float prim_v[kMaxPrimVertices];
float& g_PrimTexturewidth = g_Primitive.g_PrimTexturewidth;
float& g_PrimTextureheight = g_Primitive.g_PrimTextureheight;
int64_t& g_PrimHandle = g_Primitive.g_PrimHandle;

// The entry the primitive was begun with, while its handle still names it: a sprite
// deleted before the primitive ends takes its entries with it, and the rest of the
// primitive draws untextured.
KVTPageEntry* PrimEntry()
{
    if (g_Primitive.g_pPrimTPE != nullptr && TextureHandle_Entry(g_PrimHandle) != g_Primitive.g_pPrimTPE) {
        g_Primitive.g_pPrimTPE = nullptr;
        g_Primitive.g_PrimTexture = -1;
    }
    return g_Primitive.g_pPrimTPE;
}

void Add(float x, float y, uint32_t colour, float u, float v)
{
    if (g_Primitive.g_NumPrims >= kMaxPrimVertices) return;
    if (PrimEntry() != nullptr) {
        // 0..1 spans the entry's picture on its page.
        u = (g_Primitive.g_pPrimTPE->x + g_Primitive.g_pPrimTPE->w * u) / g_PrimTexturewidth;
        v = (g_Primitive.g_pPrimTPE->y + g_Primitive.g_pPrimTPE->h * v) / g_PrimTextureheight;
    }
    prim_v[g_Primitive.g_NumPrims++] = SVertex_Float{x, y, g_3D.GR_Depth, colour, u, v};
}

uint32_t VertexColour(uint32_t colour, float alpha) { return GR_Color_To_D3DColor(colour, ConvertAlpha(alpha)); }
}  // namespace

void GR_Draw_Primitive_Begin(int kind, int64_t texture)
{
    g_Primitive.g_NumPrims = 0;
    g_Primitive.g_PrimType = kind;
    g_Primitive.g_PrimTexture = -1;
    g_Primitive.g_pPrimTPE = nullptr;
    if (texture >= INT32_MIN && texture <= INT32_MAX && GR_Texture_Exists(static_cast<int>(texture))) {
        g_Primitive.g_PrimTexture = static_cast<int>(texture);
        return;
    }
    if (texture == -1) return;
    KVTPageEntry* entry = TextureHandle_Entry(texture);
    TextureSlot* page = entry != nullptr ? TextureSlotInUse(entry->tp) : nullptr;
    if (page == nullptr || page->texture == nullptr || page->uScale <= 0 || page->vScale <= 0) return;
    g_Primitive.g_pPrimTPE = entry;
    g_PrimHandle = texture;
    g_Primitive.g_PrimTexture = entry->tp;
    g_PrimTexturewidth = 1.0f / page->uScale;
    g_PrimTextureheight = 1.0f / page->vScale;
}

void GR_Draw_Vertex(float x, float y) { Add(x, y, Draw_Color, 0, 0); }

void GR_Draw_Vertex_Color(float x, float y, uint32_t colour, float alpha)
{
    Add(x, y, VertexColour(colour, alpha), 0, 0);
}

void GR_Draw_Vertex_Texture(float x, float y, float u, float v) { Add(x, y, Draw_Color, u, v); }

void GR_Draw_Vertex_Texture_Color(float x, float y, float u, float v, uint32_t colour, float alpha)
{
    Add(x, y, VertexColour(colour, alpha), u, v);
}

void GR_Draw_Primitive_End()
{
    if (g_Primitive.g_PrimType < ePrimType_PointList || g_Primitive.g_PrimType > ePrimType_TriangleFan ||
        g_Primitive.g_NumPrims == 0)
        return;
    PrimEntry();
    TextureSlot* slot = TextureSlotInUse(g_Primitive.g_PrimTexture);
    auto* v = static_cast<SVertex_Float*>(Graphics::AllocVerts(static_cast<ePrimType>(g_Primitive.g_PrimType),
                                                               slot ? slot->texture : nullptr, sizeof(SVertex_Float),
                                                               g_Primitive.g_NumPrims));
    std::memcpy(v, prim_v, sizeof(SVertex_Float) * static_cast<size_t>(g_Primitive.g_NumPrims));
}
