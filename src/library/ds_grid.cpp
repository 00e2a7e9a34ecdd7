// CDS_Grid: cells, areas, statistics, searches, shuffle, row sort and the
// text form with header 601.
#include "library/ds_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "foundation/console.h"
#include "foundation/memory_manager.h"
#include "foundation/random.h"
#include "library/ds_slots.h"
#include "library/ds_text.h"
#include "library/ds_value.h"
#include "script/error.h"

// Holds a two-dimensional grid of script values in one slot array laid out column by column, so
// cell x, y sits at x * height + y and a column is contiguous. Cell, rectangle, disk and
// grid-to-grid writes all end in DoOperation, which sets, adds to or multiplies one cell.
// Rectangle and disk requests first become an Area clipped to the grid, which the write loops,
// Statistics and Search then walk. The array's length is known only from m_width and m_height, so
// code that replaces the cells releases the old ones by the old size before it records the new
// one.
static constexpr int kGridHeader = 601;
// A string join is formatted into a buffer of this many bytes, terminator included.
static constexpr size_t kJoinBuffer = 1024;

// The inclusive bounding box of an area and, for a disk, its centre and radius.
struct CDS_Grid::Area {
    // The defaults describe an empty area: with x1 below x0 the loops over it never run.
    int x0 = 0, x1 = -1, y0 = 0, y1 = -1;
    bool disk = false;
    double xm = 0, ym = 0, r = 0;

    // For a disk the bounding box is only a first cut, so each cell is tested here as well. The
    // edge counts as inside: with r = 5 a cell 3 across and 4 down from the centre gives 25 >= 25.
    bool Contains(int x, int y) const
    {
        if (!disk) return true;
        double dx = x - xm, dy = y - ym;
        return r * r >= dx * dx + dy * dy;
    }
};

// Running totals over the real cells of one area, from which the sum, max, min and mean getters
// each pick what they return.
struct CDS_Grid::Stats {
    double sum = 0.0;
    // These starting values are also the answer when the area holds no real: max stays -100000000
    // and min stays 100000000.
    double max = -100000000.0;
    double min = 100000000.0;
    int reals = 0;
};

// Widened before multiplying, since the product can pass the int range: 50000 x 50000 is
// 2500000000 cells.
static int64_t CellCount(int w, int h) { return static_cast<int64_t>(w) * h; }

// A value as a grid keeps it: a nested marker means nothing here, so the id stays a plain real.
static void StoreCell(RValue& cell, const RValue& v)
{
    DS_CopyValue(cell, v);
    if (DS_NestedKind(cell.kind) != eDsNested::None) cell.kind = VALUE_REAL;
}

// Set replaces the cell whatever it held. Add sums two reals, joins two strings and otherwise
// replaces the cell, so 2 plus "x" leaves "x". Multiply changes the cell only when both sides are
// reals.
static void DoOperation(int op, RValue& cell, const RValue& v)
{
    switch (op) {
    case eGridOp_Set: StoreCell(cell, v); break;
    case eGridOp_Add:
        if (cell.kind == VALUE_REAL && v.kind == VALUE_REAL) {
            cell.real = cell.real + v.real;
        } else if (cell.kind == VALUE_STRING && v.kind == VALUE_STRING) {
            char joined[kJoinBuffer];
            const char* a = cell.GetString();
            const char* b = v.GetString();
            // The join is built outside the cell because the cell's own text is one of its inputs.
            // A null text counts as empty, and a result over 1023 characters is cut there.
            std::snprintf(joined, sizeof joined, "%s%s", a ? a : "", b ? b : "");
            cell.SetString(joined);
        } else {
            StoreCell(cell, v);
        }
        break;
    case eGridOp_Multiply:
        if (cell.kind == VALUE_REAL && v.kind == VALUE_REAL) cell.real = cell.real * v.real;
        break;
    default: break;
    }
}

// Negative sides count as 0, as they do in the constructor and Resize. Neither of those calls this
// check, so it belongs before them; on false the error has already been reported.
bool CDS_Grid::SizeFits(const char* function, int w, int h)
{
    if (MemoryManager::Fits(uint64_t(CellCount(std::max(w, 0), std::max(h, 0))), sizeof(RValue))) return true;
    char message[128];
    std::snprintf(message, sizeof message, "%s: a grid of %d x %d cells is too large", function, w, h);
    Error_Show_Action(message, false);
    return false;
}

