// The run globals and their start values.
#include "runtime/run_state.h"

#include "audio/sound_hardware.h"
#include "graphics/graphic_functions.h"
#include "particles/particle_effect.h"
#include "foundation/managed_text.h"
#include "foundation/memory_manager.h"
#include "gamedata/room.h"
#include "runtime/instance.h"

#include <cstring>

RunState g_Run;

namespace {
void SetText(char*& target, const char* text) { ManagedText_Set(target, text); }

// Fades count in the running room's speed, the tiled drawing built-ins cover the running
// room, and the particle effects fill it at its speed. Every program in which a room can
// run links this file (the run state is here), so the providers are installed before any
// fade, drawing or effect.
int RoomSpeed() { return g_Run.Run_Room ? g_Run.Run_Room->m_speed : 30; }

void TiledRegion(float* width, float* height)
{
    *width = g_Run.Run_Room ? float(g_Run.Run_Room->m_width) : 0.0f;
    *height = g_Run.Run_Room ? float(g_Run.Run_Room->m_height) : 0.0f;
}

EffectRun EffectRunNow()
{
    EffectRun run;
    if (g_Run.Run_Room) {
        run.width = float(g_Run.Run_Room->m_width);
        run.height = float(g_Run.Run_Room->m_height);
        run.speed = g_Run.Run_Room->m_speed;
    }
    run.fps = g_Run.Fps;
    return run;
}

struct RoomProvidersInstaller {
    RoomProvidersInstaller()
    {
        Audio_SetRoomSpeedProvider(RoomSpeed);
        Graphics_SetTiledRegionProvider(TiledRegion);
        Effect_SetRunProvider(EffectRunNow);
    }
} g_installRoomProviders;
}  // namespace

void INITIALIZE_Run_Global()
{
    SetText(g_Run.Score_Caption, nullptr);
    SetText(g_Run.Lives_Caption, nullptr);
    SetText(g_Run.Health_Caption, nullptr);
    SetText(g_Run.Load_GameName, nullptr);
    g_Run = RunState{};
    SetText(g_Run.Health_Caption, "Health: ");
}

void Run_Game_Reset() { g_Run.game = RunGameState{}; }

void Run_Room_Set(CRoom* room) { g_Run.Run_Room = room; }
