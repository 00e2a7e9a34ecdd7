// Grid planning: the table of grids, cells forbidden by cell, rectangle or instance, the
// breadth-first route search over the shared queue, and the drawing of the cells.
#include "runtime/motion_planning.h"

#include "foundation/rect.h"
#include "gamedata/path.h"
#include "graphics/shapes.h"
#include "runtime/instance.h"
#include "script/error.h"

#include <algorithm>
#include <climits>

MotionPlanningState g_MotionPlanning;

// Empties the table of grids, so indexes still held by scripts find nothing until new grids are
// made. The new queue also lets go of a buffer that a large search had enlarged.
void MotionPlanningState::Reset()
{
    gridstruct.clear();
    queue = GridSearchQueue();
    potential = Motion_Potential();
}

// ---- The search queue ----

void GridSearchQueue::Push(int cell)
{
    // A negative size means there is no buffer yet, so one is made at the first push. Later
    // searches use it again at whatever size it has reached.
    if (g_path_currsize < 0) {
        g_path_currsize = 4096;
        g_pPathBuff.assign(size_t(g_path_currsize), 0);
        Clear();
    }
    // One slot stays unused, so that a full ring does not end with head equal to tail: a buffer of
    // 4096 holds 4095 entries before it grows.
    if ((g_path_head + 1) % g_path_currsize == g_path_tail) {
        // Full: the waiting entries move, oldest first, to the start of a buffer twice the size.
        std::vector<int> grown(size_t(g_path_currsize) * 2, 0);
        // The old size is still needed as the modulus here, so it is doubled only after the copy.
        // With the tail at 4000 in a buffer of 4096, entry 96 is read from slot 0.
        for (int i = 0; i < g_path_queue_count; ++i)
            grown[size_t(i)] = g_pPathBuff[size_t((g_path_tail + i) % g_path_currsize)];
        g_pPathBuff.swap(grown);
        g_path_currsize *= 2;
        g_path_tail = 0;
        // The moved entries fill the slots 0 to count - 1, which makes count the next free one.
        g_path_head = g_path_queue_count;
    }
    g_pPathBuff[size_t(g_path_head)] = cell;
    g_path_head = (g_path_head + 1) % g_path_currsize;
    ++g_path_queue_count;
}

// The queue must not be empty; FindPath tests Empty before each call.
int GridSearchQueue::Pop()
{
    const int cell = g_pPathBuff[size_t(g_path_tail)];
    g_path_tail = (g_path_tail + 1) % g_path_currsize;
    --g_path_queue_count;
    return cell;
}

// ---- A grid ----

CGrid::CGrid(int left, int top, int hcells, int vcells, int cellwidth, int cellheight)
    : left(left), top(top), cellwidth(cellwidth), cellheight(cellheight), hcells(hcells), vcells(vcells),
      cells(size_t(hcells) * size_t(vcells), 0), cellcount(hcells * vcells)
{}

// Turns two corners, in any order, into inclusive column and row ranges cut to the grid. On false
// the outputs are not written. The arithmetic is in 64 bits so that subtracting the origin cannot
// overflow for int coordinates.
bool CGrid::CellRange(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int* c1, int* r1, int* c2, int* r2) const
{
    // Division truncates toward zero, so the column just left of the grid reads as 0.
    const int64_t first = (std::min(x1, x2) - left) / cellwidth, last = (std::max(x1, x2) - left) / cellwidth;
    const int64_t low = (std::min(y1, y2) - top) / cellheight, high = (std::max(y1, y2) - top) / cellheight;
    // Sorted once more after the division, because a negative cell size turns the order round:
    // with left 0 and a width of -32, x from 10 to 70 gives the columns 0 and -2.
    const int64_t cmin = std::min(first, last), cmax = std::max(first, last);
    const int64_t rmin = std::min(low, high), rmax = std::max(low, high);
    // A rectangle wholly beside the grid touches no cell (clamping would pin it to the edge).
    if (cmax < 0 || cmin >= hcells || rmax < 0 || rmin >= vcells) return false;
    *c1 = int(std::max<int64_t>(cmin, 0));
    *c2 = int(std::min<int64_t>(cmax, hcells - 1));
    *r1 = int(std::max<int64_t>(rmin, 0));
    *r2 = int(std::min<int64_t>(rmax, vcells - 1));
    return true;
}

void CGrid::FillRectangle(int x1, int y1, int x2, int y2, int32_t value)
{
    int c1, r1, c2, r2;
    if (!CellRange(x1, y1, x2, y2, &c1, &r1, &c2, &r2)) return;
    // Both ends are included. A grid without columns can come back with c1 at 0 and c2 at -1, and
    // then the loop does not run.
    for (int c = c1; c <= c2; ++c)
        for (int r = r1; r <= r2; ++r) Cell(c, r) = value;
}

