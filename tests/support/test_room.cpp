// The current room of tests.
#include "support/test_room.h"

#include "gamedata/room_table.h"
#include "runtime/instance.h"
#include "runtime/run_state.h"

TestRoom::TestRoom(int firstId) : m_previous(Run_Room)
{
    room_maxid = firstId - 1;
    Run_Room = &room;
}

TestRoom::~TestRoom()
{
    room.ClearInstances();
    Run_Room = m_previous;
}

CInstance* TestRoom::Add(int object, float x, float y) { return room.AddInstance(x, y, object); }
