// Grids: cell arithmetic, regions, disks, statistics, searches, grid-to-grid
// blocks, shuffling, row sorting and the text form with header 601.
#include <cmath>
#include <limits>

#include "ds_fixture.h"
#include "foundation/memory_manager.h"
#include "foundation/random.h"
#include "library/ds_grid.h"
#include "script/builtin_args.h"

namespace {

// Exercises CDS_Grid mostly by calling its methods directly on local grids. A test fills cells one
// at a time or with Number, applies a set, add or multiply to a cell, region, disk or block, then
// reads single cells or a sum over the whole grid to show that nothing else moved. At and Text
// read a cell without a bounds check, so their coordinates must lie inside the grid. The last test
// also goes through the registered built-ins and relies on the fixture having emptied the tables
// and cleared the error flag.
double At(const CDS_Grid& grid, int x, int y) { return grid.Cell(x, y)->real; }

// A null from GetString becomes "", because a std::string must not be built from a null pointer.
// An empty text and a missing one therefore look the same here.
std::string Text(const CDS_Grid& grid, int x, int y)
{
    const char* t = grid.Cell(x, y)->GetString();
    return t ? t : "";
}

// Cell (x, y) holds 10 * x + y.
void Number(CDS_Grid& grid)
{
    // The values are unique while the height is at most 10, so a misplaced cell shows: 21 can only
    // belong to (2, 1).
    for (int x = 0; x < grid.Width(); ++x)
        for (int y = 0; y < grid.Height(); ++y) {
            Value v{10.0 * x + y};
            grid.Cell_Operation(0, eGridOp_Set, x, y, v.v);
        }
}

}  // namespace

using DsGrid = DsTest;

TEST_F(DsGrid, OutOfRangeCellsPrintTheirMessage)
{
    CDS_Grid grid(3, 2);
    // The 4 is just the id printed in the message; this grid is in no table.
    std::string read = CAPTURE_STDOUT(EXPECT_EQ(grid.Get_Cell(4, -1, 0), nullptr));
    EXPECT_EQ(read, "Grid 4, index out of bounds reading [-1,0] - size is [3,2]\n");
    Value v(5.0);
    // Column 3 equals the width, so it is the first column outside: valid x runs from 0 to 2.
    std::string write = CAPTURE_STDOUT(grid.Cell_Operation(4, eGridOp_Set, 3, 0, v.v));
    EXPECT_EQ(write, "Grid 4, index out of bounds writing [3,0] - size is [3,2]\n");
    // The sum covers all six cells, which start at 0, so a stray 5 anywhere would show.
    EXPECT_EQ(grid.Get_Sum(0, 0, 2, 1), 0.0) << "an outside write changes nothing";
}

TEST_F(DsGrid, CellArithmetic)
{
    CDS_Grid grid(2, 1);
    Value a("ab"), c("cd"), five(5.0), two(2.0);
    grid.Cell_Operation(0, eGridOp_Set, 0, 0, a.v);
    grid.Cell_Operation(0, eGridOp_Add, 0, 0, c.v);
    EXPECT_EQ(Text(grid, 0, 0), "abcd");
    grid.Cell_Operation(0, eGridOp_Multiply, 0, 0, two.v);
    EXPECT_EQ(Text(grid, 0, 0), "abcd") << "multiplying a string cell does nothing";
    // The untouched cell starts as the real 0, so adding 5 and then doubling gives 10.
    grid.Cell_Operation(0, eGridOp_Add, 1, 0, five.v);
    grid.Cell_Operation(0, eGridOp_Multiply, 1, 0, two.v);
    EXPECT_EQ(At(grid, 1, 0), 10.0);
    grid.Cell_Operation(0, eGridOp_Add, 1, 0, c.v);
    EXPECT_EQ(Text(grid, 1, 0), "cd") << "adding a string to a real cell replaces it";

    std::string long1000(1000, 'x'), long100(100, 'y');
    Value big(long1000.c_str()), more(long100.c_str());
    // Set discards the "abcd" from before, so the join would be 1000 + 100 = 1100 bytes long and
    // loses its last 77.
    grid.Cell_Operation(0, eGridOp_Set, 0, 0, big.v);
    grid.Cell_Operation(0, eGridOp_Add, 0, 0, more.v);
    EXPECT_EQ(Text(grid, 0, 0).size(), 1023u) << "a join is cut to 1023 bytes";
}

