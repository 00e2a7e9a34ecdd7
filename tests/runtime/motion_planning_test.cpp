// Motion planning: grids (slots, cells by rectangle and instance, the route search on
// fixture maps with and without diagonals, the shared queue's growth), the straight and
// potential steppers and the paths they write.
#include "runtime/motion_planning.h"

#include "collision_fixture.h"
#include "gamedata/error_capture.h"
#include "gamedata/path.h"
#include "runtime/instance_commands.h"

#include <cmath>
#include <random>
#include <utility>

namespace {

using namespace collide;
using Points = std::vector<std::pair<float, float>>;

Points PointsOf(const CPath& path)
{
    Points points;
    for (int i = 0; i < path.GetCount(); ++i) points.emplace_back(path.GetPoint(i).x, path.GetPoint(i).y);
    return points;
}

// A grid of 10-pixel cells at (0, 0) from rows of '.' (free) and '#' (forbidden).
int GridOf(const std::vector<std::string>& rows, int cell = 10)
{
    const int grid = Motion_Grid_Create(0, 0, int(rows[0].size()), int(rows.size()), cell, cell);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            if (rows[r][c] == '#') Motion_Grid_AddCell(grid, int(c), int(r));
    return grid;
}

// The grid's cells as rows of '.', '#' and, for anything else, '?'.
std::vector<std::string> RowsOf(int index)
{
    const CGrid& grid = *g_MotionPlanning.gridstruct[size_t(index)];
    std::vector<std::string> rows(size_t(grid.vcells), std::string(size_t(grid.hcells), '?'));
    for (int c = 0; c < grid.hcells; ++c)
        for (int r = 0; r < grid.vcells; ++r) {
            const int32_t v = grid.cells[size_t(c) * size_t(grid.vcells) + size_t(r)];
            rows[size_t(r)][size_t(c)] = v == 0 ? '.' : v == -1 ? '#' : '?';
        }
    return rows;
}

class MotionPlanning : public CollisionGame {};

}  // namespace

TEST_F(MotionPlanning, RoutesOnFixtureMaps)
{
    const std::vector<std::string> wall = {"..#..", "..#..", "....."};
    // From (0, 1) the route may first go up or down: the start of the column wins.
    const std::vector<std::string> corner = {"....", "..#.", "#..."};
    struct Case {
        const char* what;
        std::vector<std::string> map;
        int xs, ys, xg, yg;
        bool diagonal;
        Points expected;
    } cases[] = {
        {"round a wall, square steps",
         wall,
         2,
         3,
         47,
         24,
         false,
         {{2, 3}, {5, 15}, {5, 25}, {15, 25}, {25, 25}, {35, 25}, {47, 24}}},
        {"round a wall with diagonals",
         wall,
         2,
         3,
         47,
         24,
         true,
         {{2, 3}, {15, 15}, {15, 25}, {25, 25}, {35, 25}, {47, 24}}},
        {"over the top, square steps",
         corner,
         35,
         15,
         5,
         15,
         false,
         {{35, 15}, {35, 5}, {25, 5}, {15, 5}, {15, 15}, {5, 15}}},
        // The walk back would take (1, 2) to (0, 1) past the forbidden (0, 2); the search
        // came the other way, and so does the route.
        {"never past a forbidden corner", corner, 35, 15, 5, 15, true, {{35, 15}, {35, 5}, {25, 5}, {15, 5}, {5, 15}}},
        {"start and goal in one cell", wall, 1, 1, 8, 8, true, {{1, 1}, {8, 8}}},
    };
    for (const Case& c : cases) {
        const int grid = GridOf(c.map);
        CPath path;
        ASSERT_TRUE(Motion_Grid_Path(grid, &path, c.xs, c.ys, c.xg, c.yg, c.diagonal)) << c.what;
        EXPECT_EQ(PointsOf(path), c.expected) << c.what;
        EXPECT_EQ(path.GetKind(), 0) << c.what;
        EXPECT_FALSE(path.GetClosed()) << c.what;
        EXPECT_EQ(path.GetPoint(1).speed, 100) << c.what;
        EXPECT_EQ(RowsOf(grid), c.map) << c.what << ": the step counts are cleared";
        Motion_Grid_Destroy(grid);
    }
}