CDS_Grid::CDS_Grid(int w, int h)
{
    m_width = std::max(w, 0);
    m_height = std::max(h, 0);
    DS_ResizeSlots(m_cells, 0, CellCount(m_width, m_height));
}

CDS_Grid::~CDS_Grid() { DS_ReleaseSlots(m_cells, CellCount(m_width, m_height)); }

void CDS_Grid::Clear(const RValue& v)
{
    int64_t count = CellCount(m_width, m_height);
    for (int64_t i = 0; i < count; ++i) StoreCell(m_cells[i], v);
}

// Cells inside both the old and the new size keep their coordinates, and those outside the new
// size are dropped.
void CDS_Grid::Resize(int w, int h)
{
    w = std::max(w, 0);
    h = std::max(h, 0);
    if (w == m_width && h == m_height) return;
    RValue* cells = nullptr;
    DS_ResizeSlots(cells, 0, CellCount(w, h));
    int keepW = std::min(w, m_width), keepH = std::min(h, m_height);
    // The index depends on the height, so cells must be moved one by one: going from height 3 to
    // 4, cell 1, 0 moves from slot 3 to slot 4. At still works with the old size here, which is
    // why the members are updated only after the move and the release.
    for (int x = 0; x < keepW; ++x)
        for (int y = 0; y < keepH; ++y) DS_MoveValue(cells[static_cast<int64_t>(x) * h + y], At(x, y));
    DS_ReleaseSlots(m_cells, CellCount(m_width, m_height));
    m_cells = cells;
    m_width = w;
    m_height = h;
}

void CDS_Grid::Assign(const CDS_Grid& source)
{
    // Copying a grid onto itself would release the very cells about to be read.
    if (&source == this) return;
    DS_ReleaseSlots(m_cells, CellCount(m_width, m_height));
    m_width = source.m_width;
    m_height = source.m_height;
    int64_t count = CellCount(m_width, m_height);
    DS_CopySlots(m_cells, 0, source.m_cells, count);
}

// The quiet counterpart of Get_Cell: a position outside the grid gives null with no console line.
const RValue* CDS_Grid::Cell(int x, int y) const
{
    if (x < 0 || x >= m_width || y < 0 || y >= m_height) return nullptr;
    return &At(x, y);
}

// gridId serves only the console message. The pointer leads into the cell array, so it must not be
// kept across a Resize, Assign or ReadFromString that replaces the array.
RValue* CDS_Grid::Get_Cell(int gridId, int x, int y)
{
    if (x < 0 || x >= m_width || y < 0 || y >= m_height) {
        rel_csol->Output("Grid %d, index out of bounds reading [%d,%d] - size is [%d,%d]\n", gridId, x, y, m_width,
                         m_height);
        return nullptr;
    }
    return &At(x, y);
}

void CDS_Grid::Cell_Operation(int gridId, int op, int x, int y, const RValue& v)
{
    if (x < 0 || x >= m_width || y < 0 || y >= m_height) {
        rel_csol->Output("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", gridId, x, y, m_width,
                         m_height);
        return;
    }
    DoOperation(op, At(x, y), v);
}

// Corners may come in either order and both are included. In a grid 5 wide, x from 7 to 3 becomes
// 3 .. 4, while 6 to 9 becomes 6 .. 4, an empty range that the loops skip.
CDS_Grid::Area CDS_Grid::Rectangle(int x1, int y1, int x2, int y2) const
{
    Area area;
    area.x0 = std::max(std::min(x1, x2), 0);
    area.x1 = std::min(std::max(x1, x2), m_width - 1);
    area.y0 = std::max(std::min(y1, y2), 0);
    area.y1 = std::min(std::max(y1, y2), m_height - 1);
    return area;
}