TEST_F(DsGrid, RegionsDisksAndTheirStatistics)
{
    CDS_Grid grid(4, 4);
    Value one(1.0);
    // The corners are ordered to 2..5 on both axes and then clipped to 2..3, which leaves four
    // cells.
    grid.Region_Operation(eGridOp_Set, 5, 5, 2, 2, one.v);  // corners in any order, clipped
    EXPECT_EQ(grid.Get_Sum(0, 0, 3, 3), 4.0);
    // The sum above shows how many cells were set; this one shows that they are the right four.
    EXPECT_EQ(At(grid, 2, 2) + At(grid, 3, 3) + At(grid, 2, 3) + At(grid, 3, 2), 4.0);

    CDS_Grid disk(3, 3);
    // The centre is a corner of the grid, so the part of the disk at negative coordinates has to
    // be skipped.
    disk.Disk_Operation(eGridOp_Set, 0, 0, 1, one.v);
    EXPECT_EQ(At(disk, 0, 0) + At(disk, 1, 0) + At(disk, 0, 1), 3.0);
    // Its distance from (0, 0) is the square root of 2, about 1.41.
    EXPECT_EQ(At(disk, 1, 1), 0.0) << "(1, 1) lies outside radius 1";
    EXPECT_EQ(disk.Get_Disk_Sum(0, 0, 1), 3.0);
    EXPECT_EQ(disk.Get_Disk_Mean(1, 1, 1), 0.4);  // (1,1) (0,1) (1,0) (2,1) (1,2): two ones
    double nan = std::numeric_limits<double>::quiet_NaN();
    disk.Disk_Operation(eGridOp_Add, nan, 0, 1, one.v);
    // Any cell reached by the add would raise the sum above the three ones set earlier.
    EXPECT_EQ(disk.Get_Sum(0, 0, 2, 2), 3.0) << "a NaN centre visits nothing";

    CDS_Grid numbers(3, 3);
    Number(numbers);
    EXPECT_EQ(numbers.Get_Max(0, 0, 2, 2), 22.0);
    EXPECT_EQ(numbers.Get_Min(1, 1, 2, 2), 11.0);
    EXPECT_EQ(numbers.Get_Mean(0, 0, 0, 2), 1.0);
    // Radius 1.5 takes in (1, 1) at distance 1.41, which holds 11, but not (2, 0) at distance 2,
    // which holds 20.
    EXPECT_EQ(numbers.Get_Disk_Max(0, 0, 1.5), 11.0);

    CDS_Grid strings(2, 2);
    Value s("s");
    // With strings in every cell no real takes part in the statistics. The maximum then comes out
    // as -100000000 and the minimum as 100000000, while mean and sum give 0.
    strings.Clear(s.v);
    EXPECT_EQ(strings.Get_Max(0, 0, 1, 1), -100000000.0);
    EXPECT_EQ(strings.Get_Min(0, 0, 1, 1), 100000000.0);
    EXPECT_EQ(strings.Get_Mean(0, 0, 1, 1), 0.0);
    EXPECT_EQ(strings.Get_Sum(0, 0, 1, 1), 0.0);
    EXPECT_EQ(strings.Get_Sum(1, 0, 0, -5), 0.0);
}

