// Debug drawing of worlds and bodies.
#include "physics/physics_debug_render.h"

#include "graphics/draw_colour.h"
#include "graphics/shapes.h"
#include "physics/physics_object.h"
#include "physics/physics_world.h"

#include <algorithm>
#include <cmath>

// Draws physics state by two routes. For a whole world, CPhysicsWorld::DebugRender turns the layer
// bits into Box2D flags and starts Box2D's own walk, which calls back the Draw methods of
// CPhysicsDebugRender; these scale Box2D units to pixels and set the colour they are handed. For
// one body, CPhysicsObject::DebugRender walks the fixtures and joints itself, scales by its
// caller's factor and sets no colour, so the current one applies. The Draw methods do not restore
// the drawing colour they change.
uint32_t PhysicsDebugFlags(int layers)
{
    struct Layer {
        int layer;
        uint32_t box2d;
    };
    // A layer without a row here adds nothing: layers 19 (1 + 2 + 16) yields just the shape and
    // joint bits.
    static const Layer kLayers[] = {
        {PHY_DEBUG_RENDER_SHAPES, b2Draw::e_shapeBit},         {PHY_DEBUG_RENDER_JOINTS, b2Draw::e_jointBit},
        {PHY_DEBUG_RENDER_COMS, b2Draw::e_centerOfMassBit},    {PHY_DEBUG_RENDER_AABB, b2Draw::e_aabbBit},
        {PHY_DEBUG_RENDER_COLLISION_PAIRS, b2Draw::e_pairBit},
    };
    uint32_t flags = 0;
    for (const Layer& l : kLayers)
        if (layers & l.layer) flags |= l.box2d;
    return flags;
}

uint32_t PhysicsDebugColour(const b2Color& colour)
{
    // A full component of 1.0 gives 256, which would wrap to 0: it stays 255.
    auto component = [](float c) { return std::min(int(c * 256.0f), 255); };
    return GR_Draw_Create_Color(component(colour.r), component(colour.g), component(colour.b));
}

// The stored scale is metres per pixel, so the reciprocal is pixels per metre: 0.1 gives 10. It
// must not be zero.
float CPhysicsDebugRender::ToPixels() const { return 1.0f / m_pWorld->m_pixelToMetres; }

void CPhysicsDebugRender::DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour)
{
    GR_Draw_Set_Color(PhysicsDebugColour(colour));
    if (count <= 0) return;
    const float f = ToPixels();
    for (int32 i = 0; i < count; ++i) {
        const b2Vec2& a = vertices[i];
        // The modulo closes the outline: with count 4, i = 3 joins vertex 3 to vertex 0.
        const b2Vec2& b = vertices[(i + 1) % count];
        GR_Draw_Line(a.x * f, a.y * f, b.x * f, b.y * f);
    }
}

void CPhysicsDebugRender::DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour)
{
    GR_Draw_Set_Color(PhysicsDebugColour(colour));
    const float f = ToPixels();
    // A fan around vertex 0, which covers the shape because Box2D polygons are convex: 5 vertices
    // give triangles 0-1-2, 0-2-3 and 0-3-4, and fewer than 3 give none.
    for (int32 i = 2; i < count; ++i)
        GR_Draw_Triangle(vertices[0].x * f, vertices[0].y * f, vertices[i - 1].x * f, vertices[i - 1].y * f,
                         vertices[i].x * f, vertices[i].y * f, false);
}

void CPhysicsDebugRender::DrawCircle(const b2Vec2& centre, float radius, const b2Color& colour)
{
    GR_Draw_Set_Color(PhysicsDebugColour(colour));
    const float f = ToPixels();
    GR_Draw_Ellipse((centre.x - radius) * f, (centre.y - radius) * f, (centre.x + radius) * f, (centre.y + radius) * f,
                    true);
}

void CPhysicsDebugRender::DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2&, const b2Color& colour)
{
    GR_Draw_Set_Color(PhysicsDebugColour(colour));
    const float f = ToPixels();
    GR_Draw_Ellipse((centre.x - radius) * f, (centre.y - radius) * f, (centre.x + radius) * f, (centre.y + radius) * f,
                    false);
}

void CPhysicsDebugRender::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour)
{
    GR_Draw_Set_Color(PhysicsDebugColour(colour));
    const float f = ToPixels();
    GR_Draw_Line(p1.x * f, p1.y * f, p2.x * f, p2.y * f);
}

