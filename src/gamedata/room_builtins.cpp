// Built-ins of the room resources: settings, layers and views of the stored room, making
// and copying rooms, and the stored instance and tile lists that each start of a room
// brings to life. None of them touches a room while it runs.
#include "gamedata/resource_builtins.h"

#include "gamedata/background.h"
#include "gamedata/resource_bindings.h"
#include "gamedata/room.h"
#include "gamedata/room_table.h"
#include "script/builtin_args.h"
#include "script/error.h"
#include "script/function_registry.h"

#include <algorithm>
#include <cmath>

namespace {
const ResourceKind kRoom = {"room", Room_Exists, Room_Name, nullptr, Room_Duplicate, Room_Assign};

CRoom* RoomArg(int argc, const RValue* args) { return ResourceArg<CRoom, Room_Data>(argc, args); }

constexpr TRoutine F_RoomExists = F_ResourceExists<kRoom>;
constexpr TRoutine F_RoomGetName = F_ResourceGetName<kRoom>;
constexpr TRoutine F_RoomDuplicate = F_ResourceDuplicate<kRoom>;
constexpr TRoutine F_RoomAssign = F_ResourceAssign<kRoom>;

template <int CRoom::*Field>
BUILTIN(F_RoomSetSize)
{
    if (CRoom* room = RoomArg(argc, args)) room->*Field = Arg_Round(argc, args, 1);
}

BUILTIN(F_RoomSetCaption)
{
    if (CRoom* room = RoomArg(argc, args)) room->SetCaption(Arg_Text(argc, args, 1));
}

BUILTIN(F_RoomSetPersistent)
{
    if (CRoom* room = RoomArg(argc, args)) room->m_persistent = Arg_Flag(argc, args, 1);
}

// The text only: the creation code the room starts with stays the code it was given.
BUILTIN(F_RoomSetCode)
{
    if (CRoom* room = RoomArg(argc, args)) room->SetCode(Arg_Text(argc, args, 1));
}

BUILTIN(F_RoomSetBackgroundColor)
{
    CRoom* room = RoomArg(argc, args);
    if (!room) return;
    room->m_colour = Arg_ColourRound(argc, args, 1);
    room->m_showColour = Arg_Flag(argc, args, 2);
}

BUILTIN(F_RoomSetBackground)
{
    CRoom* room = RoomArg(argc, args);
    const int layer = Arg_Round(argc, args, 1);
    if (!room || layer < 0 || layer >= kRoomLayers) return;
    CBackTS& b = *room->m_pBackgrounds[layer];
    b.visible = Arg_Flag(argc, args, 2);
    b.foreground = Arg_Flag(argc, args, 3);
    b.index = Arg_Round(argc, args, 4);
    b.x = Arg_Float(argc, args, 5);
    b.y = Arg_Float(argc, args, 6);
    b.htiled = Arg_Flag(argc, args, 7);
    b.vtiled = Arg_Flag(argc, args, 8);
    b.xscale = b.yscale = 1;
    b.hspeed = Arg_Float(argc, args, 9);
    b.vspeed = Arg_Float(argc, args, 10);
    b.alpha = Arg_Float(argc, args, 11);
}

BUILTIN(F_RoomSetView)
{
    CRoom* room = RoomArg(argc, args);
    const int index = Arg_Round(argc, args, 1);
    if (!room || index < 0 || index >= kRoomViews) return;
    CViewTS& v = *room->views[index];
    v.visible = Arg_Flag(argc, args, 2);
    int* const fields[] = {&v.xview, &v.yview,   &v.wview,   &v.hview,  &v.xport,  &v.yport, &v.wport,
                           &v.hport, &v.hborder, &v.vborder, &v.hspeed, &v.vspeed, &v.object};
    int at = 3;
    for (int* field : fields) *field = Arg_Round(argc, args, at++);
}

BUILTIN(F_RoomSetViewEnabled)
{
    if (CRoom* room = RoomArg(argc, args)) room->enable_views = Arg_Flag(argc, args, 1);
}

BUILTIN(F_RoomAdd) { Result_Real(result, Room_Add()); }

BUILTIN(F_RoomInstanceAdd)
{
    Result_Real(result, -1);
    if (CRoom* room = Room_Data(Arg_Trunc(argc, args, 0)))
        Result_Real(result, room->AddInstanceToStorage(Arg_Trunc(argc, args, 1), Arg_Trunc(argc, args, 2),
                                                       Arg_Trunc(argc, args, 3)));
}

BUILTIN(F_RoomInstanceClear)
{
    if (CRoom* room = RoomArg(argc, args)) room->ClearStorageInstances();
}

// The background of a tile (argument 1); -1 after reporting that there is none.
int TileBackgroundArg(int argc, const RValue* args)
{
    const int background = Arg_Round(argc, args, 1);
    if (Background_Exists(background)) return background;
    Error_Show_Action("Background does not exist.", false);
    return -1;
}

// room_tile_add and room_tile_add_ext store the tile in the room's stored list, which
// every start of the room (and every room copied from it) builds its tiles from.
void StoreTile(RValue& result, int argc, const RValue* args, float xscale, float yscale, uint32_t colour)
{
    const int background = TileBackgroundArg(argc, args);
    if (background < 0) return;
    CRoom* room = RoomArg(argc, args);
    if (!room) return;
    int field[7];
    for (int i = 0; i < 7; ++i) field[i] = Arg_Round(argc, args, 2 + i);
    Result_Real(result, room->AddTileToStorage(background, field[0], field[1], field[2], field[3], field[4], field[5],
                                               field[6], xscale, yscale, colour));
}

BUILTIN(F_RoomTileAdd)
{
    Result_Real(result, -1);
    StoreTile(result, argc, args, 1, 1, 0xFFFFFFFF);
}

BUILTIN(F_RoomTileAddExt)
{
    // The alpha travels in the top byte of the stored colour, as in the game file.
    const double alpha = std::clamp(Arg_Real(argc, args, 11), 0.0, 1.0);
    const uint32_t colour = 0xFFFFFFu | uint32_t(std::lround(alpha * 255)) << 24;
    StoreTile(result, argc, args, Arg_Float(argc, args, 9), Arg_Float(argc, args, 10), colour);
}

BUILTIN(F_RoomTileClear)
{
    CRoom* room = RoomArg(argc, args);
    if (!room) return;
    room->ClearStorageTiles();
    room->ClearTiles();
}

const FunctionEntry kRoomFunctions[] = {
    {"room_name", F_RoomGetName, 1},
    {"room_exists", F_RoomExists, 1},
    {"room_get_name", F_RoomGetName, 1},
    {"room_set_width", F_RoomSetSize<&CRoom::m_width>, 2},
    {"room_set_height", F_RoomSetSize<&CRoom::m_height>, 2},
    {"room_set_caption", F_RoomSetCaption, 2},
    {"room_set_persistent", F_RoomSetPersistent, 2},
    {"room_set_code", F_RoomSetCode, 2},
    {"room_set_background_color", F_RoomSetBackgroundColor, 3},
    {"room_set_background", F_RoomSetBackground, 12},
    {"room_set_view", F_RoomSetView, 16},
    {"room_set_view_enabled", F_RoomSetViewEnabled, 2},
    {"room_add", F_RoomAdd, 0},
    {"room_duplicate", F_RoomDuplicate, 1},
    {"room_assign", F_RoomAssign, 2},
    {"room_instance_add", F_RoomInstanceAdd, 4},
    {"room_instance_clear", F_RoomInstanceClear, 1},
    {"room_tile_add", F_RoomTileAdd, 9},
    {"room_tile_add_ext", F_RoomTileAddExt, 12},
    {"room_tile_clear", F_RoomTileClear, 1},
};
}  // namespace

void InitRoomFunctions() { Function_Add_Table(kRoomFunctions); }
