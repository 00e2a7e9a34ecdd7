// Room tiles: appending and ids, lookups by id, position and depth, removal, layer
// changes, the depth sort, and the tile built-ins on the running room.
#include "gamedata/room.h"
#include "gamedata/room_table.h"
#include "runtime/live_room.h"
#include "runtime/run_state.h"
#include "script/engine_state.h"
#include "script/function_registry.h"
#include "support/game_loading.h"
#include "support/script_harness.h"

#include "error_capture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The initializer is positional, so it leans on RTile's member order: a field added or moved there
// shifts these values. Tests change id and xscale on the result afterwards.
RTile Tile(float x, float y, float depth, int width = 16, int height = 16)
{
    return {x, y, 0, 0, 0, width, height, depth, 0, 1, 1, 0xFFFFFF, 1, true};
}

// Reads the depths in list order without sorting, so a test sees exactly where the room keeps its
// tiles.
std::vector<float> Depths(CRoom& room)
{
    std::vector<float> d;
    for (int i = 0; i < room.GetTileCount(); ++i) d.push_back(room.GetTile(i)->depth);
    return d;
}

std::vector<int> TileIds(CRoom& room)
{
    std::vector<int> ids;
    for (int i = 0; i < room.GetTileCount(); ++i) ids.push_back(room.GetTile(i)->id);
    return ids;
}

TEST(Tiles, AppendingGivesConsecutiveIds)
{
    // The id counter is global and shared by rooms, so it is set first. The three appends below
    // then draw 10000001, 10000002 and 10000003.
    g_RoomTable.room_maxtileid = 10000000;
    CRoom room;
    RTile t = Tile(0, 0, 0);
    // A nonzero id shows that the room gives its stored copy a new id and does not take over the
    // caller's.
    t.id = 5;
    EXPECT_EQ(room.AddTile(&t), 0);
    EXPECT_EQ(t.id, 5) << "the caller's record is untouched";
    EXPECT_EQ(room.AddTile(&t), 1);
    // Removing index 0 moves 10000002 down to it, so the next append returns index 1 a second
    // time. AddTile returns a position, not an id.
    room.DeleteTile(0);
    EXPECT_EQ(room.AddTile(&t), 1);
    EXPECT_EQ(TileIds(room), (std::vector<int>{10000002, 10000003})) << "ids are never reused";
    EXPECT_EQ(room.FindTile(10000002), 0);
    EXPECT_EQ(room.FindTile(10000003), 1);
    EXPECT_EQ(room.FindTile(10000001), -1);
    // Two tiles are left, so 5 and -1 both lie outside the list, and removal at such an index
    // changes nothing.
    room.DeleteTile(5);
    room.DeleteTile(-1);
    EXPECT_EQ(room.GetTileCount(), 2);
    room.ClearTiles();
    EXPECT_EQ(room.GetTileCount(), 0);
    EXPECT_EQ(room.FindTile(10000003), -1) << "a stale lookup cache is harmless";
}

TEST(Tiles, SortingByDepthLargestFirst)
{
    // The sorted depths alone cannot show how equal depths were arranged, so the order is checked
    // as well.
    struct SortCase {
        std::vector<float> depths, sorted;
        std::vector<int> order;  // the original positions, in the sorted order
    };
    // Ties keep their order of insertion: with 5, 10, 10, 1 the two tens come out as positions 1
    // and 2, then 0, then 3. The last case sorts an empty room.
    const SortCase cases[] = {
        {{5, 10, 10, 1}, {10, 10, 5, 1}, {1, 2, 0, 3}},
        {{3, 2, 1, 5}, {5, 3, 2, 1}, {3, 0, 1, 2}},
        {{9, 7, 7, 0}, {9, 7, 7, 0}, {0, 1, 2, 3}},
        {{-1, 0, 1}, {1, 0, -1}, {2, 1, 0}},
        {{}, {}, {}},
    };
    for (const SortCase& c : cases) {
        // Starting from 0 gives the tiles ids 1, 2, 3 and so on, which makes id - 1 the original
        // position.
        g_RoomTable.room_maxtileid = 0;
        CRoom room;
        for (float d : c.depths) {
            RTile t = Tile(0, 0, d);
            room.AddTile(&t);
        }
        room.SortTiles();
        EXPECT_EQ(Depths(room), c.sorted);
        std::vector<int> order;
        // In the first case the sorted ids are 2, 3, 1, 4, which gives 1, 2, 0, 3.
        for (int id : TileIds(room)) order.push_back(id - 1);
        EXPECT_EQ(order, c.order);
    }
}

