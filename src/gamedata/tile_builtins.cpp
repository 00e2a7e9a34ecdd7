// The tile built-ins: thin bindings over the running room's tile operations.
#include "gamedata/tile_builtins.h"

#include "gamedata/background.h"
#include "gamedata/room.h"
#include "runtime/run_state.h"
#include "script/builtin_args.h"
#include "script/error.h"
#include "script/function_registry.h"

namespace {

// Ids, region numbers, backgrounds and colours: rounded from the double, halves to even.
int ArgId(int argc, const RValue* args, int i) { return Round_Int32(Arg_Real(argc, args, i)); }

// Positions, depths, scales and alpha: single precision.
float ArgFloat(int argc, const RValue* args, int i) { return float(Arg_Real(argc, args, i)); }

// Reads a flag the way scripts give one, as a number cut at 0.5: 0.4 and negative numbers are
// false, 0.5 and 1 are true.
bool ArgForeground(int argc, const RValue* args, int i) { return Arg_Real(argc, args, i) >= 0.5; }

// The running room's tile named by argument 0, or null after reporting that there is none.
RTile* TileArg(int argc, const RValue* args)
{
    // Without a running room the pointer stays null, so that case ends in the same report as an
    // unknown id.
    RTile* tile = nullptr;
    // Scripts hold ids, which survive sorting and deletion, while the room works with indexes, so
    // the id is turned into an index at each call. FindTile remembers its last hit, which makes a
    // run of calls on one tile cheap.
    if (Run_Room) tile = Run_Room->GetTile(Run_Room->FindTile(ArgId(argc, args, 0)));
    if (!tile) Error_Show_Action("Tile does not exist.", false);
    return tile;
}

// Kind and value are written together, so that the number is never read under a kind left from
// before.
void SetReal(RValue& result, double v)
{
    result.kind = VALUE_REAL;
    result.real = v;
}

// A getter binding per field: the value of the named tile, 0 (and a report) without one.
template <class Field>
void Get(RValue& result, int argc, RValue* args, Field field)
{
    // Without a tile nothing is written here: the 0 is what the caller put in the result before
    // the call.
    if (RTile* t = TileArg(argc, args)) SetReal(result, field(*t));
}

// The expression must reach the tile as t, the parameter of a lambda that captures nothing. The
// value is widened to double, so a position set to 0.1 in single precision reads back as about
// 0.10000000149.
#define TILE_GETTER(name, expr)                                                                                        \
    void name(RValue& result, CInstance*, CInstance*, int argc, RValue* args)                                          \
    {                                                                                                                  \
        Get(result, argc, args, [](const RTile& t) { return double(expr); });                                          \
    }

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

void F_TileSetVisible(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    // The tile is looked up before the new value is read: a missing tile is reported and the
    // remaining arguments are left alone. The other setters keep this order.
    if (RTile* t = TileArg(argc, args)) t->visible = ArgForeground(argc, args, 1);
}

// The number is rounded with halves to even, so 2.5 selects background 2 and 3.5 selects
// background 4.
void F_TileSetBackground(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    if (RTile* t = TileArg(argc, args)) t->background = ArgId(argc, args, 1);
}

// Changes the part of the background shown, not the position or scale. The area hit by position
// searches follows, as it is width times scale: width 16 at scale 2 covers 32 room units.
void F_TileSetRegion(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    if (RTile* t = TileArg(argc, args)) {
        t->left = ArgId(argc, args, 1);
        t->top = ArgId(argc, args, 2);
        t->width = ArgId(argc, args, 3);
        t->height = ArgId(argc, args, 4);
    }
}

// Moves the left top corner; the rectangle used by the searches extends from there by the scaled
// width and height.
void F_TileSetPosition(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    if (RTile* t = TileArg(argc, args)) {
        t->x = ArgFloat(argc, args, 1);
        t->y = ArgFloat(argc, args, 2);
    }
}

// The sign of the depth also decides which kind of tile F_TileFind sees: going from 10 to -10
// makes a background tile a foreground one.
void F_TileSetDepth(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    // The array is sorted again before the next drawing.
    if (RTile* t = TileArg(argc, args)) t->depth = ArgFloat(argc, args, 1);
}

// A negative scale leaves the tile's rectangle empty for the position searches: at x 100 with
// width 16 and scale -1, a point would have to be at least 100 and below 84.
void F_TileSetScale(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    if (RTile* t = TileArg(argc, args)) {
        t->xscale = ArgFloat(argc, args, 1);
        t->yscale = ArgFloat(argc, args, 2);
    }
}

// The colour is rounded as a signed number and then taken as unsigned, so -1 is passed on as
// 0xFFFFFFFF.
void F_TileSetBlend(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    if (RTile* t = TileArg(argc, args)) t->blend = uint32_t(ArgId(argc, args, 1));
}

// The value is stored as given, without clamping to 0..1.
void F_TileSetAlpha(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    if (RTile* t = TileArg(argc, args)) t->alpha = ArgFloat(argc, args, 1);
}

void F_TileAdd(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    // The background is checked before the room, so a wrong number is reported even when no room
    // is running; a missing room gives -1 without a report.
    const int background = ArgId(argc, args, 0);
    if (!Background_Exists(background)) {
        Error_Show_Action("Background does not exist.", false);
        SetReal(result, -1);
        return;
    }
    if (!Run_Room) {
        SetReal(result, -1);
        return;
    }
    // The values follow the field order of RTile, not the argument order: x and y lead although
    // they are arguments 5 and 6. The 0 is a placeholder id, which AddTile replaces in its own
    // copy. The tile starts unscaled, white, opaque and visible.
    RTile tile = {ArgFloat(argc, args, 5),
                  ArgFloat(argc, args, 6),
                  background,
                  ArgId(argc, args, 1),
                  ArgId(argc, args, 2),
                  ArgId(argc, args, 3),
                  ArgId(argc, args, 4),
                  ArgFloat(argc, args, 7),
                  0,
                  1.0f,
                  1.0f,
                  0xFFFFFF,
                  1.0f,
                  true};
    // AddTile returns an index and leaves the local tile's id at 0, so the id must be read back
    // from the room's copy.
    const int index = Run_Room->AddTile(&tile);
    SetReal(result, Run_Room->GetTile(index)->id);
}

// The id of the tile at an index of the running room, or -1.
void SetTileId(RValue& result, int index)
{
    // Relies on GetTile giving null for an index that holds no tile, so that the -1 of a failed
    // search comes out as the id -1.
    const RTile* t = Run_Room ? Run_Room->GetTile(index) : nullptr;
    SetReal(result, t ? t->id : -1);
}

// The lowest index wins where tiles overlap, which is the deepest one once the array is sorted.
// Right and bottom edges do not count: a tile at x 100 with width 16 is found at 115 but not at
// 116.
void F_TileFind(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    SetTileId(result,
              Run_Room ? Run_Room->FindTileAt(ArgId(argc, args, 0), ArgId(argc, args, 1), ArgForeground(argc, args, 2))
                       : -1);
}

// A missing tile is an answer here, not an error, so nothing is reported. Index 0 is a valid hit,
// hence the test against 0 inclusive.
void F_TileExists(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    SetReal(result, Run_Room && Run_Room->FindTile(ArgId(argc, args, 0)) >= 0 ? 1 : 0);
}

void F_TileDelete(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    // A missing room is treated like an unknown id and reported. Erasing moves later tiles down
    // one index; FindTile checks the id at its remembered index, so the shift does not mislead it.
    const int index = Run_Room ? Run_Room->FindTile(ArgId(argc, args, 0)) : -1;
    if (index < 0) {
        Error_Show_Action("Tile does not exist.", false);
        return;
    }
    Run_Room->DeleteTile(index);
}

// Removes every match, and no match is not reported. Unlike F_TileFind it counts the right and
// bottom edges, so a tile at x 100 with width 16 is also deleted at 116.
void F_TileDeleteAt(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    if (Run_Room) Run_Room->DeleteTilesAt(ArgId(argc, args, 0), ArgId(argc, args, 1), ArgForeground(argc, args, 2));
}

// Layers are matched by exact equality of depth. That works for fractions such as 0.1 because
// ArgFloat narrows both the stored depth and the one asked for.
void F_TileLayerHide(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    if (Run_Room) Run_Room->HideTilesDepth(ArgFloat(argc, args, 0));
}

// Visibility belongs to each tile and not to the layer: a tile added at a hidden depth shows at
// once, and this call also reveals tiles hidden singly.
void F_TileLayerShow(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    if (Run_Room) Run_Room->ShowTilesDepth(ArgFloat(argc, args, 0));
}

void F_TileLayerDelete(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    if (Run_Room) Run_Room->DeleteTilesDepth(ArgFloat(argc, args, 0));
}

// The offsets are added to the current positions, so repeated calls accumulate.
void F_TileLayerShift(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    if (Run_Room) Run_Room->ShiftTilesDepth(ArgFloat(argc, args, 0), ArgFloat(argc, args, 1), ArgFloat(argc, args, 2));
}

void F_TileLayerFind(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    SetTileId(result, Run_Room ? Run_Room->FindTileAtDepth(ArgFloat(argc, args, 0), ArgFloat(argc, args, 1),
                                                           ArgFloat(argc, args, 2))
                               : -1);
}

// Uses the rectangle without its right and bottom edges, unlike F_TileDeleteAt.
void F_TileLayerDeleteAt(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    if (Run_Room)
        Run_Room->DeleteTilesAtDepth(ArgFloat(argc, args, 0), ArgFloat(argc, args, 1), ArgFloat(argc, args, 2));
}

// Moving a layer onto a depth already in use merges the two: after 10 becomes 20, depth alone
// cannot tell the moved tiles from those that were there.
void F_TileLayerDepth(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    if (Run_Room) Run_Room->ChangeTilesDepth(ArgFloat(argc, args, 0), ArgFloat(argc, args, 1));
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

void RegisterTileFunctions() { Function_Add_Table(kTileFunctions); }
