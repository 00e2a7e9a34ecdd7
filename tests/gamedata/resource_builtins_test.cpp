// The resource family's registration order, and what the room built-ins store into a
// resource room field by field: layers, views, settings and the records of its stored
// instance and tile lists.
#include "gamedata/background.h"
#include "gamedata/object.h"
#include "gamedata/room.h"
#include "gamedata/room_table.h"
#include "script/engine_state.h"
#include "script/function_registry.h"
#include "support/script_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Pairs a script-visible name with its expected argument count. The position in the table matters
// as much as the content, because row i is compared with the function registered i + 1 places
// after script_execute.
struct Row {
    const char* name;
    int argc;
};

// The members after the script ones, in the order that fixes their indexes.
const Row kPathToAsset[] = {
    {"path_name", 1},
    {"path_exists", 1},
    {"path_get_name", 1},
    {"path_get_length", 1},
    {"path_get_kind", 1},
    {"path_get_closed", 1},
    {"path_get_precision", 1},
    {"path_get_number", 1},
    {"path_get_point_x", 2},
    {"path_get_point_y", 2},
    {"path_get_point_speed", 2},
    {"path_get_x", 2},
    {"path_get_y", 2},
    {"path_get_speed", 2},
    {"path_set_kind", 2},
    {"path_set_closed", 2},
    {"path_set_precision", 2},
    {"path_add", 0},
    {"path_duplicate", 1},
    {"path_assign", 2},
    {"path_append", 2},
    {"path_delete", 1},
    {"path_add_point", 4},
    {"path_insert_point", 5},
    {"path_change_point", 5},
    {"path_delete_point", 2},
    {"path_clear_points", 1},
    {"path_reverse", 1},
    {"path_mirror", 1},
    {"path_flip", 1},
    {"path_rotate", 2},
    {"path_rescale", 3},
    {"path_shift", 3},
    {"timeline_name", 1},
    {"timeline_exists", 1},
    {"timeline_get_name", 1},
    {"timeline_add", 0},
    {"timeline_delete", 1},
    {"timeline_moment_clear", 2},
    {"timeline_moment_add", 3},
    {"object_name", 1},
    {"object_exists", 1},
    {"object_get_name", 1},
    {"object_get_sprite", 1},
    {"object_get_solid", 1},
    {"object_get_visible", 1},
    {"object_get_depth", 1},
    {"object_get_persistent", 1},
    {"object_get_mask", 1},
    {"object_get_parent", 1},
    {"object_is_ancestor", 2},
    {"object_set_sprite", 2},
    {"object_set_solid", 2},
    {"object_set_visible", 2},
    {"object_set_depth", 2},
    {"object_set_persistent", 2},
    {"object_set_mask", 2},
    {"object_set_parent", 2},
    {"object_add", 0},
    {"object_delete", 1},
    {"object_event_clear", 3},
    {"object_event_add", 4},
    {"room_name", 1},
    {"room_exists", 1},
    {"room_get_name", 1},
    {"room_set_width", 2},
    {"room_set_height", 2},
    {"room_set_caption", 2},
    {"room_set_persistent", 2},
    {"room_set_code", 2},
    {"room_set_background_color", 3},
    {"room_set_background", 12},
    {"room_set_view", 16},
    {"room_set_view_enabled", 2},
    {"room_add", 0},
    {"room_duplicate", 1},
    {"room_assign", 2},
    {"room_instance_add", 4},
    {"room_instance_clear", 1},
    {"room_tile_add", 9},
    {"room_tile_add_ext", 12},
    {"room_tile_clear", 1},
    {"asset_get_index", 1},
    {"asset_get_type", 1},
};

// Scans the engine's function table from the front and returns the first index whose name matches
// exactly, or -1 when none does. The std::string makes this a comparison of characters, not of
// pointers.
int BuiltinIndex(const char* name)
{
    for (int i = 0; i < g_ScriptEngine.functions.the_numb; ++i)
        if (std::string(g_ScriptEngine.functions.the_functions[i].f_name) == name) return i;
    return -1;
}

