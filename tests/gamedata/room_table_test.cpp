// The room table from a game file: the room order with first, last, next and previous,
// lookups, rooms made at run time, and the compilation of room code.
#include "gamedata/room.h"
#include "gamedata/room_table.h"
#include "script/code.h"
#include "support/game_loading.h"

#include "error_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Puts rooms 3, 0 and 5 in the room order and leaves 1, 2 and 4 out, so that order and index
// disagree and a walk by index would be noticed.
gamepack::Project SixRooms()
{
    gamepack::Project p;
    p.name = "order";
    for (int i = 0; i < 6; ++i) {
        gamepack::Room r;
        r.name = "rm" + std::to_string(i);
        p.rooms.push_back(r);
    }
    p.roomOrder = {"rm3", "rm0", "rm5"};
    return p;
}

TEST(RoomTable, RoomOrderFirstLastNextPrevious)
{
    ASSERT_TRUE(LoadGameBytes(PackGame(SixRooms()), false).walk);
    const int added = Room_Add();
    ASSERT_EQ(added, 6);
    struct OrderCase {
        int room, next, previous;
    };
    // The order runs 3, 0, 5, so its ends have -1 on the outer side. Room 1, which is not in the
    // order, the room added at run time and the index -1 have no neighbours at all.
    const OrderCase cases[] = {
        {3, 0, -1}, {0, 5, 3}, {5, -1, 0}, {1, -1, -1}, {added, -1, -1}, {-1, -1, -1},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.room);
        EXPECT_EQ(Room_Next(c.room), c.next);
        EXPECT_EQ(Room_Previous(c.room), c.previous);
    }
    EXPECT_EQ(Room_First(), 3);
    EXPECT_EQ(Room_Last(), 5);
    Room_Reset();
    // The reset drops the order along with the rooms; otherwise room 3 would still lead to 0.
    EXPECT_EQ(Room_First(), -1);
    EXPECT_EQ(Room_Last(), -1);
    EXPECT_EQ(Room_Next(3), -1);
}

TEST(RoomTable, LookupsAndRoomsMadeAtRunTime)
{
    ASSERT_TRUE(LoadGameBytes(PackGame(SixRooms()), false).walk);
    EXPECT_EQ(Room_Number(), 6);
    EXPECT_EQ(Room_Find("rm4"), 4);
    EXPECT_EQ(Room_Find("RM4"), -1) << "names compare exactly";
    EXPECT_STREQ(Room_Name(2), "rm2");
    EXPECT_STREQ(Room_Name(6), "<undefined>");
    EXPECT_FALSE(Room_Exists(-1));
    EXPECT_EQ(Room_Data(6), nullptr);

    // A speed unlike the one loaded proves that the duplicate copies the room as it is now, not as
    // the file has it.
    Room_Data(2)->m_speed = 45;
    const int dup = Room_Duplicate(2);
    EXPECT_EQ(dup, 6);
    EXPECT_EQ(Room_Data(dup)->m_speed, 45);
    EXPECT_EQ(Room_Duplicate(17), -1);
    EXPECT_EQ(Room_Number(), 7) << "a failed duplicate adds nothing";

    const int added = Room_Add();
    ASSERT_EQ(added, 7);
    // The name is made from the new index, 7 here because the duplicate already took 6.
    EXPECT_STREQ(Room_Name(added), "__newroom7");
    EXPECT_EQ(Room_Find("__newroom7"), 7);
    const CRoom* r = Room_Data(added);
    EXPECT_EQ(r->m_width, 640);
    EXPECT_EQ(r->m_height, 480);
    EXPECT_EQ(r->m_speed, 30);
    EXPECT_EQ(r->m_colour, 0xC0C0C0u);
    EXPECT_TRUE(r->m_showColour);
    EXPECT_FALSE(r->enable_views);
    EXPECT_EQ(r->GetCode(), nullptr);
    ASSERT_TRUE(r->GetStorage()) << "a stored list of its own";
    EXPECT_TRUE(r->GetStorage()->instances.empty());

    CRoom* before = Room_Data(4);
    EXPECT_TRUE(Room_Assign(4, 4));
    EXPECT_EQ(Room_Data(4), before) << "assigning a room to itself leaves it";
    Room_Reset();
}

TEST(RoomTable, RoomCodeCompilesUnderItsNames)
{
    // The project is kept so that it can be packed twice: first with valid code in a room and in a
    // stored instance, then with a broken line in room 4.
    gamepack::Project p = SixRooms();
    p.objects.resize(1);
    p.objects[0].name = "obj";
    p.rooms[1].code = {"Room.rm1", "made = 1;"};
    p.rooms[1].instances.resize(1);
    p.rooms[1].instances[0].object = "obj";
    p.rooms[1].instances[0].code = {"inst", "made = 2;"};
    GameLoad load = LoadGameBytes(PackGame(p));
    ASSERT_TRUE(load.prepared) << load.console;
    EXPECT_TRUE(Room_Data(1)->GetCode()->m_compiled);
    EXPECT_TRUE(Room_Data(1)->GetStorage()->instances[0].code->m_compiled);

    p.rooms[4].code = {"Room.rm4", "made = ;"};
    // Must stand before the load, as the error is raised while the game is prepared.
    ErrorCapture errors;
    load = LoadGameBytes(PackGame(p));
    EXPECT_FALSE(load.prepared);
    EXPECT_NE(load.console.find("COMPILATION ERROR in room script\n"), std::string::npos) << load.console;
    EXPECT_NE(load.console.find("Failed to compile the creation code of the rooms."), std::string::npos);
    Room_Reset();
}

}  // namespace
