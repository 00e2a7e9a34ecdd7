// What the phy_* built-in variables read and write of an instance's body, in the
// scripts' units: pixels (Box2D lengths divided by the running world's scale), degrees,
// pixels per second or per step, and flags as 0 and 1.
#pragma once

class CInstance;

enum class PhysicsBodyValue {
    Rotation,   // degrees
    PositionX,  // pixels (needs the world)
    PositionY,
    AngularVelocity,  // degrees per second
    LinearVelocityX,  // pixels per second (needs the world)
    LinearVelocityY,
    SpeedX,  // pixels per step of the room (needs the world)
    SpeedY,
    Bullet,  // flags: set when the value is above 0.5
    FixedRotation,
    Active,
    Mass,           // read-only from here on
    Inertia,        // about the body origin
    CentreOfMassX,  // pixels (needs the world)
    CentreOfMassY,
    Dynamic,
    Kinematic,
    Sleeping,
    CollisionPoints,  // the contact rows need no body, only a collision event of the instance
    CollisionX,       // of contact point `index`, pixels
    CollisionY,
    CollisionNormalX,  // of the manifold of contact point `index`, unscaled
    CollisionNormalY,
};

// False when the instance has no body (or the running room no world, where the value
// needs one), and for a contact row outside a collision event of the instance or with an
// index past its points.
bool Physics_ReadBodyValue(CInstance* instance, PhysicsBodyValue value, int index, double* out);
// The same failures; the read-only values are never written.
bool Physics_WriteBodyValue(CInstance* instance, PhysicsBodyValue value, double v);