TEST_F(MotionPlanning, SearchesThatFindNothingLeaveThePath)
{
    const int grid = Motion_Grid_Create(0, 0, 10, 10, 32, 32);
    const int walled = GridOf({".#.", "##.", "..."});
    struct Case {
        int grid;
        int xs, ys, xg, yg;
    } cases[] = {
        {grid, 320, 5, 5, 5},                                                   // x must be below 320
        {grid, 5, 5, 5, 320},     {grid, -1, 5, 5, 5}, {walled, 5, 5, 25, 25},  // walled in
        {walled, 15, 5, 25, 25},                                                // the start is forbidden
        {walled, 25, 25, 15, 15},                                               // the goal is forbidden
        {7, 5, 5, 5, 5},                                                        // no such grid
    };
    for (const Case& c : cases) {
        CPath path;
        path.AddPoint(-1, -1, 50);
        EXPECT_FALSE(Motion_Grid_Path(c.grid, &path, c.xs, c.ys, c.xg, c.yg, true)) << c.xs << "," << c.ys;
        EXPECT_EQ(PointsOf(path), (Points{{-1, -1}})) << c.xs << "," << c.ys;
    }
    EXPECT_FALSE(Motion_Grid_Path(grid, nullptr, 5, 5, 40, 40, true));
    EXPECT_EQ(RowsOf(walled), (std::vector<std::string>{".#.", "##.", "..."}));
}

// Cells 1 pixel square: from the middle of a 1100 x 1100 grid to its corner, the
// search's frontier outgrows the first 4096 entries of the queue.
TEST_F(MotionPlanning, TheQueueDoublesForLargeSearches)
{
    const int grid = Motion_Grid_Create(0, 0, 1100, 1100, 1, 1);
    CPath path;
    ASSERT_TRUE(Motion_Grid_Path(grid, &path, 550, 550, 0, 0, true));
    EXPECT_GE(g_MotionPlanning.queue.g_path_currsize, 8192);
    ASSERT_EQ(path.GetCount(), 551);
    for (int i = 1; i < path.GetCount(); ++i) {
        EXPECT_EQ(path.GetPoint(i - 1).x - path.GetPoint(i).x, 1) << i;
        EXPECT_EQ(path.GetPoint(i - 1).y - path.GetPoint(i).y, 1) << i;
    }
    // Searched again, it allocates nothing more.
    const int size = g_MotionPlanning.queue.g_path_currsize;
    ASSERT_TRUE(Motion_Grid_Path(grid, &path, 0, 0, 1099, 1099, true));
    EXPECT_EQ(g_MotionPlanning.queue.g_path_currsize, size);
}

