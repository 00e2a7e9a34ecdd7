// The room table and the room order. Minimal for now: the ROOM chunk's records are kept
// by slot with their names, the header's room order and the two id counters, and a room
// has only what the window's view mapping reads; the room unit builds the rooms.
#pragma once

#include "gamedata/game_file.h"
#include "gamedata/resource_records.h"

#include <vector>

struct KVHeader;

// One view of a room.
struct CViewTS {
    bool visible = false;
    int xview = 0, yview = 0, wview = 640, hview = 480;  // the room area shown
    int xport = 0, yport = 0, wport = 640, hport = 480;  // where it is shown in the window
    float angle = 0;                                     // degrees
    int surface_id = -1;                                 // surface it draws into, -1 the screen
};

constexpr int kRoomViews = 8;

class CRoom {
public:
    int width = 640, height = 480;
    bool enable_views = false;
    CViewTS* views[kRoomViews] = {};  // null where a room has no view object
};

extern ResourceRecords g_RoomRecords;
extern std::vector<int> g_RoomList;  // the room order
extern int room_maxid;               // the last instance id handed out
extern int room_maxtileid;           // the last tile id handed out

void Room_Init();
bool Room_Load(GameFileView& file, uint32_t body, uint32_t size);
// Reads the room order that the header holds at its version's place.
bool Room_LoadOrder(GameFileView& file, const KVHeader& header);
void Room_Set_maxid(int id);
void Room_Set_maxtileid(int id);
// Compiles the rooms' code when the game carries source text (nothing yet).
bool Room_Prepare();
int Room_Number();
int Room_First();
int Room_Last();
