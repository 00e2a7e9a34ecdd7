// A running room for tests whose game code reaches instances by selector: while it
// lives it is the current room; its instances take ids from the given first one, join
// their object's lists, are filed by depth and registered by id, and are deleted with it.
#pragma once

#include "runtime/live_room.h"

class CInstance;

class TestRoom {
public:
    explicit TestRoom(int firstId = 100001);
    ~TestRoom();
    TestRoom(const TestRoom&) = delete;
    TestRoom& operator=(const TestRoom&) = delete;

    CInstance* Add(int object, float x = 0, float y = 0);

    CRunRoom room;

private:
    CRunRoom* m_previous;
};
