// CDS_Grid: the two-dimensional array of values behind the ds_grid_
// built-ins, with cell, region, disk and grid-to-grid operations,
// statistics, searches, shuffling, row sorting and the text form (header 601).
#pragma once

#include <cstdint>

#include "script/rvalue.h"

// Cell operations of DoOperation and the region, disk and grid-to-grid operations.
enum eGridOp { eGridOp_Set = 1, eGridOp_Add = 2, eGridOp_Multiply = 3 };

class CDS_Grid {
public:
    // Negative sizes count as 0.
    CDS_Grid(int w, int h);
    CDS_Grid(const CDS_Grid&) = delete;
    CDS_Grid& operator=(const CDS_Grid&) = delete;
    virtual ~CDS_Grid();

    // Whether a grid of w x h cells (negative sizes counting as 0) fits one block; when
    // not, reports "<function>: a grid of W x H cells is too large" as a run-time error.
    static bool SizeFits(const char* function, int w, int h);

    int Width() const { return m_width; }
    int Height() const { return m_height; }

    void Clear(const RValue& v);
    // Keeps the overlapping cells, releases those that fall away, new cells real 0.
    void Resize(int w, int h);
    void Assign(const CDS_Grid& source);

    // The cell, or null outside the grid (after printing the reading message).
    RValue* Get_Cell(int gridId, int x, int y);
    // One cell; outside the grid prints the writing message and changes nothing.
    void Cell_Operation(int gridId, int op, int x, int y, const RValue& v);
    void Region_Operation(int op, int x1, int y1, int x2, int y2, const RValue& v);
    void Disk_Operation(int op, double xm, double ym, double r, const RValue& v);
    // Applies the source rectangle (clipped to the source) with its clipped
    // corner at (xpos, ypos); safe when the source is this grid and overlaps.
    void Grid_Operation(int op, const CDS_Grid& source, int x1, int y1, int x2, int y2, int xpos, int ypos);

    // Statistics over the real cells of a rectangle or a disk.
    double Get_Sum(int x1, int y1, int x2, int y2) const;
    double Get_Max(int x1, int y1, int x2, int y2) const;
    double Get_Min(int x1, int y1, int x2, int y2) const;
    double Get_Mean(int x1, int y1, int x2, int y2) const;
    double Get_Disk_Sum(double xm, double ym, double r) const;
    double Get_Disk_Max(double xm, double ym, double r) const;
    double Get_Disk_Min(double xm, double ym, double r) const;
    double Get_Disk_Mean(double xm, double ym, double r) const;

    // Searches by the value match rule; X and Y give 0 when nothing matches.
    bool Value_Exists(int x1, int y1, int x2, int y2, const RValue& v) const;
    int Value_X(int x1, int y1, int x2, int y2, const RValue& v) const;
    int Value_Y(int x1, int y1, int x2, int y2, const RValue& v) const;
    bool Value_Disk_Exists(double xm, double ym, double r, const RValue& v) const;
    int Value_Disk_X(double xm, double ym, double r, const RValue& v) const;
    int Value_Disk_Y(double xm, double ym, double r, const RValue& v) const;

    // 8 x width x height swaps of two cells drawn from the shared random generator.
    void Shuffle();
    // Reorders whole rows by the cells of one column with a stable merge sort.
    void Sort(int column, bool ascending);

    void WriteToString(char*& out) const;
    bool ReadFromString(const char* text);

    // The cell at (x, y) without a bounds report; null outside.
    const RValue* Cell(int x, int y) const;

private:
    struct Area;
    struct Stats;
    RValue& At(int x, int y) { return m_cells[static_cast<int64_t>(x) * m_height + y]; }
    const RValue& At(int x, int y) const { return m_cells[static_cast<int64_t>(x) * m_height + y]; }
    Area Rectangle(int x1, int y1, int x2, int y2) const;
    Area Disk(double xm, double ym, double r) const;
    Stats Statistics(const Area& area) const;
    bool Search(const Area& area, const RValue& v, int& x, int& y) const;

    int m_width = 0;
    int m_height = 0;
    // Column-major: cell (x, y) at x * height + y, so x-outer walks are contiguous per column.
    RValue* m_cells = nullptr;
};
