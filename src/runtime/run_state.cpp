// The run globals and their start values.
#include "runtime/run_state.h"

#include "audio/sound_hardware.h"
#include "graphics/graphic_functions.h"
#include "graphics/graphics_perf.h"
#include "particles/particle_effect.h"
#include "foundation/managed_text.h"
#include "foundation/memory_manager.h"
#include "gamedata/event_context.h"
#include "gamedata/loader.h"
#include "gamedata/options.h"
#include "gamedata/resource_lookup.h"
#include "runtime/input.h"
#include "runtime/instance.h"
#include "runtime/live_room.h"
#include "runtime/startup.h"
#include "script/error.h"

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

// Error reports name the running event (or time line moment) and the instance's
// variables; a shown error clears the input, and one that ends the game leaves the room
// loop at the end of the step with status 1 (also when it comes while the game ends).
void ErrorPlaceNow(ErrorPlace* place)
{
    place->action = g_EventContext.Current_Action_Index;
    if (g_EventContext.Current_Event_Type == EVENT_TIMELINE) {
        place->timeline = true;
        place->moment = g_EventContext.Current_Event_Number;
        place->owner = TimeLine_Name(g_EventContext.Current_Object);
        return;
    }
    place->event = Get_Event_Name(g_EventContext.Current_Event_Type, g_EventContext.Current_Event_Number);
    place->owner = Object_Name(g_EventContext.Current_Object);
}

ErrorOptions ErrorOptionsNow()
{
    ErrorOptions options;
    options.display = g_Options.option_displayerrors;
    options.abort = g_Options.option_aborterrors;
    options.variables = g_Options.option_variableerrors;
    return options;
}

CVariableList* InstanceVariables(CInstance* self) { return &self->m_variables; }

void EndGameAfterError()
{
    g_Run.New_Room = ROOM_CHANGE_ABORT;
    g_ExitStatus = 1;
}

struct ErrorHooksInstaller {
    ErrorHooksInstaller()
    {
        Error_SetGameHooks({ErrorPlaceNow, ErrorOptionsNow, InstanceVariables, IO_Clear, EndGameAfterError});
    }
} g_installErrorHooks;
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

void Run_Room_Set(CRunRoom* room) { g_Run.Run_Room = room; }
