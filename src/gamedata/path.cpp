// Path resources: the computed polyline, queries by length, transforms, and the table.
#include "gamedata/path.h"

#include "gamedata/resource_lookup.h"
#include "gamedata/resource_slots.h"
#include "script/error.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Each edit changes the control points or settings and then rebuilds the whole polyline with its
// running lengths, so position queries read computed points and not the control points. Loading
// fills the same members from a file record and rebuilds once at the end. The table functions keep
// the paths in one file-wide slot table addressed by index, where empty slots hold their place.
constexpr float kPi = 3.1415927f;
// GetPoint hands out a reference to this, so it has to outlive every call.
const RPathPoint kDefaultPoint = {0.0f, 0.0f, 1.0f};

RPathPoint Mid(const RPathPoint& a, const RPathPoint& b)
{
    return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.speed + b.speed) / 2};
}

// A leg of a curve piece is split further only when it is longer than 4 pixels.
bool LongLeg(const RPathPoint& a, const RPathPoint& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy > 16.0f;
}

}  // namespace

void CPath::SetKind(int kind)
{
    m_kind = kind == 1 ? 1 : 0;
    ComputeInternal();
}

void CPath::SetClosed(bool closed)
{
    m_closed = closed;
    ComputeInternal();
}

void CPath::SetPrecision(int precision)
{
    // Each level can double the pieces, so the limit bounds the polyline: one curve piece adds at
    // most 15 points at precision 4 and 255 at precision 8.
    m_precision = std::clamp(precision, 0, 8);
    ComputeInternal();
}

const RPathPoint& CPath::GetPoint(int i) const
{
    // The reference points into the vector, so an edit that adds or removes points can leave it
    // dangling.
    return i >= 0 && i < GetCount() ? m_points[size_t(i)] : kDefaultPoint;
}

int CPath::AddPoint(float x, float y, float speed)
{
    m_points.push_back({x, y, speed});
    ComputeInternal();
    return GetCount() - 1;
}

void CPath::InsertPoint(int i, float x, float y, float speed)
{
    // i equal to the count passes on purpose: begin() + i is then end(), and the point is
    // appended.
    if (i < 0 || i > GetCount()) return;
    m_points.insert(m_points.begin() + i, RPathPoint{x, y, speed});
    ComputeInternal();
}

void CPath::ChangePoint(int i, float x, float y, float speed)
{
    if (i < 0 || i >= GetCount()) return;
    m_points[size_t(i)] = {x, y, speed};
    ComputeInternal();
}

void CPath::DeletePoint(int i)
{
    if (i < 0 || i >= GetCount()) return;
    m_points.erase(m_points.begin() + i);
    ComputeInternal();
}

void CPath::Clear()
{
    m_points.clear();
    m_points.shrink_to_fit();
    m_internal.clear();
    m_internal.shrink_to_fit();
    // No rebuild runs here, so the length has to be zeroed along with the polyline it was measured
    // on.
    m_length = 0.0f;
}

// Lengths come last because AddInternal leaves every l at 0 and ComputeLength needs the finished
// polyline.
void CPath::ComputeInternal()
{
    if (m_kind == 1)
        ComputeCurved();
    else
        ComputeLinear();
    ComputeLength();
}

void CPath::AddInternal(float x, float y, float speed) { m_internal.push_back({x, y, speed, 0.0f}); }

void CPath::ComputeLinear()
{
    m_internal.clear();
    for (const RPathPoint& p : m_points) AddInternal(p.x, p.y, p.speed);
    // The repeated first point makes the closing leg count towards the length; a single closed
    // point gives two equal points and length 0.
    if (m_closed && !m_points.empty()) AddInternal(m_points[0].x, m_points[0].y, m_points[0].speed);
}

// Splits a quadratic curve at its middle and recurses into the halves, adding only inner points;
// the caller supplies the ends. For s (0, 0), c (10, 0), e (10, 10) the middle m is (7.5, 2.5),
// and the halves get the controls (5, 0) and (10, 5). Speeds are blended in the same way.
void CPath::HandlePiece(int depth, RPathPoint s, RPathPoint c, RPathPoint e)
{
    if (depth == 0) return;
    const RPathPoint m = {(s.x + 2 * c.x + e.x) / 4, (s.y + 2 * c.y + e.y) / 4, (s.speed + 2 * c.speed + e.speed) / 4};
    // The left half goes before m and the right half after it, which keeps the points in path
    // order for ComputeLength.
    if (LongLeg(c, s)) HandlePiece(depth - 1, s, Mid(s, c), m);
    AddInternal(m.x, m.y, m.speed);
    if (LongLeg(c, e)) HandlePiece(depth - 1, m, Mid(c, e), e);
}

