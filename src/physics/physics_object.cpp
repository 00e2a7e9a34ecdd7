// Bodies of instances: their operations, their destruction, and the body that an
// object's physics settings give each of its instances.
#include "physics/physics_object.h"

#include "gamedata/object.h"
#include "gamedata/sprite.h"
#include "physics/physics_fixture.h"
#include "physics/physics_joint.h"
#include "physics/physics_state.h"
#include "physics/physics_world.h"
#include "runtime/instance.h"
#include "script/error.h"

#include <cmath>
#include <cstdio>
#include <string>

CPhysicsObject::~CPhysicsObject()
{
    if (m_BodyGoesWithWorld) return;
    // Through the registry, so that no wrapper outlives its joint and a gear over one of
    // them goes first.
    for (;;) {
        CPhysicsJoint* wrapper = nullptr;
        for (b2JointEdge* edge = m_pBody->GetJointList(); edge && !wrapper; edge = edge->next)
            wrapper = CPhysicsJointFactory::FindJoint(edge->joint);
        if (wrapper == nullptr) break;
        CPhysicsJointFactory::DestroyJoint(wrapper->m_ID);
    }
    m_pWorld->DestroyBody(this);
}

void CPhysicsObject::SetPosition(float x, float y)
{
    m_pBody->SetTransform(b2Vec2(x, y), m_pBody->GetAngle());
    m_pBody->SetAwake(true);
}

void CPhysicsObject::SetRotation(float degrees)
{
    m_pBody->SetTransform(m_pBody->GetPosition(), degrees * kPhysicsPi / 180.0f);
    m_pBody->SetAwake(true);
}

void CPhysicsObject::SetLinearVelocity(float vx, float vy)
{
    const b2Vec2 v(vx, vy);
    const bool moving = v.LengthSquared() > 0.0f;
    if (moving && m_pBody->GetType() == b2_staticBody) m_pBody->SetType(b2_kinematicBody);
    if (m_pBody->GetType() != b2_staticBody) m_pBody->SetLinearVelocity(v);
    m_pBody->SetAwake(true);
}

void CPhysicsObject::SetAngularVelocity(float degreesPerSecond)
{
    if (m_pBody->GetType() != b2_staticBody) m_pBody->SetAngularVelocity(degreesPerSecond * kPhysicsPi / 180.0f);
    m_pBody->SetAwake(true);
}

void CPhysicsObject::SetMass(float mass, float centreX, float centreY, float inertia)
{
    b2MassData data;
    data.mass = mass;
    data.center.Set(centreX, centreY);
    // Box2D stops the program when the inertia about the centre of mass, inertia - mass *
    // |centre|^2, is not above 0 (a mass of 0 or less counts as 1): that inertia means the
    // body does not turn, as an inertia of 0 does.
    const float m = mass > 0.0f ? mass : 1.0f;
    data.I = inertia - m * data.center.LengthSquared() > 0.0f ? inertia : 0.0f;
    m_pBody->SetMassData(&data);
}

void CPhysicsObject::ApplyForce(float x, float y, float fx, float fy)
{
    m_pBody->ApplyForce(b2Vec2(fx, fy), b2Vec2(x, y), true);
}

void CPhysicsObject::ApplyImpulse(float x, float y, float ix, float iy)
{
    m_pBody->ApplyLinearImpulse(b2Vec2(ix, iy), b2Vec2(x, y), true);
}

void CPhysicsObject::ApplyLocalForce(float x, float y, float fx, float fy)
{
    const b2Vec2 p = m_pBody->GetWorldPoint(b2Vec2(x, y));
    const b2Vec2 f = m_pBody->GetWorldVector(b2Vec2(fx, fy));
    ApplyForce(p.x, p.y, f.x, f.y);
}

void CPhysicsObject::ApplyLocalImpulse(float x, float y, float ix, float iy)
{
    const b2Vec2 p = m_pBody->GetWorldPoint(b2Vec2(x, y));
    const b2Vec2 v = m_pBody->GetWorldVector(b2Vec2(ix, iy));
    ApplyImpulse(p.x, p.y, v.x, v.y);
}

void CPhysicsObject::ApplyTorque(float torque) { m_pBody->ApplyTorque(torque, true); }

// ---- The body of an object's instance ----

void Physics_CreateInstanceBody(CPhysicsWorld* world, CInstance* inst)
{
    const CObjectTS* object = inst->m_pObject;
    if (world == nullptr || object == nullptr || !object->m_UsesPhysics || !Sprite_Exists(inst->i_sprite_index)) return;
    const float k = world->m_pixelToMetres;
    CPhysicsFixture* fixture = CPhysicsFixtureFactory::CreateFixture();
    const std::vector<RPhysicsPoint>& points = object->m_PhysicsPoints;
    if (object->m_Shape == 1 || object->m_Shape == 2) {
        fixture->SetPolygonShape();
        const float sx = inst->i_image_xscale, sy = inst->i_image_yscale;
        // A mirrored instance takes its points backwards, so the outline keeps its winding.
        const bool mirrored = sx * sy < 0.0f;
        for (size_t i = 0; i < points.size(); ++i) {
            const RPhysicsPoint& p = points[mirrored ? points.size() - 1 - i : i];
            fixture->AddPolygonPoint(p.x * k * sx, p.y * k * sy);
        }
    } else if (object->m_Shape == 0) {
        const std::string name = object->GetName() ? object->GetName() : "";
        float radius = 0.0f;
        if (points.size() < 2)
            Error_Show(("Corrupt shape data for " + name + "\n").c_str(), false);
        else
            radius = k * points[1].x;
        if (std::fabs(inst->i_image_xscale - inst->i_image_yscale) < 0.0001f)
            radius *= std::fabs(inst->i_image_xscale);
        else
            Error_Show(
                ("Image scale for physics object using circle collision should not vary across axes: " + name + "\n")
                    .c_str(),
                false);
        fixture->SetCircleShape(radius);
    }
    fixture->m_Density = object->m_Density;
    fixture->m_Restitution = object->m_Restitution;
    fixture->m_CollisionGroup = object->m_CollisionGroup;
    fixture->m_LinearDamping = object->m_LinearDamping;
    fixture->m_AngularDamping = object->m_AngularDamping;
    fixture->m_Friction = object->m_Friction;
    fixture->m_Sensor = object->m_Sensor;
    fixture->m_Awake = object->m_Awake;
    if (object->m_Kinematic) fixture->m_Kinematic = true;
    world->CreateBody(fixture, inst);
    // Box2D copied the shape: the template is not needed any more (its id stays used).
    CPhysicsFixtureFactory::DestroyFixture(fixture->m_ID);
}