TEST_F(DsGrid, SearchesGiveTheFirstMatchInColumnOrder)
{
    CDS_Grid grid(3, 3);
    Value seven(7.0), absent(99.0);
    // The two sevens are placed so that the search order decides: going down column 1 before
    // column 2 finds (1, 2) first, while going row by row would find (2, 0).
    grid.Cell_Operation(0, eGridOp_Set, 2, 0, seven.v);
    grid.Cell_Operation(0, eGridOp_Set, 1, 2, seven.v);
    EXPECT_TRUE(grid.Value_Exists(0, 0, 2, 2, seven.v));
    EXPECT_EQ(grid.Value_X(0, 0, 2, 2, seven.v), 1);
    EXPECT_EQ(grid.Value_Y(0, 0, 2, 2, seven.v), 2);
    EXPECT_FALSE(grid.Value_Exists(0, 0, 2, 2, absent.v));
    // A match in column 0 gives the same answer, so a caller has to ask Value_Exists to tell the
    // two apart.
    EXPECT_EQ(grid.Value_X(0, 0, 2, 2, absent.v), 0) << "no match reads as position 0";
    // Radius 0.5 covers the centre cell alone, and so does the radius 0 used for Value_Disk_Y
    // below.
    EXPECT_TRUE(grid.Value_Disk_Exists(2, 0, 0.5, seven.v));
    EXPECT_EQ(grid.Value_Disk_X(2, 0, 0.5, seven.v), 2);
    EXPECT_EQ(grid.Value_Disk_Y(1, 2, 0, seven.v), 2);
    EXPECT_FALSE(grid.Value_Disk_Exists(0, 0, 1, seven.v));
}

TEST_F(DsGrid, GridRegionsOntoThemselvesDoNotSmear)
{
    CDS_Grid grid(4, 4);
    Number(grid);
    // Source and destination overlap. A plain ascending copy would first write 0 to (1, 1) and
    // then read that 0 for (2, 2), which must receive the old 11.
    grid.Grid_Operation(eGridOp_Set, grid, 0, 0, 2, 2, 1, 1);
    for (int x = 1; x < 4; ++x)
        for (int y = 1; y < 4; ++y) EXPECT_EQ(At(grid, x, y), 10.0 * (x - 1) + (y - 1)) << x << "," << y;
    EXPECT_EQ(At(grid, 0, 0), 0.0);

    CDS_Grid up(4, 4);
    Number(up);
    up.Grid_Operation(eGridOp_Set, up, 0, 0, 3, 3, 0, -1);  // row 0 lands above the grid
    // Each cell takes the value from the row below it, so (2, 0) becomes 21. Row 3 gets no new
    // value and is left out of the check.
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 3; ++y) EXPECT_EQ(At(up, x, y), 10.0 * x + y + 1);

    CDS_Grid source(3, 3), target(3, 3);
    Number(source);
    // The source columns -2..1 are clipped to 0..1 and the clipped corner lands on (1, 1), so the
    // 10 at (1, 0) goes to (2, 1). Measured from the unclipped corner, it would fall outside the
    // target.
    target.Grid_Operation(eGridOp_Add, source, -2, 0, 1, 0, 1, 1);  // clipped corner (0, 0) at (1, 1)
    EXPECT_EQ(At(target, 1, 1), 0.0);
    EXPECT_EQ(At(target, 2, 1), 10.0);
    EXPECT_EQ(target.Get_Sum(0, 0, 2, 2), 10.0);
    // Adding any positive column offset to 2147483647 no longer fits a 32-bit int, so the
    // placement must not rely on a plain int sum.
    target.Grid_Operation(eGridOp_Multiply, source, 0, 0, 2, 2, 2147483647, 0);
    EXPECT_EQ(target.Get_Sum(0, 0, 2, 2), 10.0) << "a block placed far outside changes nothing";
}

TEST_F(DsGrid, ShuffleDrawsFourNumbersPerSwap)
{
    CDS_Grid grid(3, 2);
    Number(grid);
    InitRandom(77);
    grid.Shuffle();
    double expected[3][2];
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y) expected[x][y] = 10.0 * x + y;
    // Seeding with the same number replays the sequence that Shuffle drew from, so the loop below
    // can repeat its swaps on a plain array.
    InitRandom(77);
    // Eight swaps for each of the 3 * 2 = 6 cells, 48 in all.
    for (int i = 0; i < 8 * 6; ++i) {
        // The order of the draws is part of what is tested: both columns come first, then both
        // rows. Declarators are evaluated from left to right, so reordering them changes the
        // expected result.
        int xa = KVRandom(3), xb = KVRandom(3), ya = KVRandom(2), yb = KVRandom(2);
        std::swap(expected[xa][ya], expected[xb][yb]);
    }
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y) EXPECT_EQ(At(grid, x, y), expected[x][y]);
    // A width of 0 leaves no cell to pick, and the call must still return.
    CDS_Grid empty(0, 5);
    empty.Shuffle();
}

