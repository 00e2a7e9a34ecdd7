// The composition of the runner: what physics, networking and the shell do at each of the
// runtime's fixed points, and the registration the loader runs.
#include "shell/composition.h"

#include "gamedata/loader.h"
#include "network/debugger_link.h"
#include "network/kavo_builtins.h"
#include "network/network_builtins.h"
#include "network/socket_pool.h"
#include "network/steam/steam_session.h"
#include "physics/physics_state.h"
#include "physics/physics_world.h"
#include "runtime/runtime_hooks.h"
#include "shell/main_window.h"
#include "shell/tsl_functions.h"

namespace {

// The networking layer's callbacks, then Steam's, after the begin-step events.
void NetworkingAfterBeginStep()
{
    ProcessNetworking();
    Steam_Process();
}

void PhysicsStep(CPhysicsWorld* world, int roomSpeed, bool pathRunning) { world->Update(roomSpeed, pathRunning); }

// The teardown starts with the networking layer and Steam.
void CloseNetworking()
{
    QuitKavoFunctions();
    QuitNetworkingFunctions();
    Steam_Shutdown();
}

}  // namespace

void Runner_Compose()
{
    Loader_SetFunctionRegistration(InitTSLFunctions);
    RuntimeHooks& h = g_RuntimeHooks;
    h.openWindow = CreateMainWindow;
    h.started = Debug_InitRemoteInterface;
    h.inputTaken = UpdateKavoFunctions;
    h.beginStepDone = NetworkingAfterBeginStep;
    h.physicsStep = PhysicsStep;
    h.frameDone = TickDebugger;
    h.quitting = CloseNetworking;
    h.roomsGone = FINALIZE_Physics;
}
