// The current room of tests.
#include "support/test_room.h"

#include "gamedata/room_table.h"
#include "runtime/instance.h"
#include "runtime/run_state.h"

// Makes its room current while it lives; room_maxid starts one below firstId, so 100001 stores
// 100000 and the first instance gets 100001.
TestRoom::TestRoom(int firstId) : m_previous(g_Run.Run_Room)
{
    g_RoomTable.room_maxid = firstId - 1;
    g_Run.Run_Room = &room;
}

TestRoom::~TestRoom()
{
    // Instances go while their room is still current.
    room.ClearInstances();
    g_Run.Run_Room = m_previous;
}

CInstance* TestRoom::Add(int object, float x, float y) { return room.AddInstance(x, y, object); }
