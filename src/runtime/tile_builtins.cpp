// The tile built-ins: thin bindings over the running room's tile operations.
#include "runtime/tile_builtins.h"

#include "gamedata/background.h"
#include "runtime/live_room.h"
#include "runtime/run_state.h"
#include "script/builtin_args.h"
#include "script/error.h"
#include "script/function_registry.h"

namespace {

// The running room's tile named by argument 0, or null after reporting that there is none.
RTile* TileArg(int argc, const RValue* args)
{
    RTile* tile = nullptr;
    // The id becomes an index and the index a tile. A failed search passes a negative index on, so
    // this relies on GetTile answering null for it.
    if (g_Run.Run_Room) tile = g_Run.Run_Room->GetTile(g_Run.Run_Room->FindTile(Arg_Round(argc, args, 0)));
    // A missing room and an unknown id end in the same report. Callers only have to test for null
    // and must not report a second time.
    if (!tile) Error_Show_Action("Tile does not exist.", false);
    return tile;
}

// A getter binding per field: the value of the named tile, 0 (and a report) without one.
template <class Field>
void Get(RValue& result, int argc, RValue* args, Field field)
{
    // Nothing is written without a tile, so the 0 is simply what result held on entry.
    if (RTile* t = TileArg(argc, args)) Result_Real(result, field(*t));
}

// The expression must be written in terms of t, the lambda's parameter. The conversion to double
// lets whole, fractional and unsigned fields share one path, and a 32-bit blend value still fits a
// double exactly.
#define TILE_GETTER(name, expr)                                                                                        \
    BUILTIN(name)                                                                                                      \
    {                                                                                                                  \
        Get(result, argc, args, [](const RTile& t) { return double(expr); });                                          \
    }

// With tile 7 at x = 96.5, tile_get_x(7) finds the tile through TileArg and answers 96.5, with no
// rounding on the way.
TILE_GETTER(F_TileGetX, t.x)
TILE_GETTER(F_TileGetY, t.y)
TILE_GETTER(F_TileGetLeft, t.left)
TILE_GETTER(F_TileGetTop, t.top)
TILE_GETTER(F_TileGetWidth, t.width)
TILE_GETTER(F_TileGetHeight, t.height)
TILE_GETTER(F_TileGetDepth, t.depth)
TILE_GETTER(F_TileGetVisible, t.visible ? 1 : 0)
TILE_GETTER(F_TileGetXscale, t.xscale)
TILE_GETTER(F_TileGetYscale, t.yscale)
TILE_GETTER(F_TileGetBlend, t.blend)
TILE_GETTER(F_TileGetAlpha, t.alpha)
TILE_GETTER(F_TileGetBackground, t.background)

#undef TILE_GETTER

BUILTIN(F_TileSetVisible)
{
    // The second argument is read only once the tile is known to exist; the other setters work the
    // same way.
    if (RTile* t = TileArg(argc, args)) t->visible = Arg_Flag(argc, args, 1);
}

BUILTIN(F_TileSetBackground)
{
    // The region keeps its left, top, width and height, so a background laid out differently needs
    // tile_set_region as well.
    if (RTile* t = TileArg(argc, args)) t->background = Arg_Round(argc, args, 1);
}

BUILTIN(F_TileSetRegion)
{
    // The region is held in whole numbers, so each of the four is rounded on its own. Position and
    // scale are left alone.
    if (RTile* t = TileArg(argc, args)) {
        t->left = Arg_Round(argc, args, 1);
        t->top = Arg_Round(argc, args, 2);
        t->width = Arg_Round(argc, args, 3);
        t->height = Arg_Round(argc, args, 4);
    }
}

BUILTIN(F_TileSetPosition)
{
    // Fractions survive here: a tile set to x = 10.5 stays at 10.5, where tile_set_region would
    // round.
    if (RTile* t = TileArg(argc, args)) {
        t->x = Arg_Float(argc, args, 1);
        t->y = Arg_Float(argc, args, 2);
    }
}

// The tile_layer_ built-ins convert their depth with the same Arg_Float. A depth of 0.1 given here
// and 0.1 given to tile_layer_hide therefore become the same single-precision number.
BUILTIN(F_TileSetDepth)
{
    // The array is sorted again before the next drawing.
    if (RTile* t = TileArg(argc, args)) t->depth = Arg_Float(argc, args, 1);
}

BUILTIN(F_TileSetScale)
{
    // A factor of 1 is the unscaled size that tile_add starts with; other values, negative ones
    // included, are stored as given.
    if (RTile* t = TileArg(argc, args)) {
        t->xscale = Arg_Float(argc, args, 1);
        t->yscale = Arg_Float(argc, args, 2);
    }
}

BUILTIN(F_TileSetBlend)
{
    // The signed number is reinterpreted as the unsigned field's bits: 16777215 is stored as
    // 0xFFFFFF, the value tile_add starts with.
    if (RTile* t = TileArg(argc, args)) t->blend = uint32_t(Arg_Round(argc, args, 1));
}

BUILTIN(F_TileSetAlpha)
{
    // Alpha is a field apart from blend, so fading a tile leaves its colour as it was.
    if (RTile* t = TileArg(argc, args)) t->alpha = Arg_Float(argc, args, 1);
}

// The script's order is background, left, top, width, height, x, y, depth. The result is the new
// tile's id, or -1 when nothing was added.
BUILTIN(F_TileAdd)
{
    const int background = Arg_Round(argc, args, 0);
    // The background is checked before the room, so a bad one is reported even with no room
    // running. A missing room alone gives -1 without a report.
    if (!Background_Exists(background)) {
        Error_Show_Action("Background does not exist.", false);
        Result_Real(result, -1);
        return;
    }
    if (!g_Run.Run_Room) {
        Result_Real(result, -1);
        return;
    }
    // The values follow the order of RTile's fields, not the script's arguments, which is why
    // arguments 5 and 6 come first. tile_add(3, 0, 16, 32, 32, 100, 50, 1000) makes a 32 by 32
    // piece of background 3 from (0, 16), placed at (100, 50) and depth 1000, unscaled, opaque and
    // visible.
    RTile tile = {Arg_Float(argc, args, 5),
                  Arg_Float(argc, args, 6),
                  background,
                  Arg_Round(argc, args, 1),
                  Arg_Round(argc, args, 2),
                  Arg_Round(argc, args, 3),
                  Arg_Round(argc, args, 4),
                  Arg_Float(argc, args, 7),
                  0,
                  1.0f,
                  1.0f,
                  0xFFFFFF,
                  1.0f,
                  true};
    // AddTile answers an index, which sorting can change. The script gets the id instead, read
    // back from the tile the room stored.
    const int index = g_Run.Run_Room->AddTile(&tile);
    Result_Real(result, g_Run.Run_Room->GetTile(index)->id);
}

// The id of the tile at an index of the running room, or -1.
void SetTileId(RValue& result, int index)
{
    // One null test covers both no room and an index of -1, so the find built-ins can pass their
    // search result straight in.
    const RTile* t = g_Run.Run_Room ? g_Run.Run_Room->GetTile(index) : nullptr;
    Result_Real(result, t ? t->id : -1);
}

BUILTIN(F_TileFind)
{
    // The position is rounded to whole numbers, and the third argument is only a yes or no.
    // Finding nothing answers -1 without a report.
    SetTileId(result, g_Run.Run_Room ? g_Run.Run_Room->FindTileAt(Arg_Round(argc, args, 0), Arg_Round(argc, args, 1),
                                                                  Arg_Flag(argc, args, 2))
                                     : -1);
}

BUILTIN(F_TileExists)
{
    // Index 0 is a real tile, hence the comparison with 0. An unknown id is a normal answer here,
    // so TileArg and its report are avoided.
    Result_Real(result, g_Run.Run_Room && g_Run.Run_Room->FindTile(Arg_Round(argc, args, 0)) >= 0 ? 1 : 0);
}

BUILTIN(F_TileDelete)
{
    // Deletion needs the index rather than the tile, so this looks it up itself instead of using
    // TileArg. No room counts as not found.
    const int index = g_Run.Run_Room ? g_Run.Run_Room->FindTile(Arg_Round(argc, args, 0)) : -1;
    if (index < 0) {
        Error_Show_Action("Tile does not exist.", false);
        return;
    }
    g_Run.Run_Room->DeleteTile(index);
}

BUILTIN(F_TileDeleteAt)
{
    // Nothing is reported or returned, whether or not a tile lay there.
    if (g_Run.Run_Room)
        g_Run.Run_Room->DeleteTilesAt(Arg_Round(argc, args, 0), Arg_Round(argc, args, 1), Arg_Flag(argc, args, 2));
}

BUILTIN(F_TileLayerHide)
{
    // The layer built-ins pick tiles by depth instead of id, and without a room they do nothing
    // and report nothing.
    if (g_Run.Run_Room) g_Run.Run_Room->HideTilesDepth(Arg_Float(argc, args, 0));
}

BUILTIN(F_TileLayerShow)
{
    if (g_Run.Run_Room) g_Run.Run_Room->ShowTilesDepth(Arg_Float(argc, args, 0));
}

BUILTIN(F_TileLayerDelete)
{
    if (g_Run.Run_Room) g_Run.Run_Room->DeleteTilesDepth(Arg_Float(argc, args, 0));
}

BUILTIN(F_TileLayerShift)
{
    // All three stay fractional, so a layer can be shifted by less than a pixel.
    if (g_Run.Run_Room)
        g_Run.Run_Room->ShiftTilesDepth(Arg_Float(argc, args, 0), Arg_Float(argc, args, 1), Arg_Float(argc, args, 2));
}

BUILTIN(F_TileLayerFind)
{
    // Unlike tile_find, the position is not rounded: 0.6 is searched as 0.6, where tile_find would
    // look at 1.
    SetTileId(result, g_Run.Run_Room ? g_Run.Run_Room->FindTileAtDepth(
                                           Arg_Float(argc, args, 0), Arg_Float(argc, args, 1), Arg_Float(argc, args, 2))
                                     : -1);
}

BUILTIN(F_TileLayerDeleteAt)
{
    if (g_Run.Run_Room)
        g_Run.Run_Room->DeleteTilesAtDepth(Arg_Float(argc, args, 0), Arg_Float(argc, args, 1),
                                           Arg_Float(argc, args, 2));
}

BUILTIN(F_TileLayerDepth)
{
    // The first depth names the layer and the second is the one its tiles receive.
    if (g_Run.Run_Room) g_Run.Run_Room->ChangeTilesDepth(Arg_Float(argc, args, 0), Arg_Float(argc, args, 1));
}

// Registration order fixes the built-ins' indexes: keep it exactly so.
const FunctionEntry kTileFunctions[] = {
    {"tile_get_x", F_TileGetX, 1},
    {"tile_get_y", F_TileGetY, 1},
    {"tile_get_left", F_TileGetLeft, 1},
    {"tile_get_top", F_TileGetTop, 1},
    {"tile_get_width", F_TileGetWidth, 1},
    {"tile_get_height", F_TileGetHeight, 1},
    {"tile_get_depth", F_TileGetDepth, 1},
    {"tile_get_visible", F_TileGetVisible, 1},
    {"tile_get_xscale", F_TileGetXscale, 1},
    {"tile_get_yscale", F_TileGetYscale, 1},
    {"tile_get_blend", F_TileGetBlend, 1},
    {"tile_get_alpha", F_TileGetAlpha, 1},
    {"tile_get_background", F_TileGetBackground, 1},
    {"tile_set_visible", F_TileSetVisible, 2},
    {"tile_set_background", F_TileSetBackground, 2},
    {"tile_set_region", F_TileSetRegion, 5},
    {"tile_set_position", F_TileSetPosition, 3},
    {"tile_set_depth", F_TileSetDepth, 2},
    {"tile_set_scale", F_TileSetScale, 3},
    {"tile_set_blend", F_TileSetBlend, 2},
    {"tile_set_alpha", F_TileSetAlpha, 2},
    {"tile_add", F_TileAdd, 8},
    {"tile_find", F_TileFind, 3},
    {"tile_exists", F_TileExists, 1},
    {"tile_delete", F_TileDelete, 1},
    {"tile_delete_at", F_TileDeleteAt, 3},
    {"tile_layer_hide", F_TileLayerHide, 1},
    {"tile_layer_show", F_TileLayerShow, 1},
    {"tile_layer_delete", F_TileLayerDelete, 1},
    {"tile_layer_shift", F_TileLayerShift, 3},
    {"tile_layer_find", F_TileLayerFind, 3},
    {"tile_layer_delete_at", F_TileLayerDeleteAt, 3},
    {"tile_layer_depth", F_TileLayerDepth, 2},
};

}  // namespace

// The table and its bindings are local to this unit, so this call is their only way into the
// registry.
void InitTileFunctions() { Function_Add_Table(kTileFunctions); }