TEST_F(DsGrid, SortMovesWholeRowsStablyAndSurvivesUnrankedKeys)
{
    CDS_Grid grid(2, 3);
    const double keys[] = {3, 1, 2};
    for (int y = 0; y < 3; ++y) {
        // The second column tags each row with 100 plus its starting position, which shows later
        // where a row came from.
        Value k(keys[y]), other{100.0 + y};
        grid.Cell_Operation(0, eGridOp_Set, 0, y, k.v);
        grid.Cell_Operation(0, eGridOp_Set, 1, y, other.v);
    }
    grid.Sort(2, true);  // a column equal to the width does nothing
    EXPECT_EQ(At(grid, 0, 0), 3.0);
    grid.Sort(0, true);
    EXPECT_EQ(At(grid, 0, 0), 1.0);
    EXPECT_EQ(At(grid, 0, 1), 2.0);
    EXPECT_EQ(At(grid, 0, 2), 3.0);
    // Key 1 started in row 1 and key 3 in row 0, hence the tags 101 and 100.
    EXPECT_EQ(At(grid, 1, 0), 101.0) << "every column moves with its key";
    EXPECT_EQ(At(grid, 1, 2), 100.0);
    grid.Sort(0, false);
    EXPECT_EQ(At(grid, 0, 0), 3.0);

    // Equal keys keep their order; strings sort before reals ascending.
    CDS_Grid ties(2, 5);
    Value tiesKeys[] = {1.0, "b", 1.0, "a", 0.0};
    for (int y = 0; y < 5; ++y) {
        Value tag{double(y)};
        ties.Cell_Operation(0, eGridOp_Set, 0, y, tiesKeys[y].v);
        ties.Cell_Operation(0, eGridOp_Set, 1, y, tag.v);
    }
    ties.Sort(0, true);
    double order[5];
    for (int y = 0; y < 5; ++y) order[y] = At(ties, 1, y);
    // The tags are starting rows: "a" from 3, "b" from 1, the real 0 from 4, then the two equal
    // ones from 0 and 2 in their old order.
    EXPECT_EQ(std::vector<double>(order, order + 5), (std::vector<double>{3, 1, 4, 0, 2}));

    // Absent texts and NaN keys make the comparator inconsistent: the rows
    // still come out as a permutation with every cell intact.
    CDS_Grid bad(2, 40);
    double nan = std::numeric_limits<double>::quiet_NaN();
    for (int y = 0; y < 40; ++y) {
        // The three kinds of key alternate row by row, so unrankable ones meet ordinary reals
        // throughout the sort.
        Value key = y % 3 == 0 ? Value::Absent() : (y % 3 == 1 ? Value(nan) : Value(double(y)));
        Value tag{double(y)};
        bad.Cell_Operation(0, eGridOp_Set, 0, y, key.v);
        bad.Cell_Operation(0, eGridOp_Set, 1, y, tag.v);
    }
    bad.Sort(0, true);
    bad.Sort(0, false);
    // Forty different tags in forty rows mean that no row was lost or duplicated.
    std::vector<bool> seen(40);
    for (int y = 0; y < 40; ++y) seen[static_cast<int>(At(bad, 1, y))] = true;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 40);
}