TEST(Tiles, ContainmentByKindAndDepth)
{
    // A 16 x 16 tile at (10, 10), depth 0, and the same one in front at depth -1.
    struct PointCase {
        int x, y;
        bool foreground;
        bool found;    // FindTileAt (half-open, depth < 0 in front, >= 0 behind)
        bool deleted;  // DeleteTilesAt (closed, depth 0 for both kinds)
    };
    // The tile reaches from 10 to 10 + 16 = 26. At 26 the half-open search misses and the closed
    // removal still hits; at 27 and at 9 both miss. The last row lies inside, but depth 0 is not
    // in front for the search.
    const PointCase cases[] = {
        {10, 10, false, true, true},  {25, 25, false, true, true},   {26, 10, false, false, true},
        {10, 26, false, false, true}, {27, 10, false, false, false}, {9, 10, false, false, false},
        {20, 20, true, false, true},
    };
    for (const PointCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + (c.foreground ? " front" : " back"));
        // Each case needs its own room because the removal may empty it.
        CRoom room;
        RTile t = Tile(10, 10, 0);
        room.AddTile(&t);
        // The one tile has index 0, so comparing with 0 turns the returned position into found or
        // not found.
        EXPECT_EQ(room.FindTileAt(c.x, c.y, c.foreground) == 0, c.found);
        room.DeleteTilesAt(c.x, c.y, c.foreground);
        EXPECT_EQ(room.GetTileCount() == 0, c.deleted);
    }

    CRoom room;
    RTile behind = Tile(10, 10, 0), front = Tile(10, 10, -1), scaled = Tile(100, 0, 3), flipped = Tile(200, 0, 3);
    // The width becomes 16 * 2 = 32, so the tile covers x from 100 up to but not including 132.
    scaled.xscale = 2;
    // The right edge becomes 200 - 16 = 184, left of the start at 200, so no x can lie between the
    // two.
    flipped.xscale = -1;
    for (RTile* t : {&behind, &front, &scaled, &flipped}) room.AddTile(t);
    // Tiles 0 and 1 both cover this point, and the sign of the depth decides which one is
    // returned.
    EXPECT_EQ(room.FindTileAt(12, 12, true), 1);
    EXPECT_EQ(room.FindTileAt(12, 12, false), 0);
    EXPECT_EQ(room.FindTileAt(131, 5, false), 2) << "the scale widens the tile";
    EXPECT_EQ(room.FindTileAt(132, 5, false), -1);
    EXPECT_EQ(room.FindTileAt(195, 5, false), -1) << "a negative scale contains no point";
    // Coordinates may be fractions here: 15.9 is still below the height of 16. The flipped tile
    // also has depth 3 but does not contain the point.
    EXPECT_EQ(room.FindTileAtDepth(3, 110.5f, 15.9f), 2);
    EXPECT_EQ(room.FindTileAtDepth(-1, 110, 5), -1);
    // 131.9 is just inside the widened tile, so that one goes. The flipped tile shares the depth
    // but not the point, and stays.
    room.DeleteTilesAtDepth(3, 131.9f, 0);
    EXPECT_EQ(room.GetTileCount(), 3);
    EXPECT_EQ(room.FindTileAtDepth(3, 110, 5), -1);
}

TEST(Tiles, LayerOperationsCompareDepthsExactly)
{
    CRoom room;
    // Near 100 neighbouring floats are less than 0.00001 apart, so 100.0001f is a different value.
    // A comparison with a tolerance would pull b into the layer of a and c.
    RTile a = Tile(0, 0, 100), b = Tile(0, 0, 100.0001f), c = Tile(5, 5, 100);
    for (RTile* t : {&a, &b, &c}) room.AddTile(t);
    room.HideTilesDepth(100);
    EXPECT_FALSE(room.GetTile(0)->visible);
    EXPECT_TRUE(room.GetTile(1)->visible);
    EXPECT_FALSE(room.GetTile(2)->visible);
    room.ShowTilesDepth(100);
    EXPECT_TRUE(room.GetTile(2)->visible);
    // The offsets are added to the position: c moves from (5, 5) to (8, 1), while b keeps its x of
    // 0.
    room.ShiftTilesDepth(100, 3, -4);
    EXPECT_EQ(room.GetTile(2)->x, 8);
    EXPECT_EQ(room.GetTile(2)->y, 1);
    EXPECT_EQ(room.GetTile(1)->x, 0);
    // The depths are rewritten in place. The tiles keep their positions in the list, with b still
    // in the middle.
    room.ChangeTilesDepth(100, 7);
    EXPECT_EQ(Depths(room), (std::vector<float>{7, 100.0001f, 7}));
    room.DeleteTilesDepth(7);
    ASSERT_EQ(room.GetTileCount(), 1);
    EXPECT_EQ(room.GetTile(0)->depth, 100.0001f);
}

