// The room table: every room resource by index with its name, the game's room order
// (which the next-room and previous-room commands follow) and the two id counters that
// new instances and tiles take their ids from.
#pragma once

#include "foundation/game_file.h"

#include <memory>
#include <string>
#include <vector>

class CRoom;
struct KVHeader;

// What the room table holds; RoomTableState{} is the table before a game is loaded.
struct RoomTableState {
    std::vector<std::unique_ptr<CRoom>> g_RoomItems;  // null for an empty slot
    std::vector<std::string> g_RoomNames;
    std::vector<int> g_RoomList;    // the room order
    int room_maxid = 100000;        // the last instance id handed out
    int room_maxtileid = 10000000;  // the last tile id handed out
};
extern RoomTableState g_RoomTable;

// Empties the tables and starts the id counters again (before a game is loaded; its
// header sets the counters).
void Room_Reset();
bool Room_Load(GameFileView& file, uint32_t body, uint32_t size);
// Reads the room order that the header holds at its version's place.
bool Room_LoadOrder(GameFileView& file, const KVHeader& header);
void Room_Set_maxid(int id);
void Room_Set_maxtileid(int id);
// Compiles the rooms' and their instances' creation code when the game carries source
// text; false at the first failure (shown as "COMPILATION ERROR in room script").
bool Room_Prepare();
int Room_Number();
bool Room_Exists(int index);
CRoom* Room_Data(int index);
// "<undefined>" when the room does not exist.
const char* Room_Name(int index);
int Room_Find(const char* name);
// A new default room "__newroom<index>" with a stored list of its own; its index.
int Room_Add();
// A copy (not instantiated) under a new index; -1 when the room does not exist.
int Room_Duplicate(int index);
// Replaces room index by an instantiated copy of room source; false unless both exist.
// The instances it holds are not live: they wait there until the room is entered.
bool Room_Assign(int index, int source);
// The room order: -1 when there is no such room.
int Room_First();
int Room_Last();
int Room_Previous(int room);
int Room_Next(int room);
void FINALIZE_Room_Main();

// The maker of the table's rooms (loaded, added, duplicated and assigned): the runtime
// installs one that makes its live rooms, which hold instances; until then a plain room.
// Returns the maker it replaces.
using RoomMaker = std::unique_ptr<CRoom> (*)();
RoomMaker Room_SetMaker(RoomMaker maker);
