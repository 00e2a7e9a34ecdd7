// The run globals and their start values.
#include "runtime/run_state.h"

#include "audio/sound_hardware.h"
#include "graphics/graphic_functions.h"
#include "graphics/graphics_perf.h"
#include "particles/particle_effect.h"
#include "foundation/managed_text.h"
#include "foundation/memory_manager.h"
#include "gamedata/loader.h"
#include "gamedata/options.h"
#include "gamedata/room.h"
#include "runtime/input.h"
#include "runtime/instance.h"

#include <cstring>

RunState g_Run;

namespace {
void SetText(char*& target, const char* text) { ManagedText_Set(target, text); }

// Fades count in the running room's speed, the tiled drawing built-ins cover the running
// room, the particle effects fill it at its speed, and the performance overlay maps the
// pointer over it and names the game. Every program in which a room can run links this
// file (the run state is here), so the providers are installed before any fade, drawing,
// effect or frame.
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

PerfGame PerfGameNow()
{
    PerfGame game;
    if (const CRoom* room = g_Run.Run_Room) {
        game.room = true;
        game.areaWidth = room->m_width, game.areaHeight = room->m_height;
        const CViewTS* view = room->views[0];
        if (room->enable_views && view != nullptr && view->visible)
            game.areaWidth = view->wport, game.areaHeight = view->hport;
    }
    game.mouseX = g_IO.mouseX, game.mouseY = g_IO.mouseY;
    game.tapped = IO_Button_Released(1, 0);
    game.paused = g_Run.Run_Paused;
    if (const KVHeader* header = g_Loader.g_pKVHeader) game.gameName = header->pName ? header->pName : "";
    game.versionMajor = g_Options.g_GameVersionMajor, game.versionMinor = g_Options.g_GameVersionMinor;
    game.gameFileSize = g_Loader.g_GameFileSize;
    return game;
}

struct RoomProvidersInstaller {
    RoomProvidersInstaller()
    {
        Audio_SetRoomSpeedProvider(RoomSpeed);
        Graphics_SetTiledRegionProvider(TiledRegion);
        Effect_SetRunProvider(EffectRunNow);
        GraphicsPerf_SetGameProvider(PerfGameNow);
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