// Clamps a disk bound into 0 .. limit; a NaN bound gives an empty range.
static bool DiskBounds(double low, double high, int limit, int& from, int& to)
{
    // Rounding outwards keeps every column or row the disk may touch, and Contains drops the extra
    // ones. Centre 2.5 with radius 1 gives 1 .. 4, of which only 2 and 3 can pass.
    low = std::floor(low);
    high = std::ceil(high);
    if (std::isnan(low) || std::isnan(high)) return false;
    // Clamping comes before the casts below, because converting a double outside the int range is
    // undefined.
    low = std::max(low, 0.0);
    high = std::min(high, static_cast<double>(limit));
    if (low > high) return false;
    from = static_cast<int>(low);
    to = static_cast<int>(high);
    return true;
}

CDS_Grid::Area CDS_Grid::Disk(double xm, double ym, double r) const
{
    Area area;
    area.disk = true;
    area.xm = xm;
    area.ym = ym;
    area.r = r;
    if (!DiskBounds(xm - r, xm + r, m_width - 1, area.x0, area.x1) ||
        !DiskBounds(ym - r, ym + r, m_height - 1, area.y0, area.y1)) {
        // Emptying the x range is enough to make the whole area empty, even when only the y bounds
        // failed.
        area.x0 = 0;
        area.x1 = -1;
    }
    return area;
}

void CDS_Grid::Region_Operation(int op, int x1, int y1, int x2, int y2, const RValue& v)
{
    Area area = Rectangle(x1, y1, x2, y2);
    for (int x = area.x0; x <= area.x1; ++x)
        for (int y = area.y0; y <= area.y1; ++y) DoOperation(op, At(x, y), v);
}

void CDS_Grid::Disk_Operation(int op, double xm, double ym, double r, const RValue& v)
{
    Area area = Disk(xm, ym, r);
    for (int x = area.x0; x <= area.x1; ++x)
        for (int y = area.y0; y <= area.y1; ++y)
            if (area.Contains(x, y)) DoOperation(op, At(x, y), v);
}

// The source rectangle is clipped to the source grid first, and xpos, ypos is where its clipped
// top left corner lands. Target cells outside this grid are skipped one by one.
void CDS_Grid::Grid_Operation(int op, const CDS_Grid& source, int x1, int y1, int x2, int y2, int xpos, int ypos)
{
    Area area = source.Rectangle(x1, y1, x2, y2);
    if (area.x0 > area.x1 || area.y0 > area.y1) return;
    // Walk away from the destination so every source cell is read before the
    // operation can change it when source and destination overlap.
    bool xBackward = xpos > area.x0, yBackward = ypos > area.y0;
    // When a grid is shifted right by one over itself, columns 0 .. 2 are taken as 2, 1, 0. Going
    // forward, column 0 would overwrite column 1 before column 1 had been read, and its values
    // would spread to the right.
    int columns = area.x1 - area.x0 + 1, rows = area.y1 - area.y0 + 1;
    for (int i = 0; i < columns; ++i) {
        int sx = xBackward ? area.x1 - i : area.x0 + i;
        // Computed in 64 bits so that a large xpos cannot overflow before the range test.
        int64_t dx = static_cast<int64_t>(xpos) + (sx - area.x0);
        if (dx < 0 || dx >= m_width) continue;
        for (int j = 0; j < rows; ++j) {
            int sy = yBackward ? area.y1 - j : area.y0 + j;
            int64_t dy = static_cast<int64_t>(ypos) + (sy - area.y0);
            if (dy < 0 || dy >= m_height) continue;
            DoOperation(op, At(static_cast<int>(dx), static_cast<int>(dy)), source.At(sx, sy));
        }
    }
}

// Cells that are not reals are passed over and not counted. For 4, "a" and 8 the sum is 12 and
// reals is 2, so the mean getters return 6.
CDS_Grid::Stats CDS_Grid::Statistics(const Area& area) const
{
    Stats stats;
    for (int x = area.x0; x <= area.x1; ++x) {
        for (int y = area.y0; y <= area.y1; ++y) {
            const RValue& cell = At(x, y);
            if (cell.kind != VALUE_REAL || !area.Contains(x, y)) continue;
            stats.sum += cell.real;
            if (cell.real > stats.max) stats.max = cell.real;
            if (cell.real < stats.min) stats.min = cell.real;
            ++stats.reals;
        }
    }
    return stats;
}

