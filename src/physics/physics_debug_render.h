// Debug drawing of physics: Box2D's own walk of a world drawn with the runner's 2D
// primitives in room pixels, and one body's outlines and joints in the drawing colour.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>

class CPhysicsWorld;

// Layer flags of physics_world_draw_debug.
enum : int {
    PHY_DEBUG_RENDER_SHAPES = 1,
    PHY_DEBUG_RENDER_JOINTS = 2,
    PHY_DEBUG_RENDER_COMS = 4,
    PHY_DEBUG_RENDER_AABB = 8,
    PHY_DEBUG_RENDER_OBB = 16,
    PHY_DEBUG_RENDER_CORE_SHAPES = 32,
    PHY_DEBUG_RENDER_COLLISION_PAIRS = 64,
};

// Box2D's drawing flags for the layers (bits without a Box2D layer are dropped).
uint32_t PhysicsDebugFlags(int layers);

class CPhysicsDebugRender : public b2Draw {
public:
    explicit CPhysicsDebugRender(CPhysicsWorld* world) : m_pWorld(world) {}
    void DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
    void DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
    void DrawCircle(const b2Vec2& centre, float radius, const b2Color& colour) override;
    void DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2& axis, const b2Color& colour) override;
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour) override;
    void DrawTransform(const b2Transform& xf) override;
    // Box2D 2.4 draws joint anchors as points: a filled square of size pixels.
    void DrawPoint(const b2Vec2& p, float size, const b2Color& colour) override;

private:
    float ToPixels() const;
    CPhysicsWorld* m_pWorld;
};

// The drawing colour of a Box2D colour: each component times 256, at most 255.
uint32_t PhysicsDebugColour(const b2Color& colour);
