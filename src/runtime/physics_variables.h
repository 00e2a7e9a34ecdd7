// The values of an instance's body that the phy_* built-in variables read and write, in
// the scripts' units: pixels (Box2D lengths divided by the running world's scale),
// degrees, pixels per second or per step, and flags as 0 and 1. The bodies are the physics
// layer's: it hands in the reader and the writer at program start (a static installer in
// src/physics/physics_world.cpp); until then every access is refused.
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

struct BodyValueProvider {
    // False when the instance has no body and wherever the physics layer refuses.
    bool (*read)(CInstance* instance, PhysicsBodyValue value, int index, double* out);
    bool (*write)(CInstance* instance, PhysicsBodyValue value, double v);
};

// Takes the physics layer's provider; a null member keeps the default.
void InstanceVariables_SetBodyValues(const BodyValueProvider& provider);