double CDS_Grid::Get_Sum(int x1, int y1, int x2, int y2) const { return Statistics(Rectangle(x1, y1, x2, y2)).sum; }

double CDS_Grid::Get_Max(int x1, int y1, int x2, int y2) const { return Statistics(Rectangle(x1, y1, x2, y2)).max; }

double CDS_Grid::Get_Min(int x1, int y1, int x2, int y2) const { return Statistics(Rectangle(x1, y1, x2, y2)).min; }

// An area without reals has a mean of 0 instead of a division by zero.
static double MeanOf(double sum, int count) { return count == 0 ? 0.0 : sum / count; }

double CDS_Grid::Get_Mean(int x1, int y1, int x2, int y2) const
{
    Stats stats = Statistics(Rectangle(x1, y1, x2, y2));
    return MeanOf(stats.sum, stats.reals);
}

double CDS_Grid::Get_Disk_Sum(double xm, double ym, double r) const { return Statistics(Disk(xm, ym, r)).sum; }

double CDS_Grid::Get_Disk_Max(double xm, double ym, double r) const { return Statistics(Disk(xm, ym, r)).max; }

double CDS_Grid::Get_Disk_Min(double xm, double ym, double r) const { return Statistics(Disk(xm, ym, r)).min; }

double CDS_Grid::Get_Disk_Mean(double xm, double ym, double r) const
{
    Stats stats = Statistics(Disk(xm, ym, r));
    return MeanOf(stats.sum, stats.reals);
}

// Scans column by column, top to bottom, and stops at the first match, so the lowest x wins and
// then the lowest y. Both outputs are written on every path, which lets the position getters
// ignore the result.
bool CDS_Grid::Search(const Area& area, const RValue& v, int& foundX, int& foundY) const
{
    for (int x = area.x0; x <= area.x1; ++x) {
        for (int y = area.y0; y <= area.y1; ++y) {
            if (area.Contains(x, y) && DS_ValuesMatch(At(x, y), v)) {
                foundX = x;
                foundY = y;
                return true;
            }
        }
    }
    foundX = 0;
    foundY = 0;
    return false;
}

bool CDS_Grid::Value_Exists(int x1, int y1, int x2, int y2, const RValue& v) const
{
    int x, y;
    return Search(Rectangle(x1, y1, x2, y2), v, x, y);
}

// No match gives 0, the same as a match in column 0; Value_Exists tells the two apart.
int CDS_Grid::Value_X(int x1, int y1, int x2, int y2, const RValue& v) const
{
    int x, y;
    Search(Rectangle(x1, y1, x2, y2), v, x, y);
    return x;
}

int CDS_Grid::Value_Y(int x1, int y1, int x2, int y2, const RValue& v) const
{
    int x, y;
    Search(Rectangle(x1, y1, x2, y2), v, x, y);
    return y;
}

bool CDS_Grid::Value_Disk_Exists(double xm, double ym, double r, const RValue& v) const
{
    int x, y;
    return Search(Disk(xm, ym, r), v, x, y);
}

int CDS_Grid::Value_Disk_X(double xm, double ym, double r, const RValue& v) const
{
    int x, y;
    Search(Disk(xm, ym, r), v, x, y);
    return x;
}

int CDS_Grid::Value_Disk_Y(double xm, double ym, double r, const RValue& v) const
{
    int x, y;
    Search(Disk(xm, ym, r), v, x, y);
    return y;
}

void CDS_Grid::Shuffle()
{
    if (m_width <= 0 || m_height <= 0) return;
    // Eight random swaps per cell, counted in 64 bits. A swap may pick the same cell twice, and
    // the values are only exchanged, so none is lost or duplicated.
    int64_t swaps = 8 * CellCount(m_width, m_height);
    for (int64_t i = 0; i < swaps; ++i) {
        int xa = static_cast<int>(KVRandom(m_width));
        int xb = static_cast<int>(KVRandom(m_width));
        int ya = static_cast<int>(KVRandom(m_height));
        int yb = static_cast<int>(KVRandom(m_height));
        DS_SwapValues(At(xa, ya), At(xb, yb));
    }
}

