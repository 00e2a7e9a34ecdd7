// The texture table: scripts and resources name textures by small integer ids, slots
// of this table, each with the size of the picture inside its texture. And the
// textured-quad drawing of whole textures, page entries, parts and tiles.
#pragma once

#include <cstdint>

struct Texture;
struct KVTPageEntry;
class CBitmap32;

struct TextureSlot {
    Texture* texture;  // null when freed
    int width;         // the picture inside the texture, pixels
    int height;
    float uScale;  // 1 / texture width: pixels to texture coordinates
    float vScale;
    bool inUse;
};

struct DynamicArrayOfByte {
    int length;
    unsigned char* items;
};
struct TDWordArray {
    int length;
    uint32_t* items;
};

extern TextureSlot** tex_textures;
extern int tex_numb;

// The slot of an id in use, or null.
TextureSlot* TextureSlotInUse(int id);
int AllocTexture();
int GR_Texture_Create_Empty(int w, int h, bool renderTarget);
// The texture takes the blob (a managed block) over.
int GR_Texture_Create(unsigned char* blob, unsigned size, bool, bool scalable);
int GR_Texture_Create_From_File(unsigned char* blob, unsigned size);
// RGBA pixels when length is w * h * 4, otherwise an image blob that the texture takes over.
int GR_Texture_Create_And_Fill(int w, int h, unsigned char* data, unsigned length);
int GR_Texture_Add(Texture* texture, int w, int h);
// A texture of the bitmap's pixels; -1 for no bitmap or an empty one.
int GR_Texture_Create_Direct(const CBitmap32* bitmap);
// White pixels with the given alpha bytes; -1 when the copy fails.
int GR_Texture_Create_Bytes(int w, int h, DynamicArrayOfByte* alphas);
bool GR_Texture_Fill(int id, TDWordArray* pixels);
void GR_Texture_Free(int id);
bool GR_Texture_Exists(int id);
Texture* GR_Texture_Get_Surface(int id);
// The fraction of the texture that the picture covers; 1.0 for an invalid id.
float GR_Texture_Get_Width(int id);
float GR_Texture_Get_Height(int id);
void GR_Texture_Set(int id);
void GR_Texture_Preload(int id);
void GR_Texture_Set_Priority(int id, int priority);
void GR_Texture_Init();
void GR_Texture_End();
void FINALIZE_Graphics_Texture();

// Drawing. Angles are radians; colours are script colours 0x00BBGGRR with an alpha 0..1.
// Every quad lies at z = GR_Depth. Invalid ids and entries draw nothing.
void DrawIt_Color(Texture* texture, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                  float uLeft, float vTop, float uRight, float vBottom, uint32_t c1, uint32_t c2, uint32_t c3,
                  uint32_t c4);
void GR_Texture_Draw_Simple(int id, float x, float y);
void GR_Texture_Draw_Simple(KVTPageEntry* entry, float x, float y);
void GR_Texture_Draw_Pos(KVTPageEntry* entry, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                         float y4, uint32_t colour, float alpha);
void GR_Texture_Draw_Stretched(int id, float x, float y, float w, float h, uint32_t colour, float alpha);
void GR_Texture_Draw(int id, float xorig, float yorig, float x, float y, float xscale, float yscale, float angle,
                     uint32_t colour, float alpha);
void GR_Texture_Draw(KVTPageEntry* entry, float xorig, float yorig, float x, float y, float xscale, float yscale,
                     float angle, uint32_t colour, float alpha);
void GR_Texture_Draw_Part(int id, float left, float top, float w, float h, float x, float y, float xscale, float yscale,
                          float angle, uint32_t colour, float alpha);
void GR_Texture_Draw_Part(KVTPageEntry* entry, float left, float top, float w, float h, float x, float y, float xscale,
                          float yscale, float angle, uint32_t colour, float alpha);
void GR_Texture_Draw_Part_Color(int id, float left, float top, float w, float h, float x, float y, float xscale,
                                float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                                float alpha);
void GR_Texture_Draw_Part_Color(KVTPageEntry* entry, float left, float top, float w, float h, float x, float y,
                                float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                                uint32_t c4, float alpha);
void GR_Texture_Draw_Tiled(int id, float xorig, float yorig, float x, float y, float xscale, float yscale, bool htiled,
                           bool vtiled, float left, float top, float width, float height, uint32_t colour, float alpha);
void GR_Texture_Draw_Tiled(KVTPageEntry* entry, float xorig, float yorig, float x, float y, float xscale, float yscale,
                           bool htiled, bool vtiled, float left, float top, float width, float height, uint32_t colour,
                           float alpha);
