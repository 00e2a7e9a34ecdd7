// What the physics rows of the instance built-in variables ask of an instance's body and
// of the running room's physics world. The physics unit answers; until an instance has a
// body (and the room a world, where a row needs one) every row fails, which the VM turns
// into its variable-read or variable-write error.
#pragma once

class CInstance;

// The physics rows, in their registration order.
enum ePhysicsVariable {
    ePhysics_Rotation,
    ePhysics_PositionX,
    ePhysics_PositionY,
    ePhysics_AngularVelocity,
    ePhysics_LinearVelocityX,
    ePhysics_LinearVelocityY,
    ePhysics_SpeedX,
    ePhysics_SpeedY,
    ePhysics_Bullet,
    ePhysics_FixedRotation,
    ePhysics_Active,
    ePhysics_Mass,
    ePhysics_Inertia,
    ePhysics_CentreOfMassX,
    ePhysics_CentreOfMassY,
    ePhysics_Dynamic,
    ePhysics_Kinematic,
    ePhysics_Sleeping,
    ePhysics_CollisionPoints,
    ePhysics_CollisionX,
    ePhysics_CollisionY,
    ePhysics_CollisionNormalX,
    ePhysics_CollisionNormalY,
};

// Reads the row for self (index: the contact point of the contact rows); false when the
// body, the world or the contact point the row needs is missing.
bool Physics_GetVariable(CInstance* self, ePhysicsVariable row, int index, double* value);
// Writes an assignable row; false when the body or world it needs is missing.
bool Physics_SetVariable(CInstance* self, ePhysicsVariable row, double value);