// The row comparator: the sign of A against B times the direction, where a
// non-real sorts before a real in ascending order and an absent text before
// anything. It need not be consistent: the merge sort below stays a permutation.
static int CompareRows(const RValue& a, const RValue& b, int dir)
{
    if (a.kind == VALUE_REAL && b.kind == VALUE_REAL) {
        double d = a.real - b.real;
        if (d == 0.0) return 0;
        // With dir = 1, 3 against 5 gives -1; with dir = -1 it gives 1, which reverses the order.
        return (d < 0.0 ? -1 : 1) * dir;
    }
    if (a.kind == VALUE_STRING && b.kind == VALUE_STRING) {
        if (!a.str || !b.str) return -dir;
        int c = std::strcmp(a.str->Text(), b.str->Text());
        return (c < 0 ? -1 : (c > 0 ? 1 : 0)) * dir;
    }
    if (a.kind != VALUE_REAL) return -dir;
    return dir;
}

// Stable bottom-up merge sort of row indices: a left row goes first unless the
// comparator puts the right one strictly before it. Every pass is a merge of
// two runs, so any comparator answers yield a permutation.
static void MergeSortRows(std::vector<int>& rows, const RValue* key, int dir)
{
    size_t n = rows.size();
    std::vector<int> scratch(n);
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            // Both ends are capped at n, so a last run without a partner has an empty right side
            // and is simply copied.
            size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            size_t i = lo, j = mid, out = lo;
            while (i < mid && j < hi)
                scratch[out++] = CompareRows(key[rows[j]], key[rows[i]], dir) < 0 ? rows[j++] : rows[i++];
            while (i < mid) scratch[out++] = rows[i++];
            while (j < hi) scratch[out++] = rows[j++];
        }
        // After the swap rows holds the newest order, so the result ends up there whatever the
        // number of passes.
        rows.swap(scratch);
    }
}

void CDS_Grid::Sort(int column, bool ascending)
{
    if (column < 0 || column >= m_width || m_height < 2) return;
    std::vector<int> order(m_height);
    for (int y = 0; y < m_height; ++y) order[y] = y;
    // The whole order is settled before any cell moves, because the key column is itself
    // rearranged below. The key pointer can be indexed by row since a column is contiguous.
    MergeSortRows(order, &At(column, 0), ascending ? 1 : -1);
    // Row i takes the old row order[i]: each column is rebuilt from a snapshot.
    std::vector<RValue> snapshot(m_height);
    for (int x = 0; x < m_width; ++x) {
        RValue* cells = &At(x, 0);
        std::copy(cells, cells + m_height, snapshot.begin());
        // With order 1, 2, 0 a column a, b, c becomes b, c, a. The same order is applied to every
        // column, so rows stay together.
        for (int y = 0; y < m_height; ++y) cells[y] = snapshot[order[y]];
    }
}

// The header, width, height and cells must stay in this sequence, as ReadFromString takes them
// back in the same one.
void CDS_Grid::WriteToString(char*& out) const
{
    CStream stream(0);
    stream.WriteInteger(kGridHeader);
    stream.WriteInteger(m_width);
    stream.WriteInteger(m_height);
    DS_WriteValues(stream, m_cells, CellCount(m_width, m_height));  // column by column
    out = DS_StreamToText(stream);
}

// The new cells are read into their own array and put in place only after every check has passed,
// so a false result leaves the grid as it was.
bool CDS_Grid::ReadFromString(const char* text)
{
    CDS_TextReader reader(text, "ds_grid_read");
    int32_t w = 0, h = 0;
    if (!reader.Header(kGridHeader) || !reader.Integer(w) || !reader.Integer(h)) return false;
    if (w < 0 || h < 0) return reader.Fail("negative size");
    if (!reader.Count(CellCount(w, h), 16)) return false;
    int64_t count = CellCount(w, h);
    RValue* cells;
    if (!reader.Values(cells, count)) return false;
    // Applies the rule of StoreCell to values that did not pass through it: a nested marker
    // becomes a plain real.
    for (int64_t i = 0; i < count; ++i)
        if (DS_NestedKind(cells[i].kind) != eDsNested::None) cells[i].kind = VALUE_REAL;
    DS_ReleaseSlots(m_cells, CellCount(m_width, m_height));
    m_cells = cells;
    m_width = w;
    m_height = h;
    return true;
}