TEST(ResourceRegistration, TheFamilyIsRegisteredWholeAndInOrder)
{
    ScriptHarness_Init();
    // Two names serve as anchors: sprite_name opens the family and script_execute closes the part
    // that precedes the table, so the test does not depend on what is registered before the
    // family.
    const int first = BuiltinIndex("sprite_name");
    const int scripts = BuiltinIndex("script_execute");
    ASSERT_GE(first, 0);
    ASSERT_GT(scripts, first);
    const int n = int(std::size(kPathToAsset));
    // scripts + n is the index of the last row, so this bound keeps the loop inside the function
    // table. The table has 84 rows, and the total of 177 leaves 93 functions from sprite_name
    // through script_execute.
    ASSERT_LE(scripts + n, g_ScriptEngine.functions.the_numb - 1);
    for (int i = 0; i < n; ++i) {
        const RFunction& f = g_ScriptEngine.functions.the_functions[scripts + 1 + i];
        // A missing or extra registration shifts every later row, so when many rows fail the
        // lowest row number points at the place.
        EXPECT_STREQ(f.f_name, kPathToAsset[i].name) << "row " << i;
        EXPECT_EQ(f.f_argnumb, kPathToAsset[i].argc) << kPathToAsset[i].name;
    }
    // 177 registrations from sprite_name to asset_get_type with the newer signature set.
    EXPECT_EQ(scripts + n - first + 1, 177);
    // The kind_name aliases share their get-name binding.
    for (const char* kind : {"path", "timeline", "object", "room"})
        EXPECT_EQ(
            g_ScriptEngine.functions.the_functions[BuiltinIndex((std::string(kind) + "_name").c_str())].f_routine,
            g_ScriptEngine.functions.the_functions[BuiltinIndex((std::string(kind) + "_get_name").c_str())].f_routine)
            << kind;
}

// Gives each test a fresh script state and tables that hold one new background and one new room.
// Tests reach them from script as b and r, and the room from C++ through Room().
class RoomBuiltins : public testing::Test {
protected:
    void SetUp() override
    {
        ResetScriptState();
        // Emptying the tables first makes the new room the last one, which is why r + 1 can stand
        // for a room that does not exist.
        Room_Reset();
        Background_Reset();
        m_background = Background_AddEmpty();
        m_room = Room_Add();
    }
    void TearDown() override
    {
        Room_Reset();
        Background_Reset();
    }
    // Runs the code with r naming the new room and b the background.
    ScriptRun Run(const std::string& code)
    {
        // With both indexes 0 the program starts "var r, b; r = 0; b = 0;" and the code follows on
        // a new line. It is one program, so a return in the code gives the result of the run.
        return RunProgram("var r, b; r = " + std::to_string(m_room) + "; b = " + std::to_string(m_background) + ";\n" +
                          code);
    }
    CRoom& Room() { return *Room_Data(m_room); }

    int m_background = -1, m_room = -1;
};

TEST_F(RoomBuiltins, LayersViewsAndSettingsAreStoredFieldByField)
{
    // Fractional arguments show how each one is converted, and layer 8, view -1 and room r + 1 do
    // not exist. The caption and code are set after the bad layer and view, so finding them stored
    // later also proves that such calls do not stop the program.
    ASSERT_TRUE(Run("room_set_background(r, 2, 0.5, 0.4, 7.5, 1.25, -2.5, 0.5, 0, 3.5, -1, 0.25);"
                    "room_set_background(r, 8, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);"
                    "room_set_view(r, 7, 0.5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13.5);"
                    "room_set_view(r, -1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);"
                    "room_set_view_enabled(r, 0.5); room_set_persistent(r, 0.5);"
                    "room_set_background_color(r, 255, 0.4);"
                    "room_set_caption(r, \"hello\"); room_set_code(r, \"x = 1;\");"
                    "room_set_width(r + 1, 1); room_set_view(r + 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);")
                    .compiled);
    const CBackTS& layer = *Room().m_pBackgrounds[2];
    EXPECT_TRUE(layer.visible) << "visible is read from 0.5";
    EXPECT_FALSE(layer.foreground);
    // Rounding takes 7.5 to 8 where truncation would give 7; the view's last argument, 13.5,
    // becomes 14 in the same way.
    EXPECT_EQ(layer.index, 8) << "7.5 rounds to even";
    EXPECT_FLOAT_EQ(layer.x, 1.25f);
    EXPECT_FLOAT_EQ(layer.y, -2.5f);
    EXPECT_TRUE(layer.htiled);
    EXPECT_FALSE(layer.vtiled);
    EXPECT_FLOAT_EQ(layer.hspeed, 3.5f);
    EXPECT_FLOAT_EQ(layer.vspeed, -1);
    EXPECT_FLOAT_EQ(layer.alpha, 0.25f);
    EXPECT_EQ(layer.xscale, 1);
    EXPECT_EQ(layer.blend, 0xFFFFFFu) << "the blend keeps its value";
    // Layer 7 would turn visible if the index 8 were clamped to 7, and the others if the write to
    // layer 2 spilled over.
    for (int i : {0, 1, 3, 7}) EXPECT_FALSE(Room().m_pBackgrounds[i]->visible) << "layer " << i;

    const CViewTS& view = *Room().views[7];
    EXPECT_TRUE(view.visible);
    // The fields stand in the order of the script arguments after visible. As each value differs
    // from the others, two swapped fields would show up.
    const std::vector<int> fields = {view.xview,  view.yview,  view.wview, view.hview,   view.xport,
                                     view.yport,  view.wport,  view.hport, view.hborder, view.vborder,
                                     view.hspeed, view.vspeed, view.object};
    EXPECT_EQ(fields, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14}));
    // View 0 stays hidden because view -1 is dropped, not clamped to 0.
    EXPECT_FALSE(Room().views[0]->visible);
    EXPECT_TRUE(Room().enable_views);
    EXPECT_TRUE(Room().m_persistent);
    EXPECT_EQ(Room().m_colour, 255u);
    EXPECT_FALSE(Room().m_showColour);
    EXPECT_STREQ(Room().GetCaption(), "hello");
    EXPECT_STREQ(Room().GetCodeText(), "x = 1;");
    EXPECT_EQ(Room().GetCode(), nullptr) << "the text alone changes";

    ASSERT_TRUE(Run("room_set_caption(r, 5); room_set_code(r, 0);").compiled);
    EXPECT_EQ(Room().GetCaption(), nullptr) << "a real clears the caption";
    EXPECT_EQ(Room().GetCodeText(), nullptr);
}