TEST_F(MotionPlanning, CellsByRectangleAndInstance)
{
    struct Case {
        const char* what;
        int x1, y1, x2, y2;
        std::vector<std::string> expected;
    } cases[] = {
        {"corners as given", 12, 5, 25, 14, {".##.", ".##.", "...."}},
        {"corners swapped", 25, 14, 12, 5, {".##.", ".##.", "...."}},
        {"clamped to the grid", -50, 25, 12, 500, {"....", "....", "##.."}},
        {"wholly beside the grid", -50, -50, -20, -20, {"....", "....", "...."}},
        {"wholly below the grid", 0, 31, 39, 90, {"....", "....", "...."}},
    };
    for (const Case& c : cases) {
        const int grid = Motion_Grid_Create(0, 0, 4, 3, 10, 10);
        Motion_Grid_AddRectangle(grid, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(RowsOf(grid), c.expected) << c.what;
        Motion_Grid_ClearAll(grid);
        Motion_Grid_AddRectangle(grid, 0, 0, 39, 29);
        Motion_Grid_ClearRectangle(grid, c.x2, c.y2, c.x1, c.y1);
        std::vector<std::string> cleared = c.expected;
        for (std::string& row : cleared)
            for (char& ch : row) ch = ch == '#' ? '.' : '#';
        EXPECT_EQ(RowsOf(grid), cleared) << c.what << " (cleared)";
        Motion_Grid_Destroy(grid);
    }

    // The ring at (10, 10) on 4-pixel cells: its box covers columns and rows 2 to 4, its
    // pixels all of them but the middle one.
    CInstance* ring = Make(RING, 10, 10);
    const int grid = Motion_Grid_Create(0, 0, 6, 6, 4, 4);
    Motion_Grid_AddInstance(grid, ring, false);
    EXPECT_EQ(RowsOf(grid), (std::vector<std::string>{"......", "......", "..###.", "..###.", "..###.", "......"}));
    Motion_Grid_ClearAll(grid);
    Motion_Grid_AddInstance(grid, ring, true);
    EXPECT_EQ(RowsOf(grid), (std::vector<std::string>{"......", "......", "..###.", "..#.#.", "..###.", "......"}));
    // Without a sprite its box lies far off the grid: no cell, not even the corner.
    Motion_Grid_ClearAll(grid);
    Motion_Grid_AddInstance(grid, Make(NO_SPRITE, 10, 10), false);
    EXPECT_EQ(RowsOf(grid)[0], "......");
    // The built-in by object, self and id.
    Motion_Grid_ClearAll(grid);
    RunProgram("mp_grid_add_instances(" + std::to_string(grid) + ", obj_ring, false);", ring);
    EXPECT_EQ(RowsOf(grid)[3], "..###.");
}

// mp_grid_add_instances over crowds (far, scaled, marked and deactivated instances among
// them) forbids the cells that adding each member of the walked set forbids.
TEST_F(MotionPlanning, InstancesAddedByTheSetForbidWhatEachMemberDoes)
{
    std::mt19937 random(7);
    auto real = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    static const int objects[] = {PARENT, CHILD, RING, OTHER, NO_SPRITE};
    for (int round = 0; round < 6; ++round) {
        NewRoom();
        for (int i = 0; i < 90; ++i) {
            CInstance* inst = Make(objects[i % 5], real(-40, 80), real(-30, 90));
            if (i % 9 == 0) inst->SetImageScaleX(real(-6, 6));
            if (i % 13 == 0) inst->SetPosition(real(-1e6f, 1e6f), inst->i_y);
            if (i % 11 == 0) inst->i_marked = true;
        }
        RunProgram("with (all) if (id mod 7 == " + std::to_string(round) + ") instance_deactivate_object(id);");
        UpdateActiveLists();
        for (int set : {int(INSTANCE_ALL), int(PARENT), int(RING), int(OTHER)})
            for (bool precise : {false, true}) {
                const int grid = Motion_Grid_Create(-7, 5, 9, 8, 7, 9), walked = Motion_Grid_Create(-7, 5, 9, 8, 7, 9);
                RunProgram("mp_grid_add_instances(" + std::to_string(grid) + ", " + std::to_string(set) + ", " +
                           (precise ? "true" : "false") + ");");
                auto add = [&](CInstance* inst) {
                    Motion_Grid_AddInstance(walked, inst, precise);
                    return false;
                };
                set == INSTANCE_ALL ? Room_VisitActive(add) : Object_VisitListed(set, add);
                EXPECT_EQ(RowsOf(grid), RowsOf(walked)) << "round " << round << " set " << set << " " << precise;
                Motion_Grid_Destroy(grid);
                Motion_Grid_Destroy(walked);
            }
    }
}

TEST_F(MotionPlanning, GridSlotsAndCellCentres)
{
    EXPECT_EQ(Motion_Grid_Create(0, 0, 1, 1, 1, 1), 0);
    EXPECT_EQ(Motion_Grid_Create(0, 0, 1, 1, 1, 1), 1);
    EXPECT_EQ(Motion_Grid_Create(0, 0, 1, 1, 1, 1), 2);
    Motion_Grid_Destroy(1);
    Motion_Grid_Destroy(1);  // already gone
    EXPECT_EQ(Motion_Grid_Create(0, 0, 1, 1, 1, 1), 1) << "the lowest empty slot";
    EXPECT_EQ(Motion_Grid_Create(0, 0, 1, 1, 1, 1), 3);
    // Cells 5 wide: centres at left + 5c + 2.
    const int grid = Motion_Grid_Create(3, 0, 3, 1, 5, 5);
    CPath path;
    ASSERT_TRUE(Motion_Grid_Path(grid, &path, 3, 1, 17, 1, false));
    EXPECT_EQ(PointsOf(path), (Points{{3, 1}, {10, 2}, {17, 1}}));
    // Cells out of range are left alone.
    Motion_Grid_AddCell(grid, 3, 0);
    Motion_Grid_AddCell(grid, 0, -1);
    EXPECT_EQ(RowsOf(grid), (std::vector<std::string>{"..."}));

    // A zero cell size would divide every position by it: refused, reported.
    ErrorCapture errors;
    EXPECT_EQ(Motion_Grid_Create(0, 0, 4, 4, 32, 0), -1);
    EXPECT_TRUE(errors.Occurred());
    EXPECT_EQ(g_MotionPlanning.gridstruct.size(), 5u);
    FINALIZE_Motion_Grid();
    EXPECT_TRUE(g_MotionPlanning.gridstruct.empty());
}

// Self is the 10 x 10 box; speeds are whole pixels.
TEST_F(MotionPlanning, LinearSteps)
{
    CInstance* self = Make(PARENT, 0, 0);
    EXPECT_TRUE(Motion_Linear_Step(self, 3, 0, 5, INSTANCE_ALL, true)) << "the goal is within reach";
    EXPECT_EQ(self->i_x, 3);
    EXPECT_TRUE(Motion_Linear_Step(self, 3, 0, 5, INSTANCE_ALL, true)) << "already there";
    EXPECT_FALSE(Motion_Linear_Step(self, 3, 8, 5, INSTANCE_ALL, true));
    EXPECT_EQ(self->i_y, 5);
    EXPECT_EQ(self->i_direction, 270);
    // A wall in the way: no move; within reach the answer is true all the same.
    Make(WALL, 0, 20);
    EXPECT_FALSE(Motion_Linear_Step(self, 3, 30, 8, INSTANCE_ALL, false));
    EXPECT_EQ(self->i_y, 5);
    EXPECT_TRUE(Motion_Linear_Step(self, 3, 12, 8, WALL, true));
    EXPECT_EQ(self->i_y, 5);
    EXPECT_TRUE(Motion_Linear_Step(self, 3, 12, 8, OTHER, true)) << "only walls stand in a wall's way";
    EXPECT_EQ(self->i_y, 12);
}

TEST_F(MotionPlanning, LinearPaths)
{
    CInstance* self = Make(PARENT, 0, 0);
    self->SetDirection(45);
    CPath path;
    ASSERT_TRUE(Motion_Linear_Path(self, &path, 12, 0, 5, INSTANCE_ALL, true));
    EXPECT_EQ(PointsOf(path), (Points{{0, 0}, {5, 0}, {10, 0}, {12, 0}}));
    EXPECT_EQ(self->i_x, 0) << "self stays";
    EXPECT_EQ(self->i_direction, 45);
    Make(WALL, 17, 0);
    EXPECT_FALSE(Motion_Linear_Path(self, &path, 40, 0, 5, INSTANCE_ALL, false));
    EXPECT_EQ(PointsOf(path), (Points{{0, 0}, {5, 0}})) << "up to the wall";
    self->SetPosition(5, 0);
    EXPECT_FALSE(Motion_Linear_Path(self, &path, 40, 0, 5, INSTANCE_ALL, false));
    EXPECT_EQ(PointsOf(path), (Points{{5, 0}})) << "the first step is blocked";
    EXPECT_FALSE(Motion_Linear_Path(self, &path, 40, 0, 0, INSTANCE_ALL, false));
    EXPECT_FALSE(Motion_Linear_Path(self, nullptr, 40, 0, 5, INSTANCE_ALL, false));
}

TEST_F(MotionPlanning, PotentialSettingsHoldAtLeastOne)
{
    RunProgram("mp_potential_settings(0, 0.5, -3, false);");
    const Motion_Potential& s = g_MotionPlanning.potential;
    EXPECT_EQ(s.Pot_Maxrot, 1);
    EXPECT_EQ(s.Pot_Step, 1);
    EXPECT_EQ(s.Pot_Ahead, 1);
    EXPECT_FALSE(s.Pot_OnSpot);
    RunProgram("mp_potential_settings(45, 15, 2.5, true);");
    EXPECT_EQ(s.Pot_Maxrot, 45);
    EXPECT_EQ(s.Pot_Step, 15);
    EXPECT_EQ(s.Pot_Ahead, 2.5f);
    EXPECT_TRUE(s.Pot_OnSpot);
}

// Self at (10, 100) heading for (100, 100); a wall 10 x 10 at (30, 100) stands where the
// look-ahead of 15 pixels reaches.
TEST_F(MotionPlanning, PotentialStepsTurnAwayFromWhatIsAhead)
{
    CInstance* self = Make(PARENT, 10, 100);
    Make(WALL, 30, 100);
    // Every heading within 30 degrees of 0 meets the wall ahead: a turn on the spot.
    EXPECT_FALSE(Motion_Potential_Step(self, 100, 100, 5, INSTANCE_ALL, false));
    EXPECT_EQ(self->i_x, 10);
    EXPECT_EQ(self->i_direction, 30);
    // Now 40 degrees is within reach of the heading, and clear 15 pixels ahead.
    EXPECT_FALSE(Motion_Potential_Step(self, 100, 100, 5, INSTANCE_ALL, false));
    EXPECT_EQ(self->i_direction, 40);
    EXPECT_FLOAT_EQ(self->i_x, float(10 + 5 * std::cos(40 * 3.1415927 / 180)));
    EXPECT_FLOAT_EQ(self->i_y, float(100 - 5 * std::sin(40 * 3.1415927 / 180)));
    // It goes round and reaches the goal; the last step lands on it.
    int steps = 0;
    while (!Motion_Potential_Step(self, 100, 100, 5, INSTANCE_ALL, false) && steps < 100) {
        ++steps;
        EXPECT_TRUE(Command_IsFree(self, self->i_x, self->i_y)) << steps;
    }
    EXPECT_LT(steps, 100);
    EXPECT_EQ(self->i_x, 100);
    EXPECT_EQ(self->i_y, 100);
    EXPECT_TRUE(Motion_Potential_Step(self, 100, 100, 5, INSTANCE_ALL, false));
}

TEST_F(MotionPlanning, PotentialPathsEndAtTheGoalOrTheirLengthOrWhenStuck)
{
    CInstance* self = Make(PARENT, 0, 100);
    CPath path;
    ASSERT_TRUE(Motion_Potential_Path(self, &path, 20, 100, 5, 1, INSTANCE_ALL, false));
    EXPECT_EQ(PointsOf(path), (Points{{0, 100}, {5, 100}, {10, 100}, {15, 100}, {20, 100}}));
    EXPECT_EQ(self->i_x, 0);

    // Round the wall the route is longer than the straight line: a factor of 1 ends it.
    self->SetPosition(10, 100);
    Make(WALL, 30, 100);
    EXPECT_FALSE(Motion_Potential_Path(self, &path, 100, 100, 5, 1, INSTANCE_ALL, false));
    EXPECT_GT(path.GetPathLength(), 90);
    ASSERT_TRUE(Motion_Potential_Path(self, &path, 100, 100, 5, 2, INSTANCE_ALL, false));
    EXPECT_EQ(PointsOf(path).back(), (std::pair<float, float>(100, 100)));
    EXPECT_EQ(self->i_x, 10);
    EXPECT_EQ(self->i_direction, 0);
    EXPECT_FALSE(Motion_Potential_Path(self, &path, 100, 100, 5, 0.5f, INSTANCE_ALL, false)) << "factor below 1";

    // Walled in on every side: nothing moves and no length is added. Turning on the
    // spot ends after a whole turn; without turning, at once.
    NewRoom();
    self = Make(PARENT, 50, 50);
    for (float x : {40, 50, 60})
        for (float y : {40, 50, 60})
            if (x != 50 || y != 50) Make(WALL, x, y);
    EXPECT_FALSE(Motion_Potential_Path(self, &path, 200, 50, 5, 10, INSTANCE_ALL, false));
    EXPECT_EQ(path.GetCount(), 1 + 13) << "the start, then twelve turns of 30 degrees and one more";
    Motion_Potential_Settings(30, 10, 3, false);
    EXPECT_FALSE(Motion_Potential_Path(self, &path, 200, 50, 5, 10, INSTANCE_ALL, false));
    EXPECT_EQ(path.GetCount(), 2);
    ErrorCapture errors;
    EXPECT_FALSE(RunProgram("return mp_potential_path(0, 200, 50, 5, 10, false);", self).real)
        << "no such path: reported, nothing planned";
}