void CGrid::AddInstance(CInstance* inst, bool precise)
{
    const tagKVRECT& box = inst->GetBoundingBox();
    int c1, r1, c2, r2;
    if (!CellRange(box.left, box.top, box.right, box.bottom, &c1, &r1, &c2, &r2)) return;
    for (int c = c1; c <= c2; ++c)
        for (int r = r1; r <= r2; ++r) {
            int32_t& cell = Cell(c, r);
            // Without precise, the box alone decides, and each cell it touches is forbidden.
            if (!precise) {
                cell = -1;
                continue;
            }
            // A cell that is already forbidden stays so, which saves the collision test.
            if (cell == -1) continue;
            // The top left pixel of the cell. The test below runs to its last pixel, hence the -
            // 1: a cell 32 wide at 64 covers 64 to 95.
            const int64_t x = left + int64_t(c) * cellwidth, y = top + int64_t(r) * cellheight;
            if (inst->Collision_Rectangle(float(x), float(y), float(x + cellwidth - 1), float(y + cellheight - 1),
                                          true))
                cell = -1;
        }
}

namespace {

// The eight neighbours of a cell, in the order the search hands out step counts (the
// four sides, then the diagonals with the two sides each one passes).
enum { LEFT, RIGHT, UP, DOWN, DOWN_LEFT, UP_LEFT, DOWN_RIGHT, UP_RIGHT, NEIGHBOURS };
// One step in columns and rows. The sides are indexes into kNeighbours and are read only for
// diagonals, so the four straight steps hold -1 there.
struct Neighbour {
    int dc, dr;
    int sideA, sideB;  // for a diagonal, the side cells it passes
};
// The rows must stay in the order of the enum, with the four sides first: both the search and the
// walk back take k >= DOWN_LEFT to mean a diagonal.
constexpr Neighbour kNeighbours[NEIGHBOURS] = {
    {-1, 0, -1, -1},     {1, 0, -1, -1},     {0, -1, -1, -1},     {0, 1, -1, -1},
    {-1, 1, DOWN, LEFT}, {-1, -1, UP, LEFT}, {1, 1, DOWN, RIGHT}, {1, -1, UP, RIGHT},
};
// The order of the walk back from the goal.
constexpr int kWalkBack[NEIGHBOURS] = {LEFT, RIGHT, UP, DOWN, DOWN_LEFT, DOWN_RIGHT, UP_LEFT, UP_RIGHT};

}  // namespace

// A breadth-first search that keeps its step counts in the cells themselves: -1 is forbidden, 0 is
// free and not reached, and n above 0 was reached as the nth cell of a route, the start being 1.
// When no route is found, path is left as it was.
bool CGrid::FindPath(CPath* path, int xstart, int ystart, int xgoal, int ygoal, bool allowDiagonal)
{
    if (path == nullptr) return false;
    GridSearchQueue& queue = g_MotionPlanning.queue;
    // The last search may have stopped at its goal with cells still waiting, and these must not
    // leak into this one.
    queue.Clear();
    auto cellOf = [&](int x, int y, int* c, int* r) {
        // The far edges are exclusive and worked out in 64 bits. With a negative cell size they
        // lie before the origin, so no position is accepted.
        const int64_t right = left + int64_t(cellwidth) * hcells, bottom = top + int64_t(cellheight) * vcells;
        if (x < left || x >= right || y < top || y >= bottom) return false;
        *c = int((int64_t(x) - left) / cellwidth);
        *r = int((int64_t(y) - top) / cellheight);
        return Cell(*c, *r) != -1;
    };
    int sc, sr, gc, gr;
    // Returning here needs no cleaning up, as no count has been written yet.
    if (!cellOf(xstart, ystart, &sc, &sr) || !cellOf(xgoal, ygoal, &gc, &gr)) return false;

    // A cell's index is its column times vcells plus its row: with 10 rows, column 3 and row 4
    // give 34, and 34 / 10 and 34 % 10 give them back.
    const int start = sc * vcells + sr, goal = gc * vcells + gr;
    cells[size_t(start)] = 1;
    queue.Push(start);
    bool found = false;
    while (!queue.Empty()) {
        const int index = queue.Pop();
        // Cells leave the queue in order of their count, so the search can stop at the goal. When
        // start and goal share a cell, this holds on the first pass.
        if (index == goal) {
            found = true;
            break;
        }
        const int c = index / vcells, r = index % vcells;
        const int32_t n = cells[size_t(index)];
        // Which neighbours are free is noted before any is given its count.
        bool free[NEIGHBOURS];
        // Were the counts given in this same loop, the sides filled first would no longer read 0
        // and would bar the diagonals between them.
        for (int k = 0; k < NEIGHBOURS; ++k) {
            const int nc = c + kNeighbours[k].dc, nr = r + kNeighbours[k].dr;
            free[k] = Inside(nc, nr) && Cell(nc, nr) == 0;
        }
        for (int k = 0; k < NEIGHBOURS; ++k) {
            const Neighbour& to = kNeighbours[k];
            if (!free[k]) continue;
            if (k >= DOWN_LEFT && !(allowDiagonal && free[to.sideA] && free[to.sideB])) continue;
            // The count is written as the cell is queued, not when it is taken out, so a cell
            // enters the queue at most once.
            Cell(c + to.dc, r + to.dr) = n + 1;
            queue.Push((c + to.dc) * vcells + r + to.dr);
        }
    }
    // The path must be built before the counts are wiped below, as the walk back follows them.
    if (found) BuildPath(path, start, goal, xstart, ystart, xgoal, ygoal, allowDiagonal);
    // Takes the grid back to 0 and -1. A count left behind would read as a cell already reached in
    // the next search.
    for (int32_t& cell : cells)
        if (cell > 0) cell = 0;
    return found;
}