void CPath::ComputeCurved()
{
    m_internal.clear();
    const int n = GetCount();
    if (n == 0) return;
    auto at = [&](int i) -> const RPathPoint& { return m_points[size_t(i % n)]; };
    if (!m_closed) AddInternal(at(0).x, at(0).y, at(0).speed);
    // Each piece bends around one control point and runs between the midpoints beside it. With 4
    // points a closed path gets 4 pieces, the indices wrapping through at(), and an open one gets
    // 2, around its inner points.
    const int last = n + (m_closed ? 2 : 0);
    for (int i = 0; i + 3 <= last; ++i)
        HandlePiece(m_precision, Mid(at(i), at(i + 1)), at(i + 1), Mid(at(i + 1), at(i + 2)));
    if (m_closed) {
        // A closed path ends where its polyline began.
        if (!m_internal.empty()) {
            const RPathInternalPoint first = m_internal[0];
            AddInternal(first.x, first.y, first.speed);
        }
    } else {
        // The pieces of an open path stop at a midpoint, so its exact last point is added here, as
        // the first was above.
        AddInternal(at(n - 1).x, at(n - 1).y, at(n - 1).speed);
    }
}

void CPath::ComputeLength()
{
    m_length = 0.0f;
    if (m_internal.empty()) return;
    m_internal[0].l = 0.0f;
    for (size_t i = 1; i < m_internal.size(); ++i) {
        const double dx = double(m_internal[i].x) - m_internal[i - 1].x;
        const double dy = double(m_internal[i].y) - m_internal[i - 1].y;
        // The running lengths never decrease, which the search in GetPosition relies on.
        m_internal[i].l = float(m_internal[i - 1].l + std::sqrt(dx * dx + dy * dy));
    }
    m_length = m_internal.back().l;
}

void CPath::GetPosition(float t, float& x, float& y, float& speed) const
{
    if (m_internal.empty()) {
        x = y = 0.0f;
        speed = 100.0f;
        return;
    }
    const RPathInternalPoint* p = &m_internal[0];
    // A single point or a zero length gives the first point for every t.
    if (m_internal.size() > 1 && m_length != 0.0f) {
        t = std::clamp(t, 0.0f, 1.0f);
        if (t == 1.0f) {
            p = &m_internal.back();
        } else if (t != 0.0f) {
            const float d = m_length * t;
            size_t j = 0;
            while (j + 2 < m_internal.size() && !(m_internal[j + 1].l > d)) ++j;
            const RPathInternalPoint& a = m_internal[j];
            const RPathInternalPoint& b = m_internal[j + 1];
            const float span = b.l - a.l;
            // The search steps over legs of zero length, so only the last leg can still have no
            // span; its start is used then, which avoids a division by zero.
            if (span != 0.0f) {
                const float f = (d - a.l) / span;
                x = a.x + (b.x - a.x) * f;
                y = a.y + (b.y - a.y) * f;
                speed = a.speed + (b.speed - a.speed) * f;
                return;
            }
            p = &a;
        }
    }
    x = p->x;
    y = p->y;
    speed = p->speed;
}

float CPath::XPosition(float t) const
{
    // Left unset because GetPosition writes all three on every way out.
    float x, y, s;
    GetPosition(t, x, y, s);
    return x;
}

float CPath::YPosition(float t) const
{
    float x, y, s;
    GetPosition(t, x, y, s);
    return y;
}

float CPath::Speed(float t) const
{
    float x, y, s;
    GetPosition(t, x, y, s);
    return s;
}

void CPath::Shift(float dx, float dy)
{
    for (RPathPoint& p : m_points) {
        p.x += dx;
        p.y += dy;
    }
    ComputeInternal();
}

