// The physics hooks of the rooms and instances, with their defaults until the physics
// layer sets them.
#include "gamedata/physics_hooks.h"

namespace {

constexpr PhysicsHooks kDefaults = {
    [](float, int, float, float) -> CPhysicsWorld* { return nullptr; },
    [](const CPhysicsWorld*) -> CPhysicsWorld* { return nullptr; },
    [](CPhysicsWorld*) {},
    [](CPhysicsWorld*, CInstance*) {},
    [](CPhysicsObject*) {},
};

// constinit sets the table before any dynamic initializer runs, so an installer in another unit
// cannot be overwritten by it.
constinit PhysicsHooks g_PhysicsHooks = kDefaults;

template <typename Hook>
Hook Given(Hook hook, Hook fallback)
{
    return hook ? hook : fallback;
}

}  // namespace

const PhysicsHooks& Physics_Hooks() { return g_PhysicsHooks; }

void Physics_SetHooks(const PhysicsHooks& hooks)
{
    g_PhysicsHooks.createWorld = Given(hooks.createWorld, kDefaults.createWorld);
    g_PhysicsHooks.copyWorld = Given(hooks.copyWorld, kDefaults.copyWorld);
    g_PhysicsHooks.destroyWorld = Given(hooks.destroyWorld, kDefaults.destroyWorld);
    g_PhysicsHooks.createBody = Given(hooks.createBody, kDefaults.createBody);
    g_PhysicsHooks.destroyBody = Given(hooks.destroyBody, kDefaults.destroyBody);
}
