// What a world installs in its Box2D world to see contacts: the listener that records
// them for the update's collision events, and the filter over the 32-bit collision words.
#pragma once

#include <box2d/box2d.h>

class CPhysicsWorld;

class CRunnerContactListener : public b2ContactListener {
public:
    explicit CRunnerContactListener(CPhysicsWorld* world) : m_pWorld(world) {}
    // Sensors report the update in which their overlap begins.
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact*) override {}
    void PreSolve(b2Contact*, const b2Manifold*) override {}
    // Every touching solid contact, after each solver step.
    void PostSolve(b2Contact* contact, const b2ContactImpulse*) override;

private:
    CPhysicsWorld* m_pWorld;
};

// Equal positive groups always collide, equal negative groups never; otherwise each
// fixture's category must meet the other's mask.
class CRunnerContactFilter : public b2ContactFilter {
public:
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
};
