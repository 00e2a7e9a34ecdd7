// Motion planning: grids of cells over the room with a breadth-first route search, and
// two steppers that move an instance towards a goal around other instances (a straight
// one and a potential-field one), each also able to write its route into a path instead.
// The grids, the search queue they share and the stepper settings are one state.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CInstance;
class CPath;
struct tagKVRECT;

class CGrid {
public:
    // Cells free; the caller has checked the sizes.
    CGrid(int left, int top, int hcells, int vcells, int cellwidth, int cellheight);
    virtual ~CGrid() = default;

    // Cell (column c, row r): 0 free, -1 forbidden, a positive step count during a search.
    int32_t& Cell(int c, int r) { return cells[size_t(c) * size_t(vcells) + size_t(r)]; }
    bool Inside(int c, int r) const { return c >= 0 && c < hcells && r >= 0 && r < vcells; }
    // The cells of the room rectangle become `value`.
    void FillRectangle(int x1, int y1, int x2, int y2, int32_t value);
    void AddInstance(CInstance* inst, bool precise);
    // A shortest route in steps from the start to the goal written into the path; false
    // (the path unchanged) when either end is off the grid or forbidden or no route exists.
    bool FindPath(CPath* path, int xstart, int ystart, int xgoal, int ygoal, bool allowDiagonal);
    void Draw() const;

    int left, top;
    int cellwidth, cellheight;
    int hcells, vcells;
    std::vector<int32_t> cells;  // column by column
    int cellcount;

private:
    // The column and row ranges a room rectangle touches, clamped to the grid; false when
    // the range lies wholly beside it.
    bool CellRange(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int* c1, int* r1, int* c2, int* r2) const;
    void BuildPath(CPath* path, int start, int goal, int xstart, int ystart, int xgoal, int ygoal, bool allowDiagonal);
};

// The queue of cell indices that every search shares: made with 4096 entries at the first
// insertion, doubled when full, never shrunk.
struct GridSearchQueue {
    std::vector<int> g_pPathBuff;
    int g_path_currsize = -1;
    int g_path_head = 0, g_path_tail = 0;
    int g_path_queue_count = 0;

    void Clear() { g_path_head = g_path_tail = g_path_queue_count = 0; }
    void Push(int cell);
    int Pop();
    bool Empty() const { return g_path_queue_count == 0; }
};

// The potential stepper's settings.
struct Motion_Potential {
    float Pot_Maxrot = 30;   // largest turn per step, degrees
    float Pot_Step = 10;     // angle increment of the search for a free direction
    float Pot_Ahead = 3;     // look-ahead, in steps, that must be free
    bool Pot_OnSpot = true;  // turn on the spot when no direction is free
};

struct MotionPlanningState {
    std::vector<std::unique_ptr<CGrid>> gridstruct;  // by grid index; null where destroyed
    GridSearchQueue queue;
    Motion_Potential potential;

    // No grids, no queue, the default settings.
    void Reset();
};

extern MotionPlanningState g_MotionPlanning;

// ---- Grids (an index that names no grid does nothing and answers 0 or false) ----
// The new grid's index (the lowest free slot); -1 after a report when a cell has no width
// or height, or the cell counts are negative or too many.
int Motion_Grid_Create(int left, int top, int hcells, int vcells, int cellwidth, int cellheight);
void Motion_Grid_Destroy(int index);
void Motion_Grid_ClearAll(int index);
void Motion_Grid_ClearCell(int index, int h, int v);
void Motion_Grid_AddCell(int index, int h, int v);
void Motion_Grid_ClearRectangle(int index, int x1, int y1, int x2, int y2);
void Motion_Grid_AddRectangle(int index, int x1, int y1, int x2, int y2);
void Motion_Grid_AddInstance(int index, CInstance* inst, bool precise);
// The room area beyond which a box touches no cell of the grid; false when there is no
// grid, or its cells have no positive size.
bool Motion_Grid_Reach(int index, tagKVRECT* area);
bool Motion_Grid_Path(int index, CPath* path, int xstart, int ystart, int xgoal, int ygoal, bool allowDiagonal);
void Motion_Grid_Draw(int index);
void FINALIZE_Motion_Grid();

// The most cells one grid may hold.
constexpr int64_t kGridMaxCells = int64_t(1) << 26;

// ---- Steppers (obj -3 avoids every instance with all, or solid ones; any other value
// the instances of that object or id) ----
// One step of at most stepsize towards the goal; true when the goal was within reach.
bool Motion_Linear_Step(CInstance* self, float xgoal, float ygoal, float stepsize, int obj, bool all);
bool Motion_Linear_Path(CInstance* self, CPath* path, float xgoal, float ygoal, float stepsize, int obj, bool all);
void Motion_Potential_Settings(float maxrot, float rotstep, float ahead, bool onspot);
bool Motion_Potential_Step(CInstance* self, float xgoal, float ygoal, float stepsize, int obj, bool all);
// Ends at the goal, past factor times the straight distance of path length, or once
// self has stood still for a whole turn on the spot (without turning: at once).
bool Motion_Potential_Path(CInstance* self, CPath* path, float xgoal, float ygoal, float stepsize, float factor,
                           int obj, bool all);

// The direction from one point to another, degrees in 0 up to 360.
double Motion_Direction(double x1, double y1, double x2, double y2);
// The angle between two directions, 0 to 180.
double Motion_Difference(double a, double b);