TEST_F(DsGrid, TextFormResizeAndCopy)
{
    CDS_Grid grid(2, 1);
    Value one(1.0), hi("hi");
    grid.Cell_Operation(0, eGridOp_Set, 0, 0, one.v);
    grid.Cell_Operation(0, eGridOp_Set, 1, 0, hi.v);
    char* text = nullptr;
    // The text is allocated by the call and belongs to the caller, who releases it with
    // MemoryManager::Free.
    grid.WriteToString(text);
    // Integers are written low byte first, so 601 = 0x0259 reads 59020000. Width 2 and height 1
    // follow, then for each cell its kind, eight bytes of real, a text length and the text bytes;
    // "hi" is length 2 and 6869.
    EXPECT_STREQ(text, "59020000"
                       "02000000"
                       "01000000"
                       "00000000"
                       "000000000000F03F"
                       "00000000"
                       "01000000"
                       "0000000000000000"
                       "02000000"
                       "6869");
    // The different starting size shows that reading replaces the dimensions as well as the cells.
    CDS_Grid other(5, 7);
    ASSERT_TRUE(other.ReadFromString(text));
    EXPECT_EQ(other.Width(), 2);
    EXPECT_EQ(other.Height(), 1);
    EXPECT_EQ(Text(other, 1, 0), "hi");
    MemoryManager::Free(text);

    // Both dimensions grow, yet the old cells must stay at their coordinates and the new ones must
    // read 0.
    other.Resize(3, 2);
    EXPECT_EQ(At(other, 0, 0), 1.0);
    EXPECT_EQ(Text(other, 1, 0), "hi");
    EXPECT_EQ(At(other, 2, 1), 0.0);
    other.Resize(1, 1);
    EXPECT_EQ(At(other, 0, 0), 1.0);
    EXPECT_EQ(other.Cell(1, 0), nullptr);
    CDS_Grid copy(9, 9);
    copy.Assign(grid);
    EXPECT_EQ(copy.Width(), 2);
    EXPECT_EQ(Text(copy, 1, 0), "hi");
    CDS_Grid negative(-3, 2);
    EXPECT_EQ(negative.Width(), 0);
}

// Sizes that one block cannot hold (the cells are 16 bytes each) are refused with the
// function's error before anything is allocated; the grid keeps its cells.
TEST_F(DsGrid, SizesBeyondTheLargestBlockAreErrors)
{
    struct Case {
        double w, h;
        bool fits;
    };
    // The limit lies between 134217726 and 134217727 cells: 11585 squared is 134212225 and fits,
    // 11586 squared is 134235396 and does not. 65536 x 65536 is 2 to the power 32, which wraps to
    // 0 in 32 bits and would look like an empty grid. A negative side counts as no cells.
    const Case cases[] = {
        {100000, 100000, false}, {65536, 65536, false}, {2147483647, 2147483647, false}, {2147483647, 2, false},
        {134217726, 1, true},    {134217727, 1, false}, {-5, 100000000, true},           {1e12, 1, true},
        {0, 2147483647, true},   {11585, 11585, true},  {11586, 11586, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        // The message shows the sizes after rounding, so the expected text is built from w and h,
        // not from the doubles.
        const int w = Round_Int32(c.w), h = Round_Int32(c.h);
        EXPECT_EQ(CDS_Grid::SizeFits("ds_grid_create", w, h), c.fits);
        EXPECT_EQ(Display_Error_Occurred, !c.fits);
        if (!c.fits) {
            EXPECT_NE(std::strstr(Display_Error_Message, ("ds_grid_create: a grid of " + std::to_string(w) + " x " +
                                                          std::to_string(h) + " cells is too large")
                                                             .c_str()),
                      nullptr)
                << Display_Error_Message;
        }
        // Without this reset, one refused size would make the next fitting one seem to have raised
        // an error.
        Display_Error_Occurred = false;
    }

    EXPECT_EQ(Call("ds_grid_create", {100000.0, 100000.0}).Real(), -1);
    EXPECT_TRUE(Display_Error_Occurred);
    Display_Error_Occurred = false;
    const Value grid = Call("ds_grid_create", {3.0, 2.0});
    EXPECT_EQ(grid.Real(), 0) << "no id was taken by the refused grid";
    Call("ds_grid_resize", {grid, 65536.0, 65536.0});
    // The message must name ds_grid_resize, so the one left over from ds_grid_create cannot
    // satisfy this check.
    EXPECT_NE(std::strstr(Display_Error_Message, "ds_grid_resize: a grid of 65536 x 65536 cells is too large"),
              nullptr);
    EXPECT_EQ(Call("ds_grid_width", {grid}).Real(), 3);
    EXPECT_EQ(Call("ds_grid_height", {grid}).Real(), 2);
}
