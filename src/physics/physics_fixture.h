// Fixture templates: one collision shape with its material, flags and collision group,
// kept under an integer id in a program-wide registry and bound to instances, each
// binding building a Box2D fixture from it (Box2D copies the shape, so a template can be
// changed or deleted later without effect on the bodies made from it).
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

class CInstance;

class CPhysicsFixture {
public:
    explicit CPhysicsFixture(int id) : m_ID(id) {}
    CPhysicsFixture(const CPhysicsFixture&) = delete;
    CPhysicsFixture& operator=(const CPhysicsFixture&) = delete;

    // Each replaces the shape (and forgets any point list); lengths in Box2D units.
    void SetCircleShape(float radius);
    void SetBoxShape(float halfWidth, float halfHeight);
    // An empty polygon to be given up to 8 points one by one.
    void SetPolygonShape();
    // Appends a point; false when refused (no point list, or 8 points already) or when
    // the list is no longer convex and clockwise (the point stays in the list then).
    bool AddPolygonPoint(float x, float y);
    // Every other point lies on the positive side of every edge; else reports the
    // concave-or-anti-clockwise error and answers false.
    bool CheckPolygonIntegrity() const;
    // The shape ready to be bound: a polygon list becomes the polygon (with fewer than 3
    // points the fatal too-few-vertices error is reported). False when there is nothing
    // to bind: no shape, or a polygon of fewer than 3 points.
    bool Finalise(CInstance* instance);
    void DeleteShape();

    // The Box2D definition of a fixture from the template (valid after Finalise), with
    // the given collision words in its user data.
    b2FixtureDef Definition(uint32_t category, uint32_t mask) const;
    bool HasPointList() const { return m_shape == Shape::Polygon; }
    int PointCount() const { return int(m_points.size()); }

    int m_ID;
    float m_LinearDamping = 0.0f;  // copied into a body that the template makes
    float m_AngularDamping = 0.0f;
    bool m_Awake = true;  // whether a new body starts awake
    bool m_Kinematic = false;
    float m_Density = 0.0f;
    float m_Friction = 0.2f;
    float m_Restitution = 0.0f;
    bool m_Sensor = false;
    int m_CollisionGroup = 0;

private:
    enum class Shape { None, Circle, Box, Polygon };
    Shape m_shape = Shape::None;
    b2CircleShape m_circle;
    b2PolygonShape m_polygon;      // the box, or the polygon once finalised
    std::vector<b2Vec2> m_points;  // the polygon's points while it is being built
};

// The registry of templates (its state lives in g_Physics).
class CPhysicsFixtureFactory {
public:
    // A new template with the next id, at the end of the list.
    static CPhysicsFixture* CreateFixture();
    static CPhysicsFixture* FindFixture(int id);
    // True when the template existed.
    static bool DestroyFixture(int id);
};

// The two collision words of a Box2D fixture, which its 16-bit filter cannot hold, are
// kept in its user data: the category in the high half, the mask in the low half.
static_assert(sizeof(uintptr_t) >= 8, "the user data holds both 32-bit words");
inline uintptr_t PhysicsCollisionWords(uint32_t category, uint32_t mask)
{
    return (uintptr_t(category) << 32) | uintptr_t(mask);
}
inline uint32_t PhysicsCategory(b2Fixture* f) { return uint32_t(f->GetUserData().pointer >> 32); }
inline uint32_t PhysicsMask(b2Fixture* f) { return uint32_t(f->GetUserData().pointer); }
