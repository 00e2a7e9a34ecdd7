// The room table and the room order. Minimal for now: the ROOM chunk's records are kept
// by slot with their names, the header's room order and the two id counters; the room
// unit builds the rooms from them.
#pragma once

#include "gamedata/game_file.h"
#include "gamedata/resource_records.h"

#include <vector>

struct KVHeader;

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
