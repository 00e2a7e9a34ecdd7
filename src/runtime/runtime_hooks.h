// What the layers above the runtime (physics, networking, the shell) do at the fixed
// points of the game's life: its start-up, each step, its teardown. The runtime calls
// each hook where that work stands in its order; the shell fills the table in when it
// composes the runner (Runner_Compose, shell/composition.h). A hook left empty does
// nothing, except the window's, without which start-up stops.
#pragma once

class CPhysicsWorld;

struct RuntimeHooks {
    // ---- Start-up (runtime/startup.cpp), in the order it calls them
    // Opens the main window of the game's size; false when it cannot.
    bool (*openWindow)(int width, int height) = nullptr;
    // Graphics and input are up, the VM not yet: the debugger link opens.
    void (*started)() = nullptr;

    // ---- Each step (runtime/main_loop.cpp), in the order it calls them
    void (*inputTaken)() = nullptr;     // the step's input is taken: the system's events
    void (*beginStepDone)() = nullptr;  // after the begin-step events: networking and Steam
    // Moves the instances of a room that has a physics world, at the room's speed.
    void (*physicsStep)(CPhysicsWorld* world, int roomSpeed, bool pathRunning) = nullptr;
    void (*frameDone)() = nullptr;  // after every tick of the main loop: the debugger link

    // ---- Teardown (runtime/startup.cpp)
    void (*quitting)() = nullptr;   // before the runtime's units: networking and Steam close
    void (*roomsGone)() = nullptr;  // once the rooms and their worlds are gone: physics
};

inline RuntimeHooks g_RuntimeHooks;

// Calls the hook when it is filled in.
inline void RuntimeHook(void (*hook)())
{
    if (hook) hook();
}
