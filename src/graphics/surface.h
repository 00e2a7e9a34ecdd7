// Surfaces: off-screen images the game draws into and then draws like textures. Each is
// a texture-table slot whose texture has its own framebuffer. One surface at a time can
// be the drawing target; the view port and view area of the screen are kept meanwhile.
#pragma once

#include <cstdint>
#include <vector>

class IBitmap;

struct SurfaceRecord {
    int texture = -1;  // texture id; -1 once freed
    int width = 0;
    int height = 0;
    bool inUse = false;
};

// Everything the surface unit holds; GR_Surface_Reset frees it all and starts afresh.
struct SurfaceState {
    std::vector<SurfaceRecord> surf_surfaces;  // ids are indices
    int currenttarget = -1;                    // the target surface, -1 for the screen
    // The screen's view port and view area, kept while a surface is the target.
    int g_PrevViewPortX = -1, g_PrevViewPortY = -1, g_PrevViewPortW = -1, g_PrevViewPortH = -1;
    float g_PrevViewAreaX = -1, g_PrevViewAreaY = -1, g_PrevViewAreaW = -1, g_PrevViewAreaH = -1, g_PrevViewAreaA = -1;
};
extern SurfaceState g_Surfaces;

// The largest side a surface can have (the device's texture limit, at most 8192).
int GR_Surface_Max_Size();
// What the surfaces in use may take together, four bytes a pixel (1 GiB): a game that
// asks for more gets -1 and a console line, as for a surface the device cannot make.
constexpr int64_t GR_SURFACE_BUDGET = int64_t(1) << 30;

// A new w x h surface, cleared to transparent black, reusing the first free id; -1 when
// the device cannot make it (a side below 1 or above GR_Surface_Max_Size()) or the
// surfaces would pass their budget.
int GR_Surface_Create(int w, int h);
bool GR_Surface_Exists(int id);
// Resets the target first when the surface is it; an id not in use is ignored.
void GR_Surface_Free(int id);
void GR_Surface_FreeAll();
// Frees every surface and forgets the kept view (a new game, a test).
void GR_Surface_Reset();
// The stored values, -1 for an id not in use.
int GR_Surface_Get_Width(int id);
int GR_Surface_Get_Height(int id);
int GR_Surface_Get_Texture(int id);

// Makes the surface the drawing target (another target is reset first); false before the
// device opens or for an id not in use.
bool GR_Surface_Set_Target(int id);
// The screen is the target again. With no surface as the target nothing changes (the
// device's own target stays bound) and the answer is still true.
bool GR_Surface_Reset_Target();

// Drawing a surface; angles in degrees, colours 0x00BBGGRR with an alpha 0..1.
void GR_Surface_DrawSimple(int id, float x, float y);
void GR_Surface_Draw(int id, float x, float y, float xscale, float yscale, float angle, uint32_t colour, float alpha);
void GR_Surface_DrawStretched(int id, float x, float y, float w, float h, uint32_t colour, float alpha);
void GR_Surface_DrawPart(int id, float left, float top, float w, float h, float x, float y, float xscale, float yscale,
                         uint32_t colour, float alpha);
void GR_Surface_DrawGeneral(int id, float left, float top, float w, float h, float x, float y, float xscale,
                            float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha);
void GR_Surface_DrawTiled(int id, float x, float y, float xscale, float yscale, bool htiled, bool vtiled, float left,
                          float top, float width, float height, uint32_t colour, float alpha);

// Draws the source rectangle (xs, ys, ws, hs) of one surface unscaled at (x, y) of
// another (or of the same one, through a copy of the rectangle).
void GR_Surface_Copy(int destination, int x, int y, int source, int xs, int ys, int ws, int hs);

// The rectangle's pixels (bytes R, G, B, A, rows top-down) as a new managed block of
// w x h words that the caller frees; what lies outside the surface is transparent black.
// Null for an id not in use, an empty or oversized rectangle, or a failed read.
uint32_t* GR_Surface_Read_Rect(int id, int x, int y, int w, int h);
// The same rectangle as a new 32-bit bitmap the caller owns, or null.
IBitmap* GR_Surface_Screenshot_Part(int id, int x, int y, int w, int h);
