// The body of one instance in the physics world it was made in, with the body
// operations of the physics functions and the phy_* variables. Lengths are Box2D units
// (room pixels times the world's scale); the callers convert.
#pragma once

#include <box2d/box2d.h>

class CInstance;
class CPhysicsWorld;

constexpr float kPhysicsPi = 3.1415927f;

class CPhysicsObject {
public:
    CPhysicsObject(CPhysicsWorld* world, b2Body* body, int slot) : m_pWorld(world), m_pBody(body), m_CollisionSlot(slot)
    {}
    // Deletes the joints attached to the body, then destroys the body in its own world.
    ~CPhysicsObject();
    CPhysicsObject(const CPhysicsObject&) = delete;
    CPhysicsObject& operator=(const CPhysicsObject&) = delete;

    // Each of these wakes the body.
    void SetPosition(float x, float y);
    void SetRotation(float degrees);
    // A static body given a non-zero velocity becomes kinematic first.
    void SetLinearVelocity(float vx, float vy);
    void SetAngularVelocity(float degreesPerSecond);
    // Mass, centre of mass in the body's frame, rotational inertia about the body origin.
    void SetMass(float mass, float centreX, float centreY, float inertia);
    // Dynamic bodies only; the point and the vector in world coordinates.
    void ApplyForce(float x, float y, float fx, float fy);
    void ApplyImpulse(float x, float y, float ix, float iy);
    // The same with the point and the vector in the body's own frame.
    void ApplyLocalForce(float x, float y, float fx, float fy);
    void ApplyLocalImpulse(float x, float y, float ix, float iy);
    void ApplyTorque(float torque);
    // The fixture outlines and the joints of the body in the current drawing colour;
    // factor turns Box2D units into pixels.
    void DebugRender(float factor) const;

    CInstance* Instance() const { return reinterpret_cast<CInstance*>(m_pBody->GetUserData().pointer); }

    CPhysicsWorld* const m_pWorld;  // the world that holds the body
    b2Body* const m_pBody;
    const int m_CollisionSlot;  // the collision-category slot of the instance's object; -1 none
    bool m_BodyGoesWithWorld = false;  // the world is going: its bodies are freed with it
};

// The instance's body from its object's physics settings, when the object uses physics,
// the instance's sprite exists and the world is given.
void Physics_CreateInstanceBody(CPhysicsWorld* world, CInstance* instance);
