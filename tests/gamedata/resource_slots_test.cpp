// Empty slots in the path, timeline, object and room chunks: an entry of 0 leaves its
// index without a resource, and the rest of the table loads and prepares around it.
#include "gamedata/object.h"
#include "gamedata/object_lists.h"
#include "gamedata/path.h"
#include "gamedata/room.h"
#include "gamedata/room_table.h"
#include "gamedata/timeline.h"
#include "support/game_loading.h"

#include <gtest/gtest.h>

#include <string>

namespace {

gamepack::Project ThreeOfEach()
{
    gamepack::Project p;
    p.name = "slots";
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i);
        gamepack::Path path;
        path.name = "pth" + n;
        path.closed = false;
        path.points = {{0, 0, 100}, {10.0f * (i + 1), 0, 100}};
        p.paths.push_back(path);
        gamepack::TimeLine timeline;
        timeline.name = "tl" + n;
        timeline.moments.resize(1);
        timeline.moments[0].step = i;
        timeline.moments[0].code = {"tl" + n + ".0", "made = " + n + ";"};
        p.timelines.push_back(timeline);
        gamepack::Object object;
        object.name = "obj" + n;
        object.parent = i == 2 ? "obj1" : "";  // the child of the object that goes
        gamepack::Event draw;
        draw.type = 8;
        draw.code = {"draw" + n, "drawn = 1;"};
        object.events = {draw};
        p.objects.push_back(object);
        gamepack::Room room;
        room.name = "rm" + n;
        room.code = {"Room.rm" + n, "entered = " + n + ";"};
        p.rooms.push_back(room);
    }
    p.roomOrder = {"rm0", "rm2"};
    return p;
}

TEST(ResourceSlots, AnEntryOfZeroLeavesItsSlotEmpty)
{
    struct Table {
        const char* tag;
        const char* prefix;
        int (*number)();
        bool (*exists)(int);
        const char* (*name)(int);
        int (*find)(const char*);
    };
    const Table tables[] = {
        {"PATH", "pth", Path_Number, Path_Exists, Path_Name, Path_Find},
        {"TMLN", "tl", TimeLine_Number, TimeLine_Exists, TimeLine_Name, TimeLine_Find},
        {"OBJT", "obj", Object_Number, Object_Exists, Object_Name, Object_Find},
        {"ROOM", "rm", Room_Number, Room_Exists, Room_Name, Room_Find},
    };
    std::vector<uint8_t> bytes = PackGame(ThreeOfEach());
    // Each chunk is a count, then one file offset per index: empty index 1 of each.
    for (const Table& t : tables) Put(bytes, ChunkBody(bytes, t.tag) + 4 + 4 * 1, 0);
    GameLoad load = LoadGameBytes(bytes);
    ASSERT_TRUE(load.prepared) << load.console;

    for (const Table& t : tables) {
        SCOPED_TRACE(t.tag);
        const std::string prefix = t.prefix;
        EXPECT_EQ(t.number(), 3) << "the empty index still counts";
        EXPECT_TRUE(t.exists(0));
        EXPECT_FALSE(t.exists(1));
        EXPECT_TRUE(t.exists(2));
        EXPECT_STREQ(t.name(1), "<undefined>");
        EXPECT_EQ(t.name(2), prefix + "2");
        EXPECT_EQ(t.find((prefix + "1").c_str()), -1);
        EXPECT_EQ(t.find((prefix + "2").c_str()), 2);
    }
    EXPECT_EQ(Path_Data(1), nullptr);
    EXPECT_FLOAT_EQ(Path_Data(2)->GetPathLength(), 30);
    EXPECT_EQ(TimeLine_Data(1), nullptr);
    EXPECT_EQ(TimeLine_Data(2)->GetStep(0), 2);
    EXPECT_EQ(Room_Data(1), nullptr);
    EXPECT_STREQ(Room_Data(2)->GetCodeText(), "entered = 2;");
    EXPECT_EQ(Room_Next(0), 2);

    // The child of the missing object keeps the index but has no parent to inherit from.
    const CObjectTS* orphan = Object_Data(2);
    EXPECT_EQ(orphan->m_ParentIndex, 1);
    EXPECT_EQ(orphan->m_pParent, nullptr);
    EXPECT_FALSE(orphan->IsDecendentOf(1));
    Create_Object_Lists();
    EXPECT_EQ(obj_has_event[8][0], (std::vector<int>{0, 2}));

    FINALIZE_Object_Lists();
    Room_Reset();
    Object_Reset();
    TimeLine_Reset();
    Path_Reset();
}

}  // namespace
