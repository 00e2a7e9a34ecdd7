// Built-ins that draw surfaces and that create, query, target, save, read and copy them.
// Plain drawing variants draw white with the current alpha; tiled ones cover the room.
#include "graphics/graphic_functions.h"

#include "graphics/draw_colour.h"
#include "graphics/png_writer.h"
#include "graphics/surface.h"
#include "script/builtin_args.h"
#include "script/error.h"
#include "script/function_registry.h"

#include "foundation/memory_manager.h"

#include <algorithm>
#include <cmath>

namespace {
// Both macros pick up argc and args by name, so they work only inside a body that has those two in
// scope, as the built-in bodies do.
#define F(i) Arg_Float(argc, args, i)
#define C(i) Arg_Colour(argc, args, i)

// Multiplying by white leaves a picture's own colours as they are, so the plain forms differ from
// the ext forms only in where scale, colour and alpha come from.
constexpr uint32_t kWhite = 0xFFFFFF;

// The surface named by argument i, or -1 after reporting that there is none.
int SurfaceArg(int argc, const RValue* args, int i)
{
    const int id = Arg_RoundFloat(argc, args, i);
    if (GR_Surface_Exists(id)) return id;
    // The call comes back after the report, so each caller must test for a negative id before it
    // passes the id on.
    Error_Show_Action("Trying to use non-existing surface.", false);
    return -1;
}

BUILTIN(F_SurfaceCreate)
{
    const double w = Arg_Real(argc, args, 0), h = Arg_Real(argc, args, 1);
    // The raw and the rounded sizes are both kept because both are tested: 0.3 is positive but
    // rounds to 0 and is refused, while 0.6 rounds to 1 and is accepted. Writing the test as !(w >
    // 0) also refuses NaN, for which w <= 0 would be false.
    const int width = Arg_Round(argc, args, 0), height = Arg_Round(argc, args, 1);
    // A size that rounds to nothing is as invalid as one that is not positive.
    if (!(w > 0) || !(h > 0) || width < 1 || height < 1) {
        Error_Show_Action("Invalid surface dimensions", false);
        return;
    }
    // A size that passes the test above can still be refused by the device or the budget. The
    // script then receives -1, while the invalid sizes above return without setting a result.
    Result_Real(result, GR_Surface_Create(width, height));
}

// These short forms hand the id on without SurfaceArg, so an id not in use shows no error: freeing
// it does nothing, the size and texture queries answer -1, and setting it as target answers false.
BUILTIN(F_SurfaceFree) { GR_Surface_Free(Arg_Round(argc, args, 0)); }
BUILTIN(F_SurfaceExists) { Result_Bool(result, GR_Surface_Exists(Arg_Round(argc, args, 0))); }
BUILTIN(F_SurfaceGetWidth) { Result_Real(result, GR_Surface_Get_Width(Arg_Round(argc, args, 0))); }
BUILTIN(F_SurfaceGetHeight) { Result_Real(result, GR_Surface_Get_Height(Arg_Round(argc, args, 0))); }
BUILTIN(F_SurfaceGetTexture) { Result_Real(result, GR_Surface_Get_Texture(Arg_Round(argc, args, 0))); }
BUILTIN(F_SurfaceSetTarget) { Result_Bool(result, GR_Surface_Set_Target(Arg_Round(argc, args, 0))); }
BUILTIN(F_SurfaceResetTarget) { Result_Bool(result, GR_Surface_Reset_Target()); }

BUILTIN(F_DrawSurface)
{
    const int id = SurfaceArg(argc, args, 0);
    // Only this form moves the position to whole pixels. It rounds down, not towards zero, so 10.7
    // becomes 10 and -0.5 becomes -1.
    if (id >= 0) GR_Surface_DrawSimple(id, std::floor(F(1)), std::floor(F(2)));
}

BUILTIN(F_DrawSurfaceExt)
{
    const int id = SurfaceArg(argc, args, 0);
    if (id >= 0) GR_Surface_Draw(id, F(1), F(2), F(3), F(4), F(5), C(6), F(7));
}

BUILTIN(F_DrawSurfaceStretched)
{
    const int id = SurfaceArg(argc, args, 0);
    // Arguments 3 and 4 are the final width and height in pixels, not scales.
    if (id >= 0) GR_Surface_DrawStretched(id, F(1), F(2), F(3), F(4), kWhite, GR_Draw_Get_Alpha());
}

BUILTIN(F_DrawSurfaceStretchedExt)
{
    const int id = SurfaceArg(argc, args, 0);
    if (id >= 0) GR_Surface_DrawStretched(id, F(1), F(2), F(3), F(4), C(5), F(6));
}

BUILTIN(F_DrawSurfacePart)
{
    const int id = SurfaceArg(argc, args, 0);
    // Arguments 1 to 4 are the source rectangle and 5 and 6 the position. The scales are fixed at
    // 1, so the part keeps its size.
    if (id >= 0) GR_Surface_DrawPart(id, F(1), F(2), F(3), F(4), F(5), F(6), 1, 1, kWhite, GR_Draw_Get_Alpha());
}

BUILTIN(F_DrawSurfacePartExt)
{
    const int id = SurfaceArg(argc, args, 0);
    if (id >= 0) GR_Surface_DrawPart(id, F(1), F(2), F(3), F(4), F(5), F(6), F(7), F(8), C(9), F(10));
}

BUILTIN(F_DrawSurfaceGeneral)
{
    const int id = SurfaceArg(argc, args, 0);
    if (id >= 0)
        GR_Surface_DrawGeneral(id, F(1), F(2), F(3), F(4), F(5), F(6), F(7), F(8), F(9), C(10), C(11), C(12), C(13),
                               F(14));
}

BUILTIN(F_DrawSurfaceTiled)
{
    const int id = SurfaceArg(argc, args, 0);
    // The region starts at 0, 0 and tiling is on in both directions, so x and y place the pattern
    // and do not limit where it is drawn.
    if (id >= 0)
        GR_Surface_DrawTiled(id, F(1), F(2), 1, 1, true, true, 0, 0, TiledRegionWidth(), TiledRegionHeight(), kWhite,
                             GR_Draw_Get_Alpha());
}

BUILTIN(F_DrawSurfaceTiledExt)
{
    const int id = SurfaceArg(argc, args, 0);
    if (id >= 0)
        GR_Surface_DrawTiled(id, F(1), F(2), F(3), F(4), true, true, 0, 0, TiledRegionWidth(), TiledRegionHeight(),
                             C(5), F(6));
}

// Writes the rectangle, cut to the surface, as a PNG file; a rectangle that misses the
// surface, or a failed read, writes nothing.
void SaveSurfaceRect(int id, const char* name, int x, int y, int w, int h)
{
    // The far edges are summed in 64 bits, so a huge x + w from a script cannot overflow. With x =
    // -5 and w = 20 the cut runs from 0 to 15 and the image is 15 wide, not 20.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int64_t x1 = std::min<int64_t>(int64_t(x) + w, GR_Surface_Get_Width(id));
    const int64_t y1 = std::min<int64_t>(int64_t(y) + h, GR_Surface_Get_Height(id));
    // This also covers a negative or zero w or h, and it keeps both sizes handed to the read at 1
    // or more.
    if (x1 <= x0 || y1 <= y0) return;
    const int width = int(x1 - x0), height = int(y1 - y0);
    uint32_t* pixels = GR_Surface_Read_Rect(id, x0, y0, width, height);
    if (pixels == nullptr) return;
    WritePNG32(name, pixels, width, height);
    // The read returns a new block that belongs to the caller, so it is freed here whatever became
    // of the file.
    MemoryManager::Free(pixels);
}

// The surface and file name of the saving built-ins, or -1 after reporting.
int SavedSurfaceArgs(int argc, const RValue* args, const char*& name)
{
    const int id = SurfaceArg(argc, args, 0);
    if (id < 0) return -1;
    name = Arg_Text(argc, args, 1);
    // An argument that is not text is refused like an empty one, so a caller that gets an id of 0
    // or more also has a name with at least one character.
    if (!Arg_IsText(argc, args, 1) || name == nullptr || name[0] == '\0') {
        Error_Show_Action("Trying to save surface to empty image file name.", false);
        return -1;
    }
    return id;
}

BUILTIN(F_SurfaceSave)
{
    const char* name = nullptr;
    const int id = SavedSurfaceArgs(argc, args, name);
    // The whole surface goes through the same cut as a part, which leaves a rectangle of exactly
    // the surface's size unchanged.
    if (id >= 0) SaveSurfaceRect(id, name, 0, 0, GR_Surface_Get_Width(id), GR_Surface_Get_Height(id));
}

BUILTIN(F_SurfaceSavePart)
{
    const char* name = nullptr;
    const int id = SavedSurfaceArgs(argc, args, name);
    if (id >= 0)
        SaveSurfaceRect(id, name, Arg_RoundFloat(argc, args, 2), Arg_RoundFloat(argc, args, 3),
                        Arg_RoundFloat(argc, args, 4), Arg_RoundFloat(argc, args, 5));
}

BUILTIN(F_SurfaceGetPixel)
{
    const int id = SurfaceArg(argc, args, 0);
    if (id < 0) return;
    // A single pixel is read as a 1 x 1 rectangle, so a position outside the surface follows the
    // read's rule and gives 0, not an error.
    uint32_t* pixel = GR_Surface_Read_Rect(id, Arg_RoundFloat(argc, args, 1), Arg_RoundFloat(argc, args, 2), 1, 1);
    if (pixel == nullptr) return;
    // The word's bytes are R, G, B, A: the script colour is its low three bytes.
    Result_Real(result, pixel[0] & 0xFFFFFF);
    MemoryManager::Free(pixel);
}

BUILTIN(F_SurfaceCopy)
{
    const int destination = SurfaceArg(argc, args, 0);
    // The source is looked up only when the destination exists, so a call with two bad ids reports
    // one error, not two.
    const int source = destination < 0 ? -1 : SurfaceArg(argc, args, 3);
    if (source < 0) return;
    GR_Surface_Copy(destination, Arg_Round(argc, args, 1), Arg_Round(argc, args, 2), source, 0, 0,
                    GR_Surface_Get_Width(source), GR_Surface_Get_Height(source));
}

BUILTIN(F_SurfaceCopyPart)
{
    const int destination = SurfaceArg(argc, args, 0);
    const int source = destination < 0 ? -1 : SurfaceArg(argc, args, 3);
    if (source < 0) return;
    // The script's order is destination, x, y, source and then the source rectangle, which is why
    // the source is argument 3 and the rectangle starts at 4.
    GR_Surface_Copy(destination, Arg_Round(argc, args, 1), Arg_Round(argc, args, 2), source, Arg_Round(argc, args, 4),
                    Arg_Round(argc, args, 5), Arg_Round(argc, args, 6), Arg_Round(argc, args, 7));
}

// The number in each row matches the count of arguments its handler reads: draw_surface_general
// reads indices 0 to 14 and has 15. Change both together.
const FunctionEntry kSurfaceFunctions[] = {
    {"surface_create", F_SurfaceCreate, 2},
    {"surface_free", F_SurfaceFree, 1},
    {"surface_exists", F_SurfaceExists, 1},
    {"surface_get_width", F_SurfaceGetWidth, 1},
    {"surface_get_height", F_SurfaceGetHeight, 1},
    {"surface_get_texture", F_SurfaceGetTexture, 1},
    {"surface_set_target", F_SurfaceSetTarget, 1},
    {"surface_reset_target", F_SurfaceResetTarget, 0},
    {"draw_surface", F_DrawSurface, 3},
    {"draw_surface_ext", F_DrawSurfaceExt, 8},
    {"draw_surface_stretched", F_DrawSurfaceStretched, 5},
    {"draw_surface_stretched_ext", F_DrawSurfaceStretchedExt, 7},
    {"draw_surface_part", F_DrawSurfacePart, 7},
    {"draw_surface_part_ext", F_DrawSurfacePartExt, 11},
    {"draw_surface_general", F_DrawSurfaceGeneral, 15},
    {"draw_surface_tiled", F_DrawSurfaceTiled, 3},
    {"draw_surface_tiled_ext", F_DrawSurfaceTiledExt, 7},
    {"surface_save", F_SurfaceSave, 2},
    {"surface_save_part", F_SurfaceSavePart, 6},
    {"surface_getpixel", F_SurfaceGetPixel, 3},
    {"surface_copy", F_SurfaceCopy, 4},
    {"surface_copy_part", F_SurfaceCopyPart, 8},
};
}  // namespace

// The handlers and the table are local to this unit, so this call is what makes them reachable by
// their script names.
void InitSurfaceFunctions() { Function_Add_Table(kSurfaceFunctions); }
