// The room table, minimal: the ROOM chunk's records and names by slot, the room order
// and the id counters.
#include "gamedata/room.h"

#include "gamedata/loader.h"
#include "gamedata/resource_lookup.h"

ResourceRecords g_RoomRecords;
std::vector<int> g_RoomList;
int room_maxid = 100000;
int room_maxtileid = 10000000;

void Room_Init()
{
    g_RoomRecords.Clear();
    g_RoomList.clear();
}

bool Room_Load(GameFileView& file, uint32_t body, uint32_t size) { return g_RoomRecords.Load(file, body, size); }

bool Room_LoadOrder(GameFileView& file, const KVHeader& header)
{
    // The header decoder has checked that the whole order lies inside the header chunk.
    const uint32_t count = file.u32(header.roomOrderOffset);
    g_RoomList.assign(count, -1);
    for (uint32_t i = 0; i < count; ++i) g_RoomList[i] = file.s32(header.roomOrderOffset + 4 + 4 * i);
    return !file.Failed();
}

void Room_Set_maxid(int id) { room_maxid = id; }
void Room_Set_maxtileid(int id) { room_maxtileid = id; }
bool Room_Prepare() { return true; }
int Room_Number() { return g_RoomRecords.Number(); }
int Room_Find(const char* name) { return g_RoomRecords.Find(name); }
int Room_First() { return g_RoomList.empty() ? -1 : g_RoomList.front(); }
int Room_Last() { return g_RoomList.empty() ? -1 : g_RoomList.back(); }
