// Fixture templates and their registry.
#include "physics/physics_fixture.h"

#include "gamedata/object.h"
#include "physics/physics_state.h"
#include "runtime/instance.h"

#include <algorithm>
#include <cmath>

namespace {

// Whether Box2D can make a polygon of the points: it welds points closer than half its
// linear slop and takes their convex hull, and stops the program on a hull of fewer than
// three corners or of no area. The hull's area here, 0 when it is degenerate.
float HullArea(const std::vector<b2Vec2>& points)
{
    std::vector<b2Vec2> welded;
    const float weld = 0.5f * b2_linearSlop;
    for (const b2Vec2& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return 0.0f;
        if (std::none_of(welded.begin(), welded.end(),
                         [&](const b2Vec2& q) { return b2DistanceSquared(p, q) < weld * weld; }))
            welded.push_back(p);
    }
    if (welded.size() < 3) return 0.0f;
    // The monotone chain: the lower and upper hulls from the points sorted by x, then y.
    std::sort(welded.begin(), welded.end(),
              [](const b2Vec2& a, const b2Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    auto cross = [](const b2Vec2& o, const b2Vec2& a, const b2Vec2& b) { return b2Cross(a - o, b - o); };
    std::vector<b2Vec2> hull(2 * welded.size());
    size_t k = 0;
    for (size_t i = 0; i < welded.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], welded[i]) <= 0) --k;
        hull[k++] = welded[i];
    }
    for (size_t i = welded.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], welded[i]) <= 0) --k;
        hull[k++] = welded[i];
    }
    if (k < 4) return 0.0f;  // the first corner closes the hull: fewer than three corners
    float area = 0.0f;
    for (size_t i = 0; i + 1 < k; ++i) area += b2Cross(hull[i], hull[i + 1]);
    return 0.5f * area;
}

}  // namespace

void CPhysicsFixture::DeleteShape()
{
    m_shape = Shape::None;
    m_points.clear();
}

void CPhysicsFixture::SetCircleShape(float radius)
{
    DeleteShape();
    m_circle = b2CircleShape();
    m_circle.m_radius = std::fabs(radius);
    m_shape = Shape::Circle;
}

void CPhysicsFixture::SetBoxShape(float halfWidth, float halfHeight)
{
    DeleteShape();
    // Box2D stops the program on a box of no area: the smallest box it keeps apart.
    m_polygon.SetAsBox(std::max(std::fabs(halfWidth), b2_linearSlop), std::max(std::fabs(halfHeight), b2_linearSlop));
    m_shape = Shape::Box;
}

void CPhysicsFixture::SetPolygonShape()
{
    DeleteShape();
    m_points.reserve(b2_maxPolygonVertices);
    m_shape = Shape::Polygon;
}

bool CPhysicsFixture::AddPolygonPoint(float x, float y)
{
    if (m_shape != Shape::Polygon || m_points.size() >= size_t(b2_maxPolygonVertices)) return false;
    m_points.push_back(b2Vec2(x, y));
    return CheckPolygonIntegrity();
}

bool CPhysicsFixture::CheckPolygonIntegrity() const
{
    const size_t n = m_points.size();
    if (n <= 2) return true;
    for (size_t i = 0; i < n; ++i) {
        const b2Vec2 a = m_points[i];
        const b2Vec2 b = m_points[(i + 1) % n];
        for (size_t k = 0; k < n; ++k) {
            if (k == i || k == (i + 1) % n) continue;
            const b2Vec2 p = m_points[k];
            // Screen y points down, so clockwise on the screen is the positive side.
            if (!((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) > 0.0f)) {
                Physics_Error(false, "ERROR: The polygon shape for fixture %d is concave or ordered anti-clockwise",
                              m_ID);
                return false;
            }
        }
    }
    return true;
}

bool CPhysicsFixture::Finalise(CInstance* instance)
{
    if (m_shape == Shape::None) return false;
    if (m_shape != Shape::Polygon) return true;
    // Points that make no polygon of any area count as too few.
    if (m_points.size() <= 2 || !(HullArea(m_points) > 16.0f * b2_epsilon)) {
        Physics_Error(true, "Too few vertices in polygon shape fixture for %s",
                      Object_Name(instance ? instance->i_objectindex : -1));
        return false;
    }
    m_polygon.Set(m_points.data(), int32(m_points.size()));
    return true;
}

b2FixtureDef CPhysicsFixture::Definition(uint32_t category, uint32_t mask) const
{
    b2FixtureDef def;
    def.shape = m_shape == Shape::Circle ? static_cast<const b2Shape*>(&m_circle) : &m_polygon;
    def.friction = m_Friction;
    def.restitution = m_Restitution;
    def.density = m_Density;
    def.isSensor = m_Sensor;
    def.filter.groupIndex = int16(m_CollisionGroup);
    def.userData.pointer = PhysicsCollisionWords(category, mask);
    return def;
}

// ---- The registry ----

CPhysicsFixture* CPhysicsFixtureFactory::CreateFixture()
{
    g_Physics.fixtures.push_back(std::make_unique<CPhysicsFixture>(++g_Physics.lastFixtureId));
    return g_Physics.fixtures.back().get();
}

CPhysicsFixture* CPhysicsFixtureFactory::FindFixture(int id)
{
    for (const std::unique_ptr<CPhysicsFixture>& f : g_Physics.fixtures)
        if (f->m_ID == id) return f.get();
    return nullptr;
}

bool CPhysicsFixtureFactory::DestroyFixture(int id)
{
    auto& list = g_Physics.fixtures;
    auto it = std::find_if(list.begin(), list.end(), [id](const auto& f) { return f->m_ID == id; });
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}