// Walks from the goal to the start, each time to a neighbour whose count is one lower, and then
// reverses the points.
void CGrid::BuildPath(CPath* path, int start, int goal, int xstart, int ystart, int xgoal, int ygoal,
                      bool allowDiagonal)
{
    path->Clear();
    path->SetKind(0);
    path->SetClosed(false);
    // The route's ends are the exact positions asked for, not the centres of their cells.
    path->AddPoint(float(xgoal), float(ygoal), 100);
    int c = goal / vcells, r = goal % vcells;
    while (c * vcells + r != start) {
        const int32_t n = Cell(c, r);
        bool stepped = false;
        for (int k : kWalkBack) {
            const Neighbour& to = kNeighbours[k];
            const int nc = c + to.dc, nr = r + to.dr;
            // Away from the start n is at least 2, so n - 1 is at least 1 and matches neither a
            // free cell (0) nor a forbidden one (-1).
            if (!Inside(nc, nr) || Cell(nc, nr) != n - 1) continue;
            // A diagonal step back passes two side cells (inside, as the diagonal is):
            // neither may be forbidden, as the search never passed one.
            if (k >= DOWN_LEFT &&
                (!allowDiagonal || Cell(c + kNeighbours[to.sideA].dc, r + kNeighbours[to.sideA].dr) == -1 ||
                 Cell(c + kNeighbours[to.sideB].dc, r + kNeighbours[to.sideB].dr) == -1))
                continue;
            c = nc;
            r = nr;
            stepped = true;
            break;
        }
        if (!stepped) break;  // cannot happen: the cell was reached from one of them
        // The start cell's centre is left out because the exact start is added after the loop. For
        // the others the centre is used: with left 0 and a width of 32, column 2 gives 64 + 16 =
        // 80.
        if (c * vcells + r != start)
            path->AddPoint(float(left + int64_t(c) * cellwidth + cellwidth / 2),
                           float(top + int64_t(r) * cellheight + cellheight / 2), 100);
    }
    path->AddPoint(float(xstart), float(ystart), 100);
    path->Reverse();
}

void CGrid::Draw() const
{
    for (int c = 0; c < hcells; ++c)
        for (int r = 0; r < vcells; ++r) {
            // Between searches a cell holds 0 or -1, so two colours are enough. The index follows
            // the same column by column layout as in FindPath.
            const uint32_t colour = cells[size_t(c) * size_t(vcells) + size_t(r)] == -1 ? 0x0000FF : 0x008000;
            const float x1 = float(left + int64_t(c) * cellwidth), y1 = float(top + int64_t(r) * cellheight);
            GR_Draw_Rectangle_Ext(x1, y1, x1 + float(cellwidth), y1 + float(cellheight), colour, colour, colour, colour,
                                  false);
        }
}

// ---- The grid table ----

namespace {

// Null for a negative index, one past the table, or a slot whose grid was destroyed. The
// Motion_Grid functions that take an index go through here, so a bad one makes them do nothing or
// return false.
CGrid* GridAt(int index)
{
    auto& grids = g_MotionPlanning.gridstruct;
    return index >= 0 && size_t(index) < grids.size() ? grids[size_t(index)].get() : nullptr;
}

}  // namespace

