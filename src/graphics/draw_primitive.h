// Free-form primitives built vertex by vertex between begin and end (one open at a time,
// at most 1001 vertices), drawn untextured, with a texture id or with a page entry.
#pragma once

#include <cstdint>

struct KVTPageEntry;

constexpr int kMaxPrimVertices = 1001;

// The open primitive; GR_Draw_Primitive_Begin starts it again.
struct PrimitiveState {
    int g_NumPrims = 0;
    int g_PrimType = 0;
    int g_PrimTexture = -1;
    KVTPageEntry* g_pPrimTPE = nullptr;
    float g_PrimTexturewidth = 1.0f, g_PrimTextureheight = 1.0f;
    int64_t g_PrimHandle = -1;  // the page-entry handle it was begun with
};
extern PrimitiveState g_Primitive;

// kind 1..6 as the batch numbers them; texture a texture id, a page-entry handle or -1
// for none. A number that names neither draws untextured.
void GR_Draw_Primitive_Begin(int kind, int64_t texture);
void GR_Draw_Vertex(float x, float y);
// With its own colour (a script colour) and alpha (0..1).
void GR_Draw_Vertex_Color(float x, float y, uint32_t colour, float alpha);
// u, v 0..1 span the whole texture, or the entry's picture when begun with an entry.
void GR_Draw_Vertex_Texture(float x, float y, float u, float v);
void GR_Draw_Vertex_Texture_Color(float x, float y, float u, float v, uint32_t colour, float alpha);
// Hands the vertices to the batch; the count is kept (end may be called again).
void GR_Draw_Primitive_End();
