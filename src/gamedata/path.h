// Path resources: control points with relative speeds, the polyline computed from them
// (the points themselves, or subdivided quadratic pieces for a smooth path), queries by
// position along its length, transforms, drawing, and the table of the game's paths.
#pragma once

#include "foundation/game_file.h"

#include <cstdint>
#include <vector>

struct RPathPoint {
    float x, y;
    float speed;  // relative: 100 is the path's normal speed
};

// A point of the computed polyline, with the distance along it from its first point.
struct RPathInternalPoint {
    float x, y;
    float speed;
    float l;
};

class CPath {
public:
    CPath() = default;

    void SetKind(int kind);  // 1 smooth; every other value straight
    void SetClosed(bool closed);
    void SetPrecision(int precision);  // clamped to 0..8
    int GetKind() const { return m_kind; }
    bool GetClosed() const { return m_closed; }
    int GetPrecision() const { return m_precision; }
    int GetCount() const { return int(m_points.size()); }
    float GetPathLength() const { return m_length; }

    // Control point i, or a default point (0, 0, speed 1) outside 0..count-1.
    const RPathPoint& GetPoint(int i) const;
    int AddPoint(float x, float y, float speed);
    // i in 0..count (count appends); other indices do nothing.
    void InsertPoint(int i, float x, float y, float speed);
    void ChangePoint(int i, float x, float y, float speed);
    void DeletePoint(int i);
    // Drops every point; kind, closed and precision stay.
    void Clear();

    // Position and speed at t (0 the start, 1 the end) by length along the polyline.
    void GetPosition(float t, float& x, float& y, float& speed) const;
    float XPosition(float t) const;
    float YPosition(float t) const;
    float Speed(float t) const;

    void Shift(float dx, float dy);
    // The middle of the control points' bounding box; (0, 0) without points.
    void Center(float& cx, float& cy) const;
    void Mirror();
    void Flip();
    void Rotate(float degrees);
    void Scale(float sx, float sy);
    void Reverse();
    void Append(const CPath* other);
    void Assign(const CPath* other);

    // One line strip in the current drawing colour: at (x, y) as stored when absolute,
    // else shifted so that its start lies at (x, y).
    void Draw(float x, float y, bool absolute) const;

    // Fills the path from its PATH record at `record`; false when the record does not
    // fit the file.
    bool LoadFromChunk(const GameFileView& file, uint32_t record);

    int GetInternalCount() const { return int(m_internal.size()); }
    const RPathInternalPoint& GetInternalPoint(int i) const { return m_internal[size_t(i)]; }

private:
    void ComputeInternal();
    void ComputeLinear();
    void ComputeCurved();
    void HandlePiece(int depth, RPathPoint s, RPathPoint c, RPathPoint e);
    void AddInternal(float x, float y, float speed);
    void ComputeLength();

    std::vector<RPathPoint> m_points;
    std::vector<RPathInternalPoint> m_internal;
    int m_kind = 0;
    bool m_closed = true;
    int m_precision = 4;
    float m_length = 0.0f;
};

// ---- The path table ----
void INITIALIZE_Path();
// Deletes every path and name (run before a game is loaded).
void Path_Reset();
bool Path_Load(GameFileView& file, uint32_t body, uint32_t size);
int Path_Number();
bool Path_Exists(int index);
// Null when the index is outside the table or its slot is empty.
CPath* Path_Data(int index);
// "<undefined>" when there is no such path.
const char* Path_Name(int index);
// The first existing path with exactly this name; -1 when none.
int Path_Find(const char* name);
// A new empty path named "__newpath<index>"; its index.
int Path_Add();
// A copy of path index under a new index; -1 when it does not exist.
int Path_Duplicate(int index);
bool Path_Assign(int dst, int src);
bool Path_Delete(int index);
// Draws path index (CPath::Draw); nothing when it does not exist.
void Path_Draw(int index, float x, float y, bool absolute);
