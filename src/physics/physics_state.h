// The physics subsystem's program-wide state: the fixture templates and the joint
// wrappers with their id counters. Worlds belong to their rooms and bodies to their
// instances; everything else the subsystem keeps lives here.
#pragma once

#include <memory>
#include <vector>

class CPhysicsFixture;
class CPhysicsJoint;

struct PhysicsState {
    std::vector<std::unique_ptr<CPhysicsFixture>> fixtures;  // in creation order
    int lastFixtureId = 0;                                   // ids start at 1 and are never reused
    std::vector<std::unique_ptr<CPhysicsJoint>> joints;      // in creation order
    int lastJointId = 0;

    // Every template and joint wrapper deleted and the ids started again. The joints
    // themselves belong to their worlds: call it when no world lives (at the end of the
    // program, or when a test starts).
    void Reset();
};

extern PhysicsState g_Physics;

// Program end: the templates and wrappers are deleted.
void FINALIZE_Physics();

// A run-time error of game code, formatted (through the script engine's reporting).
void Physics_Error(bool fatal, const char* format, ...) __attribute__((format(printf, 2, 3)));
