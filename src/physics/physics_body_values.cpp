// The phy_* variables' reads and writes of bodies.
#include "physics/physics_body_values.h"

#include "physics/physics_object.h"
#include "physics/physics_world.h"
#include "runtime/instance.h"
#include "runtime/live_room.h"
#include "runtime/run_state.h"

namespace {

// Carries script reads and writes of physics variables to an instance's Box2D body, converting
// units on the way. Both directions look up the running world and the instance's physics object,
// refuse with false when something needed is absent, then switch on the value. Lengths are divided
// by the world's m_pixelToMetres when read and multiplied by it when written. Contact values take
// a separate path on reads: they come from the world's current collision record, not from the
// body.
constexpr double kToDegrees = 180.0 / kPhysicsPi;

// Lists the values that the switches below convert with the world's scale. A value newly scaled by
// k has to be added here, otherwise it would be read or written with the fallback scale of 1 when
// no world is running.
bool NeedsWorld(PhysicsBodyValue v)
{
    switch (v) {
    case PhysicsBodyValue::PositionX:
    case PhysicsBodyValue::PositionY:
    case PhysicsBodyValue::LinearVelocityX:
    case PhysicsBodyValue::LinearVelocityY:
    case PhysicsBodyValue::SpeedX:
    case PhysicsBodyValue::SpeedY:
    case PhysicsBodyValue::CentreOfMassX:
    case PhysicsBodyValue::CentreOfMassY: return true;
    default: return false;
    }
}

// Relies on the enum's order: CollisionPoints and whatever is declared after it count as contact
// values, so a body value must be declared before it.
bool IsContact(PhysicsBodyValue v) { return v >= PhysicsBodyValue::CollisionPoints; }

double RoomSpeed() { return g_Run.Run_Room ? double(g_Run.Run_Room->m_speed) : 0.0; }

}  // namespace

bool Physics_ReadBodyValue(CInstance* inst, PhysicsBodyValue value, int index, double* out)
{
    CPhysicsWorld* world = Physics_RunningWorld();
    if (IsContact(value)) {
        if (world == nullptr) return false;
        // The count alone succeeds outside a collision event, where it reads 0; a position or
        // normal fails there.
        if (value == PhysicsBodyValue::CollisionPoints) {
            *out = world->GetCurrentContactPointCount(inst);
            return true;
        }
        float x = 0, y = 0;
        const bool position = value == PhysicsBodyValue::CollisionX || value == PhysicsBodyValue::CollisionY;
        // The world hands positions back in room pixels already, and normals are directions, so
        // neither is divided by the scale here.
        if (!(position ? world->GetCurrentContactPosition(inst, index, &x, &y)
                       : world->GetCurrentContactNormal(inst, index, &x, &y)))
            return false;
        *out = value == PhysicsBodyValue::CollisionX || value == PhysicsBodyValue::CollisionNormalX ? x : y;
        return true;
    }
    CPhysicsObject* object = inst ? inst->m_pPhysicsObject : nullptr;
    if (object == nullptr || (NeedsWorld(value) && world == nullptr)) return false;
    b2Body* body = object->m_pBody;
    // The fallback of 1 never reaches a scaled value, as NeedsWorld has refused those already.
    const double k = world ? world->m_pixelToMetres : 1.0;
    switch (value) {
    case PhysicsBodyValue::Rotation: *out = body->GetAngle() * kToDegrees; break;
    case PhysicsBodyValue::PositionX: *out = body->GetPosition().x / k; break;
    case PhysicsBodyValue::PositionY: *out = body->GetPosition().y / k; break;
    case PhysicsBodyValue::AngularVelocity: *out = body->GetAngularVelocity() * kToDegrees; break;
    case PhysicsBodyValue::LinearVelocityX: *out = body->GetLinearVelocity().x / k; break;
    case PhysicsBodyValue::LinearVelocityY: *out = body->GetLinearVelocity().y / k; break;
    // Box2D velocity is per second and this value is per room step: 6 units at scale 0.1 and room
    // speed 30 give 6 / 0.1 / 30 = 2 pixels a step.
    case PhysicsBodyValue::SpeedX: *out = body->GetLinearVelocity().x / k / RoomSpeed(); break;
    case PhysicsBodyValue::SpeedY: *out = body->GetLinearVelocity().y / k / RoomSpeed(); break;
    case PhysicsBodyValue::Bullet: *out = body->IsBullet(); break;
    case PhysicsBodyValue::FixedRotation: *out = body->IsFixedRotation(); break;
    case PhysicsBodyValue::Active: *out = body->IsEnabled(); break;
    case PhysicsBodyValue::Mass: *out = body->GetMass(); break;
    case PhysicsBodyValue::Inertia: *out = body->GetInertia(); break;
    case PhysicsBodyValue::CentreOfMassX: *out = body->GetWorldCenter().x / k; break;
    case PhysicsBodyValue::CentreOfMassY: *out = body->GetWorldCenter().y / k; break;
    case PhysicsBodyValue::Dynamic: *out = body->GetType() == b2_dynamicBody; break;
    case PhysicsBodyValue::Kinematic: *out = body->GetType() == b2_kinematicBody; break;
    // Box2D 2.4 never keeps a static body awake; it never sleeps either.
    case PhysicsBodyValue::Sleeping: *out = body->GetType() != b2_staticBody && !body->IsAwake(); break;
    default: return false;
    }
    return true;
}

bool Physics_WriteBodyValue(CInstance* inst, PhysicsBodyValue value, double v)
{
    CPhysicsWorld* world = Physics_RunningWorld();
    CPhysicsObject* object = inst ? inst->m_pPhysicsObject : nullptr;
    if (object == nullptr || (NeedsWorld(value) && world == nullptr)) return false;
    b2Body* body = object->m_pBody;
    const float k = world ? world->m_pixelToMetres : 1.0f;
    const float f = float(v);
    // Both vectors are read before the change because the setters take x and y together; writing
    // one axis passes the other back unchanged.
    const b2Vec2 p = body->GetPosition(), velocity = body->GetLinearVelocity();
    const float perStep = float(RoomSpeed());
    switch (value) {
    case PhysicsBodyValue::Rotation: object->SetRotation(f); break;
    case PhysicsBodyValue::PositionX: object->SetPosition(f * k, p.y); break;
    case PhysicsBodyValue::PositionY: object->SetPosition(p.x, f * k); break;
    case PhysicsBodyValue::AngularVelocity: object->SetAngularVelocity(f); break;
    case PhysicsBodyValue::LinearVelocityX: object->SetLinearVelocity(f * k, velocity.y); break;
    case PhysicsBodyValue::LinearVelocityY: object->SetLinearVelocity(velocity.x, f * k); break;
    // The reverse of the read: 2 pixels a step at scale 0.1 and room speed 30 become 30 * (2 *
    // 0.1) = 6 units a second.
    case PhysicsBodyValue::SpeedX: object->SetLinearVelocity(perStep * (f * k), velocity.y); break;
    case PhysicsBodyValue::SpeedY: object->SetLinearVelocity(velocity.x, perStep * (f * k)); break;
    // Flags turn on strictly above 0.5, so 0.5 itself is off.
    case PhysicsBodyValue::Bullet: body->SetBullet(v > 0.5); break;
    case PhysicsBodyValue::FixedRotation: body->SetFixedRotation(v > 0.5); break;
    case PhysicsBodyValue::Active: body->SetEnabled(v > 0.5); break;
    // Mass, inertia, centre of mass, body type, sleeping and the contact values end here,
    // unwritten.
    default: return false;
    }
    return true;
}
