// The rooms' physics worlds and the instances' bodies are the physics layer's, which
// stands above the rooms and the instances: it hands in their making and freeing at
// program start (a static installer in src/physics/physics_world.cpp). Until then a room
// makes no world and an instance no body.
#pragma once

#include <memory>

class CInstance;
class CPhysicsObject;
class CPhysicsWorld;

struct PhysicsHooks {
    // A world of the scale and the room speed, with the gravity.
    CPhysicsWorld* (*createWorld)(float pixelToMetres, int speed, float gravityX, float gravityY);
    // A copy of another room's world.
    CPhysicsWorld* (*copyWorld)(const CPhysicsWorld* source);
    void (*destroyWorld)(CPhysicsWorld* world);
    // The instance's body in the world (nothing without a world), and its freeing.
    void (*createBody)(CPhysicsWorld* world, CInstance* instance);
    void (*destroyBody)(CPhysicsObject* body);
};

// The hooks in use; every member is set.
const PhysicsHooks& Physics_Hooks();
// Takes the physics layer's hooks; a null member keeps the default.
void Physics_SetHooks(const PhysicsHooks& hooks);

// A room owns its world through this: freeing it goes through the hook.
struct PhysicsWorldDeleter {
    void operator()(CPhysicsWorld* world) const { Physics_Hooks().destroyWorld(world); }
};
using PhysicsWorldPtr = std::unique_ptr<CPhysicsWorld, PhysicsWorldDeleter>;