void CPhysicsDebugRender::DrawTransform(const b2Transform& xf)
{
    const float f = ToPixels();
    const b2Vec2 p = xf.p;
    // The axes are 0.4 Box2D units long, so they grow with the world's scale: 4 pixels at 10
    // pixels per metre.
    const b2Vec2 x = p + 0.4f * xf.q.GetXAxis();
    const b2Vec2 y = p + 0.4f * xf.q.GetYAxis();
    GR_Draw_Set_Color(255);
    GR_Draw_Line(p.x * f, p.y * f, x.x * f, x.y * f);
    GR_Draw_Set_Color(0xFF0000);
    GR_Draw_Line(p.x * f, p.y * f, y.x * f, y.y * f);
}

void CPhysicsDebugRender::DrawPoint(const b2Vec2& p, float size, const b2Color& colour)
{
    GR_Draw_Set_Color(PhysicsDebugColour(colour));
    // Only the position is scaled; size is already in pixels, so a point looks equally large at
    // any world scale.
    const float f = ToPixels(), h = size * 0.5f;
    GR_Draw_Rectangle(p.x * f - h, p.y * f - h, p.x * f + h, p.y * f + h, false);
}

void CPhysicsWorld::DebugRender(int layers)
{
    m_pDebugRender->SetFlags(PhysicsDebugFlags(layers));
    m_pWorld->DebugDraw();
    // Clearing the flags makes a later DebugDraw draw nothing until layers are chosen again.
    m_pDebugRender->SetFlags(0);
}

// ---- One body ----

void CPhysicsObject::DebugRender(float factor) const
{
    const b2Vec2 origin = m_pBody->GetPosition();
    const float angle = m_pBody->GetAngle();
    const float c = std::cos(angle), s = std::sin(angle);
    for (b2Fixture* fixture = m_pBody->GetFixtureList(); fixture; fixture = fixture->GetNext()) {
        b2Shape* shape = fixture->GetShape();
        if (shape->GetType() == b2Shape::e_polygon) {
            const auto* polygon = static_cast<const b2PolygonShape*>(shape);
            const int n = polygon->m_count;
            // Rotates a local vertex by the body's angle, moves it to the body's position, then
            // scales. At 90 degrees (1, 0) becomes (0, 1) before the move.
            auto world = [&](int k) {
                const b2Vec2& v = polygon->m_vertices[k % n];
                return b2Vec2((v.x * c - v.y * s + origin.x) * factor, (v.x * s + v.y * c + origin.y) * factor);
            };
            // Runs to n inclusive, so that world(n) wraps to vertex 0 and the last edge is drawn.
            for (int k = 1; k <= n; ++k) {
                const b2Vec2 a = world(k - 1), b = world(k);
                GR_Draw_Line(a.x, a.y, b.x, b.y);
            }
        } else if (shape->GetType() == b2Shape::e_circle) {
            // The body's position serves as the centre, which fits SetCircleShape: it leaves the
            // circle's own offset at zero.
            const float r = shape->m_radius;
            GR_Draw_Ellipse((origin.x - r) * factor, (origin.y - r) * factor, (origin.x + r) * factor,
                            (origin.y + r) * factor, true);
        }
    }
    // Box2D lists a joint under both of its bodies, so rendering both bodies draws the joint from
    // each side.
    for (b2JointEdge* edge = m_pBody->GetJointList(); edge; edge = edge->next) {
        b2Joint* joint = edge->joint;
        const b2Vec2 a = factor * joint->GetAnchorA();
        const b2Vec2 b = factor * joint->GetAnchorB();
        switch (joint->GetType()) {
        case e_revoluteJoint:
            // A cross of fixed size, 2 units each way after scaling, so factor moves it but does
            // not enlarge it.
            GR_Draw_Line(a.x - 2, a.y - 2, a.x + 2, a.y + 2);
            GR_Draw_Line(a.x - 2, a.y + 2, a.x + 2, a.y - 2);
            break;
        case e_prismaticJoint: GR_Draw_Line(a.x, a.y, origin.x * factor, origin.y * factor); break;
        case e_distanceJoint:
            // A pulley's rope limits are its own business.
            if (joint->GetBodyA()->GetUserData().pointer != 0) GR_Draw_Line(a.x, a.y, b.x, b.y);
            break;
        case e_pulleyJoint: {
            const auto* pulley = static_cast<const b2PulleyJoint*>(joint);
            const b2Vec2 ga = factor * pulley->GetGroundAnchorA();
            const b2Vec2 gb = factor * pulley->GetGroundAnchorB();
            // Each body draws its own side of the rope up to its ground anchor; the line between
            // the ground anchors is drawn from either body.
            if (joint->GetBodyA() == m_pBody)
                GR_Draw_Line(a.x, a.y, ga.x, ga.y);
            else
                GR_Draw_Line(b.x, b.y, gb.x, gb.y);
            GR_Draw_Line(ga.x, ga.y, gb.x, gb.y);
            break;
        }
        default: break;
        }
    }
}