TEST_F(RoomBuiltins, StoredInstancesAndTilesTakeTheirRecords)
{
    // Ids are counted on from whatever the counters hold, so the test records them first and
    // expects steps from there, not fixed numbers.
    const int before = room_maxid, tilesBefore = room_maxtileid;
    ScriptRun run = Run("return room_instance_add(r, -3.9, 7.9, 4.7);");
    ASSERT_TRUE(run.compiled) << run.error;
    EXPECT_EQ(run.real, before + 1);
    ASSERT_EQ(Room().GetStorage()->instances.size(), 1u);
    const RRoomInstance& in = Room().GetStorage()->instances[0];
    EXPECT_EQ(in.x, -3) << "truncated toward zero";
    EXPECT_EQ(in.y, 7);
    EXPECT_EQ(in.object, 4) << "truncated, not tested against the object table";
    EXPECT_EQ(in.code, nullptr);
    EXPECT_EQ(in.colour, 0xFFFFFFFFu);
    EXPECT_EQ(in.xscale, 1);
    EXPECT_EQ(in.angle, 0);

    run = Run("room_tile_add(r, b, 1, 2, 3, 4, 5, 6, 7); return room_tile_add_ext(r, b, 8, 9, 10, 11, 12, 13, 14, 2, "
              "0.5, 0.5);");
    ASSERT_TRUE(run.compiled) << run.error;
    EXPECT_EQ(run.real, tilesBefore + 2);
    const std::vector<RRoomTile>& tiles = Room().GetStorage()->tiles;
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ((std::vector<int>{tiles[0].background, tiles[0].left, tiles[0].top, tiles[0].width, tiles[0].height,
                                tiles[0].x, tiles[0].y, tiles[0].depth}),
              (std::vector<int>{m_background, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(tiles[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ((std::vector<int>{tiles[1].left, tiles[1].top, tiles[1].width, tiles[1].height, tiles[1].x, tiles[1].y,
                                tiles[1].depth}),
              (std::vector<int>{8, 9, 10, 11, 12, 13, 14}));
    EXPECT_FLOAT_EQ(tiles[1].xscale, 2);
    EXPECT_FLOAT_EQ(tiles[1].yscale, 0.5f);
    // 0.5 of 255 is 127.5, and the stored byte is 128 (0x80), not 127. The lower three bytes stay
    // white, as the call passes no blend.
    EXPECT_EQ(tiles[1].colour, 0x80FFFFFFu) << "the alpha in the top byte";

    // A duplicate shares the stored lists: clearing either clears both.
    run = Run("var d; d = room_duplicate(r); room_instance_clear(d); room_tile_clear(d); return d;");
    ASSERT_TRUE(run.compiled) << run.error;
    // The two rooms return the same storage, not equal copies. The script cleared the lists
    // through d, yet the checks below look through r and must find both empty.
    EXPECT_EQ(Room_Data(int(run.real))->GetStorage(), Room().GetStorage());
    EXPECT_TRUE(Room().GetStorage()->instances.empty());
    EXPECT_TRUE(Room().GetStorage()->tiles.empty());
}

}  // namespace
