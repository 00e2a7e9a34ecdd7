// The physics subsystem's program-wide state and its error reports.
#include "physics/physics_state.h"

#include "physics/physics_fixture.h"
#include "physics/physics_joint.h"
#include "script/error.h"

#include <cstdarg>
#include <cstdio>
#include <string>

// Keeps the shared registry of fixture templates and joint wrappers, with its reset, and formats
// the subsystem's errors for the script engine.
PhysicsState g_Physics;

void PhysicsState::Reset()
{
    fixtures.clear();
    lastFixtureId = 0;
    joints.clear();
    lastJointId = 0;
}

void FINALIZE_Physics() { g_Physics.Reset(); }

void Physics_Error(bool fatal, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The first pass only measures, and it uses up its argument list, so it gets the copy and args
    // stays unread.
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(size_t(n > 0 ? n : 0), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    Error_Show_Action(text.c_str(), fatal);
}
