// The 3D primitive builder: the vertices of one primitive, each with a normal, a colour
// and a texture coordinate, collected between begin and end and then handed to the
// vertex batch, or to the active recorder. A primitive longer than the builder holds is
// drawn in pieces that join seamlessly.
#pragma once

#include "graphics/graphics.h"

#include <cstdint>

struct KVTPageEntry;
class GraphicsRecorder;

constexpr int kBuilderVertices = 1001;

// The vertex limit of a primitive by kind 0-6 (999 for the triangle list: whole triangles).
extern const int sg_nMaxVertsOfKind[7];

struct PrimBuilderState {
    SVertexNormal_Float g_prim_v[kBuilderVertices];
    int prim_numb = 0;
    int prim_kind = 0;
    int prim_tex = -1;                   // texture id, -1 for none
    KVTPageEntry* g_pPrimTPE = nullptr;  // the page entry it was begun with
    int64_t prim_handle = -1;            // that entry's handle, checked before each use
    float g_PrimTexturewidth = 1, g_PrimTextureheight = 1;
    int g_CurrMaxPBVerts = 1000;
    GraphicsRecorder* g_pRecorder = nullptr;  // receives ended primitives; null: draw them
};
extern PrimBuilderState g_PrimBuilder;

// Every colour the builder writes: a vertex that follows the drawing colour has bit 0
// (the lowest bit of red) clear, one with its own colour has it set, so that a recording
// can later find exactly the vertices to recolour.
uint32_t GR_3D_Drawing_Colour();
uint32_t GR_3D_Own_Colour(unsigned colour, float alpha);

// The texture a texture value names now: a texture id, a page-entry handle (the texture of
// the entry's page) or -1; null for none and for a value that names nothing (any more).
Texture* GR_3D_Texture_Of(int64_t texture);

// kind 1 point list ... 6 triangle fan; texture a texture id, a page-entry handle or -1.
void GR_3D_Primitive_Begin(int kind, int64_t texture);
// u, v 0..1 span the whole texture, or the entry's picture when begun with an entry.
void GR_3D_Vertex(float x, float y, float z);
void GR_3D_Vertex_Color(float x, float y, float z, unsigned colour, float alpha);
void GR_3D_Vertex_Texture(float x, float y, float z, float u, float v);
void GR_3D_Vertex_Texture_Color(float x, float y, float z, float u, float v, unsigned colour, float alpha);
void GR_3D_Vertex_N(float x, float y, float z, float nx, float ny, float nz);
void GR_3D_Vertex_N_Color(float x, float y, float z, float nx, float ny, float nz, unsigned colour, float alpha);
void GR_3D_Vertex_N_Texture(float x, float y, float z, float nx, float ny, float nz, float u, float v);
void GR_3D_Vertex_N_Texture_Color(float x, float y, float z, float nx, float ny, float nz, float u, float v,
                                  unsigned colour, float alpha);
// Delivers the collected vertices; the count is kept (end may be called again).
void GR_3D_Primitive_End();
// Ends the full primitive and starts it again with the vertices its continuation needs.
void HandleOverflow();