int Motion_Grid_Create(int left, int top, int hcells, int vcells, int cellwidth, int cellheight)
{
    // A cell without width or height would divide every position by zero.
    if (cellwidth == 0 || cellheight == 0) {
        Error_Show_Action("mp_grid_create: the cell width and height must not be 0.", false);
        return -1;
    }
    // The product is taken in 64 bits, as 65536 by 65536 would not fit an int. Zero columns or
    // rows are allowed and make a grid without cells.
    if (hcells < 0 || vcells < 0 || int64_t(hcells) * vcells > kGridMaxCells) {
        Error_Show_Action("mp_grid_create: the number of cells must be between 0 and 67108864.", false);
        return -1;
    }
    auto& grids = g_MotionPlanning.gridstruct;
    // The first empty slot is used again, so the index of a destroyed grid can later name a new
    // one.
    auto slot = std::find(grids.begin(), grids.end(), nullptr);
    // The iterator is taken from insert because growing the vector invalidates the old ones.
    if (slot == grids.end()) slot = grids.insert(grids.end(), nullptr);
    slot->reset(new CGrid(left, top, hcells, vcells, cellwidth, cellheight));
    return int(slot - grids.begin());
}

void Motion_Grid_Destroy(int index)
{
    // The slot stays in the table, empty, so the indexes of the other grids do not shift.
    if (GridAt(index)) g_MotionPlanning.gridstruct[size_t(index)].reset();
}

void Motion_Grid_ClearAll(int index)
{
    // Lifts each ban alike, whether it came from a cell, a rectangle or an instance.
    if (CGrid* grid = GridAt(index)) std::fill(grid->cells.begin(), grid->cells.end(), 0);
}

void Motion_Grid_ClearCell(int index, int h, int v)
{
    CGrid* grid = GridAt(index);
    // A column or row outside the grid is ignored.
    if (grid && grid->Inside(h, v)) grid->Cell(h, v) = 0;
}

void Motion_Grid_AddCell(int index, int h, int v)
{
    CGrid* grid = GridAt(index);
    if (grid && grid->Inside(h, v)) grid->Cell(h, v) = -1;
}

void Motion_Grid_ClearRectangle(int index, int x1, int y1, int x2, int y2)
{
    if (CGrid* grid = GridAt(index)) grid->FillRectangle(x1, y1, x2, y2, 0);
}

void Motion_Grid_AddRectangle(int index, int x1, int y1, int x2, int y2)
{
    if (CGrid* grid = GridAt(index)) grid->FillRectangle(x1, y1, x2, y2, -1);
}

void Motion_Grid_AddInstance(int index, CInstance* inst, bool precise)
{
    CGrid* grid = GridAt(index);
    if (grid && inst) grid->AddInstance(inst, precise);
}

// The area a box must meet to touch a cell. With left 64, a width of 32 and 10 columns it runs
// from 33 to 383: 33 is 31 left of the grid and still divides to column 0, while 32 gives -1 and
// 384 gives 10.
bool Motion_Grid_Reach(int index, tagKVRECT* area)
{
    const CGrid* grid = GridAt(index);
    // Negative cell sizes can get past Motion_Grid_Create, but the bounds below assume positive
    // ones. On false, F_MpGridAddInstances goes through the full lists.
    if (grid == nullptr || grid->cellwidth <= 0 || grid->cellheight <= 0 || grid->hcells <= 0 || grid->vcells <= 0)
        return false;
    // Division truncates toward zero: the cell's width less one left of the grid still
    // reads as column 0 (CellRange), and likewise above it.
    auto clamped = [](int64_t v) { return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); };
    *area = {clamped(int64_t(grid->left) - grid->cellwidth + 1), clamped(int64_t(grid->top) - grid->cellheight + 1),
             clamped(grid->left + int64_t(grid->hcells) * grid->cellwidth - 1),
             clamped(grid->top + int64_t(grid->vcells) * grid->cellheight - 1)};
    return true;
}

bool Motion_Grid_Path(int index, CPath* path, int xstart, int ystart, int xgoal, int ygoal, bool allowDiagonal)
{
    CGrid* grid = GridAt(index);
    return grid != nullptr && grid->FindPath(path, xstart, ystart, xgoal, ygoal, allowDiagonal);
}

void Motion_Grid_Draw(int index)
{
    if (const CGrid* grid = GridAt(index)) grid->Draw();
}

// Clears the search queue and the potential planner's settings along with the grids.
void FINALIZE_Motion_Grid() { g_MotionPlanning.Reset(); }
