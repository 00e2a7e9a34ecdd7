// The restart of a game through the resets of the subsystems that hold run state.
#include "runtime/game_restart.h"

#include "audio/audio_engine.h"
#include "audio/sample_layer.h"
#include "graphics/surface.h"
#include "graphics/transition.h"
#include "library/buffer_table.h"
#include "library/ds_ids.h"
#include "library/file_builtins.h"
#include "library/ini_builtins.h"
#include "runtime/async_sources.h"
#include "runtime/main_loop.h"
#include "runtime/motion_planning.h"
#include "runtime/saved_game.h"
#include "script/variable_registry.h"

void Game_ResetRunState()
{
    Variable_Global_Reset();
    DS_DestroyAll();
    Buffer_Reset();
    GR_Transition_Reset();
    GR_Surface_Reset();
    Ini_EndOfGame();
    File_Reset();
    FINALIZE_Motion_Grid();
    Audio_StopAll();
    Audio_StopMusic();
    SND_StopAll();
    Async_RestartSources();  // the requests in flight
    SaveGame_Reset();
}

void Game_Restart()
{
    Run_EndGame();
    Game_ResetRunState();
    StartGame();
}