// The tile built-ins act on the running room; bg_floor (16 x 16) is background 0.
class TileBuiltins : public testing::Test {
protected:
    void SetUp() override
    {
        gamepack::Project p;
        p.name = "tiles";
        gamepack::Background bg;
        bg.name = "bg_floor";
        bg.image.width = bg.image.height = 16;
        bg.image.rgba.assign(16 * 16 * 4, 0xFF);
        // As the first background listed it gets index 0, the first argument of the tile_add calls
        // that succeed.
        p.backgrounds = {bg};
        ASSERT_TRUE(LoadGameBytes(PackGame(p), false).walk);
        ScriptHarness_Init();
        // The run state keeps a bare pointer to the fixture's room, so the built-ins work on the
        // tiles that the tests inspect through m_room.
        g_Run.Run_Room = &m_room;
    }
    // m_room dies with the fixture, so the pointer must not outlive the test.
    void TearDown() override { g_Run.Run_Room = nullptr; }
    CRunRoom m_room;
};

TEST_F(TileBuiltins, AddFindGetAndSet)
{
    // After scaling by 2 and 0.5, tile a covers x 10 to 42 and y 10 to 18, so (40, 12) finds it. A
    // visible value of 0.5 reads back as 1, and fractions print with two decimals.
    ScriptRun r = RunProgram(
        "var a, b, s; a = tile_add(0, 1, 2, 16, 16, 10, 10, 0); b = tile_add(0, 0, 0, 8, 8, 40, 40, -5);"
        "s = string(b - a) + ' ' + string(tile_get_left(a)) + ',' + string(tile_get_top(a)) + ' ';"
        "s += string(tile_find(26, 10, false)) + ' ' + string(tile_find(12, 12, false) == a) + ' ';"
        "tile_set_scale(a, 2, 0.5); s += string(tile_find(40, 12, false) == a) + ' ';"
        "tile_set_blend(a, 255); tile_set_alpha(a, 0.5); tile_set_visible(a, 0.5);"
        "s += string(tile_get_blend(a)) + ' ' + string(tile_get_alpha(a)) + ' ' + string(tile_get_visible(a)) + ' ';"
        "tile_set_position(a, 1.5, 2.5); tile_set_region(a, 3, 4, 5, 6);"
        "s += string(tile_get_x(a)) + ',' + string(tile_get_y(a)) + ',' + string(tile_get_width(a)) + ' ';"
        "s += string(tile_exists(b)) + ' ' + string(tile_layer_find(-5, 41, 41) == b);"
        "return s;");
    ASSERT_TRUE(r.compiled) << r.error;
    EXPECT_EQ(r.text, "1 1,2 -1 1 1 255 0.50 1 1.50,2.50,5 1 1");
    EXPECT_EQ(m_room.GetTileCount(), 2);
}

TEST_F(TileBuiltins, MissingTilesAndBackgroundsAreReported)
{
    ErrorCapture errors;
    ScriptRun r = RunProgram("return tile_add(3, 0, 0, 16, 16, 0, 0, 0);");
    EXPECT_EQ(r.real, -1);
    EXPECT_NE(errors.Message().find("Background does not exist."), std::string::npos);
    EXPECT_FALSE(errors.Aborted());
    EXPECT_EQ(m_room.GetTileCount(), 0);

    // Clears the first message, so that the next check cannot pass on the background error.
    errors.Reset();
    // The tile stood at x 10, so the 0 is the value given for a missing tile and not a leftover
    // position.
    r = RunProgram("var t; t = tile_add(0, 0, 0, 16, 16, 10, 10, 0); tile_delete(t); return tile_get_x(t);");
    EXPECT_EQ(r.real, 0);
    EXPECT_NE(errors.Message().find("Tile does not exist."), std::string::npos);
    errors.Reset();
    // A missing tile gives 0 from tile_exists and -1 from each finder, which adds up to -2.
    r = RunProgram("return tile_exists(12345) + tile_find(0, 0, true) + tile_layer_find(0, 0, 0);");
    EXPECT_EQ(r.real, -2);
    EXPECT_FALSE(errors.Occurred()) << "the finders never report";
}