void CPath::Center(float& cx, float& cy) const
{
    if (m_points.empty()) {
        cx = cy = 0.0f;
        return;
    }
    float minX = m_points[0].x, maxX = minX, minY = m_points[0].y, maxY = minY;
    for (const RPathPoint& p : m_points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // The middle of the extremes, not the average: x values 0, 0 and 30 give 15, not 10.
    cx = (minX + maxX) / 2;
    cy = (minY + maxY) / 2;
}

void CPath::Mirror()
{
    float cx, cy;
    Center(cx, cy);
    // Reflection keeps the box in place: with x from 10 to 30 the centre is 20, so 10 becomes 30
    // and 30 becomes 10.
    for (RPathPoint& p : m_points) p.x = cx - (p.x - cx);
    ComputeInternal();
}

void CPath::Flip()
{
    float cx, cy;
    Center(cx, cy);
    for (RPathPoint& p : m_points) p.y = cy - (p.y - cy);
    ComputeInternal();
}

// Turns counter-clockwise where y grows downward: at 90 degrees a point 10 to the right of the
// centre lands 10 lower in y. The centre is taken afresh at each call and the box changes with the
// turn, so turning back can leave the path shifted.
void CPath::Rotate(float degrees)
{
    float cx, cy;
    Center(cx, cy);
    const float a = degrees * kPi / 180.0f;
    const float c = std::cos(a), s = std::sin(a);
    for (RPathPoint& p : m_points) {
        // Both offsets are taken before p.x is overwritten, since the new y needs the old x.
        const float dx = p.x - cx, dy = p.y - cy;
        p.x = cx + (dx * c + dy * s);
        p.y = cy + (dy * c - dx * s);
    }
    ComputeInternal();
}

void CPath::Scale(float sx, float sy)
{
    float cx, cy;
    Center(cx, cy);
    for (RPathPoint& p : m_points) {
        p.x = cx + (p.x - cx) * sx;
        p.y = cy + (p.y - cy) * sy;
    }
    ComputeInternal();
}

void CPath::Reverse()
{
    if (m_points.size() < 2) return;
    // Each speed travels with its point.
    std::reverse(m_points.begin(), m_points.end());
    ComputeInternal();
}

void CPath::Append(const CPath* other)
{
    if (!other || other->m_points.empty()) return;
    // Copied first: a path may be appended to itself.
    const std::vector<RPathPoint> more = other->m_points;
    m_points.insert(m_points.end(), more.begin(), more.end());
    ComputeInternal();
}

void CPath::Assign(const CPath* other)
{
    if (!other || other == this) return;
    m_kind = other->m_kind;
    m_closed = other->m_closed;
    m_precision = other->m_precision;
    m_points = other->m_points;
    // Only the settings and control points are copied; the polyline is rebuilt from them.
    ComputeInternal();
}

// The record holds the name's offset at 0, then kind, closed flag, precision and point count at 4,
// 8, 12 and 16, and from 20 on 12 bytes per point: x, y, speed.
bool CPath::LoadFromChunk(const GameFileView& file, uint32_t record)
{
    Clear();
    if (!file.Contains(record, 20)) return file.Fault("a path record lies outside the file");
    // Kept as stored, unlike in SetKind; ComputeInternal draws every value but 1 straight.
    m_kind = file.s32(record + 4);
    m_closed = file.u32(record + 8) != 0;
    // Held to the range the setter allows: the curve's split depth follows it.
    m_precision = std::clamp(file.s32(record + 12), 0, 8);
    const uint32_t n = file.u32(record + 16);
    // The product is taken in 64 bits, as 357913942 points would wrap to 8 bytes in 32. The check
    // stands before the resize, so a false count allocates nothing.
    if (!file.Contains(record + 20, uint64_t(n) * 12))
        return file.Fault("a path's %u points run past the end of the file", n);
    m_points.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t at = record + 20 + 12 * i;
        m_points[i] = {file.f32(at), file.f32(at + 4), file.f32(at + 8)};
    }
    ComputeInternal();
    return true;
}

// ---- The path table ----

namespace {
ResourceSlots<CPath> s_paths;
}  // namespace

void INITIALIZE_Path() { s_paths.Clear(); }

void Path_Reset() { s_paths.Clear(); }

bool Path_Load(GameFileView& file, uint32_t body, uint32_t size)
{
    Path_Reset();
    KVOffsetList list;
    if (!KVOffsetList::Open(file, body, size, list)) return false;
    for (uint32_t i = 0; i < list.Count(); ++i) {
        const uint32_t record = list.At(i);
        if (record == 0) {
            // An empty slot is pushed for a zero offset, so that later paths keep their indices.
            s_paths.Push(nullptr, nullptr);
            continue;
        }
        auto path = std::make_unique<CPath>();
        if (!path->LoadFromChunk(file, record)) return false;
        const char* name = file.StringAt(record);
        // A null name alone does not stop the load; the file's failed state does.
        if (file.Failed()) return false;
        s_paths.Push(std::move(path), name ? name : "");
    }
    return true;
}

int Path_Number() { return s_paths.Number(); }
bool Path_Exists(int index) { return s_paths.Exists(index); }
CPath* Path_Data(int index) { return s_paths.Data(index); }
const char* Path_Name(int index)
{
    // A path assigned into an emptied slot has no name of its own.
    const char* name = s_paths.Name(index);
    return name ? name : "";
}
int Path_Find(const char* name) { return s_paths.Find(name); }

int Path_Add() { return s_paths.Append(std::make_unique<CPath>(), "__newpath"); }

int Path_Duplicate(int index)
{
    const CPath* source = Path_Data(index);
    if (!source) return -1;
    auto copy = std::make_unique<CPath>();
    // The copy is complete before Append changes the table.
    copy->Assign(source);
    return s_paths.Append(std::move(copy), "__newpath");
}

bool Path_Assign(int dst, int src)
{
    // The target needs only a slot within the table, which may be empty; the source must exist.
    if (!Path_Exists(src) || !s_paths.InRange(dst)) return false;
    if (dst == src) {
        Error_Show_Action("ERROR: Can not assign a path to itself!", false);
        return false;
    }
    // An emptied slot gets a fresh path first, so that Path_Data below has something to assign
    // into.
    if (!s_paths.Exists(dst)) s_paths.Put(dst, std::make_unique<CPath>());
    Path_Data(dst)->Assign(Path_Data(src));
    return true;
}

bool Path_Delete(int index) { return s_paths.Delete(index); }
