// Fixture templates and their registry.
#include "physics/physics_fixture.h"

#include "gamedata/object.h"
#include "physics/physics_state.h"
#include "runtime/instance.h"

#include <algorithm>

void CPhysicsFixture::DeleteShape()
{
    m_shape = Shape::None;
    m_points.clear();
}

void CPhysicsFixture::SetCircleShape(float radius)
{
    DeleteShape();
    m_circle = b2CircleShape();
    m_circle.m_radius = radius;
    m_shape = Shape::Circle;
}

void CPhysicsFixture::SetBoxShape(float halfWidth, float halfHeight)
{
    DeleteShape();
    m_polygon.SetAsBox(halfWidth, halfHeight);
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
    if (m_points.size() <= 2) {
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