TEST_F(TileBuiltins, BulkRemovalAndLayers)
{
    // The shift takes a from x 10 to 11, so the point (12, 12) still hits it on layer 9. The
    // second tile, at (51, 51) by then, survives until the whole layer is deleted.
    ScriptRun r =
        RunProgram("var a, s; a = tile_add(0, 0, 0, 16, 16, 10, 10, 0);"
                   "tile_delete_at(20, 20, true); s = string(tile_exists(a)) + ' ';"  // depth 0 counts as in front here
                   "a = tile_add(0, 0, 0, 16, 16, 10, 10, 4); tile_add(0, 0, 0, 16, 16, 50, 50, 4);"
                   "tile_layer_shift(4, 1, 1); s += string(tile_get_x(a)) + ' ';"
                   "tile_layer_depth(4, 9); s += string(tile_get_depth(a)) + ' ';"
                   "tile_layer_hide(9); s += string(tile_get_visible(a)) + ' ';"
                   "tile_layer_delete_at(9, 12, 12); s += string(tile_exists(a)) + ' ';"
                   "tile_layer_delete(9); return s;");
    ASSERT_TRUE(r.compiled) << r.error;
    // The space at the end belongs to the expected text: each value is followed by one.
    EXPECT_EQ(r.text, "0 11 9 0 0 ");
    EXPECT_EQ(m_room.GetTileCount(), 0);

    // A depth change shows in the order only after the next sort (the drawing's).
    r = RunProgram("var a, b; a = tile_add(0, 0, 0, 16, 16, 0, 0, 5); b = tile_add(0, 0, 0, 16, 16, 0, 0, 3);"
                   "tile_set_depth(b, 8); return tile_find(1, 1, false) == a;");
    // Both tiles cover (1, 1), and a is still the one found after b's depth went from 3 to 8.
    EXPECT_EQ(r.real, 1);
    m_room.SortTiles();
    EXPECT_EQ(m_room.GetTile(0)->depth, 8);
}

TEST(TileBuiltinRows, RegisteredInTheirOrderWithTheirCounts)
{
    ScriptHarness_Init();
    struct Row {
        const char* name;
        int argc;
    };
    // The order matters as much as the names: the rows are compared with consecutive entries of
    // the function table, starting at tile_get_x.
    const Row rows[] = {
        {"tile_get_x", 1},          {"tile_get_y", 1},       {"tile_get_left", 1},       {"tile_get_top", 1},
        {"tile_get_width", 1},      {"tile_get_height", 1},  {"tile_get_depth", 1},      {"tile_get_visible", 1},
        {"tile_get_xscale", 1},     {"tile_get_yscale", 1},  {"tile_get_blend", 1},      {"tile_get_alpha", 1},
        {"tile_get_background", 1}, {"tile_set_visible", 2}, {"tile_set_background", 2}, {"tile_set_region", 5},
        {"tile_set_position", 3},   {"tile_set_depth", 2},   {"tile_set_scale", 3},      {"tile_set_blend", 2},
        {"tile_set_alpha", 2},      {"tile_add", 8},         {"tile_find", 3},           {"tile_exists", 1},
        {"tile_delete", 1},         {"tile_delete_at", 3},   {"tile_layer_hide", 1},     {"tile_layer_show", 1},
        {"tile_layer_delete", 1},   {"tile_layer_shift", 3}, {"tile_layer_find", 3},     {"tile_layer_delete_at", 3},
        {"tile_layer_depth", 2},
    };
    int first = -1, text = -1;
    ASSERT_TRUE(Code_Function_Find("tile_get_x", &first));
    ASSERT_TRUE(Code_Function_Find("draw_text_ext_transformed_color", &text));
    EXPECT_LT(text, first) << "the tile rows follow the drawing family's text rows";
    // 33 is the number of rows above. A larger bound would read past the array and a smaller one
    // would leave rows unchecked, so it changes together with the table.
    for (int i = 0; i < 33; ++i) {
        EXPECT_STREQ(g_ScriptEngine.functions.the_functions[first + i].f_name, rows[i].name) << "row " << i;
        EXPECT_EQ(g_ScriptEngine.functions.the_functions[first + i].f_argnumb, rows[i].argc) << rows[i].name;
    }
}

}  // namespace
