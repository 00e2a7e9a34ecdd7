// The game built-ins that change rooms, end or restart the game, save and load it and
// define room transitions and sleep, and the registration of the whole game family.
#include "runtime/game_builtins.h"

#include "foundation/timing.h"
#include "gamedata/room_table.h"
#include "graphics/transition.h"
#include "runtime/room_commands.h"
#include "runtime/run_state.h"
#include "runtime/saved_game.h"
#include "script/builtin_args.h"
#include "script/function_registry.h"
#include "script/vm.h"

#include <algorithm>

namespace {

BUILTIN(F_RoomGoto) { Command_GotoRoom(Arg_Round(argc, args, 0), Transition_Kind); }
BUILTIN(F_RoomGotoPrevious) { Command_PreviousRoom(Transition_Kind); }
BUILTIN(F_RoomGotoNext) { Command_NextRoom(Transition_Kind); }

BUILTIN(F_RoomPrevious)
{
    const int room = Arg_Round(argc, args, 0);
    Result_Real(result, !Room_Exists(room) || room == Room_First() ? -1.0 : Room_Previous(room));
}

BUILTIN(F_RoomNext)
{
    const int room = Arg_Round(argc, args, 0);
    Result_Real(result, !Room_Exists(room) || room == Room_Last() ? -1.0 : Room_Next(room));
}

BUILTIN(F_RoomRestart) { Command_CurrentRoom(Transition_Kind); }
BUILTIN(F_GameEnd) { Command_EndGame(); }
BUILTIN(F_GameRestart) { Command_RestartGame(); }

// The saved-game calls take exactly one argument of their kind and answer -1; a failure
// is reported on the console by the save layer.
BUILTIN(F_GameLoad)
{
    Result_Real(result, -1);
    if (argc == 1 && Arg_IsText(argc, args, 0)) Command_LoadGame(Arg_Text(argc, args, 0));
}
BUILTIN(F_GameSave)
{
    Result_Real(result, -1);
    if (argc == 1 && Arg_IsText(argc, args, 0)) Command_SaveGame(Arg_Text(argc, args, 0));
}
BUILTIN(F_GameSaveBuffer)
{
    Result_Real(result, -1);
    if (argc == 1 && Arg_IsReal(argc, args, 0)) Command_SaveGame(Arg_Round(argc, args, 0));
}
BUILTIN(F_GameLoadBuffer)
{
    Result_Real(result, -1);
    if (argc == 1 && Arg_IsReal(argc, args, 0)) Command_LoadGame(Arg_Round(argc, args, 0));
}

// A transition defined by a script name is recorded; a name that is not a string names
// nothing.
BUILTIN(F_TransitionDefine)
{
    Result_Bool(result, GR_Transition_Define(Arg_Round(argc, args, 0), Arg_Text(argc, args, 1)));
}
BUILTIN(F_TransitionExists) { Result_Bool(result, GR_Transition_Exists(Arg_Round(argc, args, 0))); }

// Milliseconds; a negative wait waits nothing.
// Asleep in slices, so that a stop signal wakes the game as it stops running code.
BUILTIN(F_Sleep)
{
    const uint64_t end = Timing_Time() + uint64_t(std::max(0, Round_Int32(Arg_Real(argc, args, 0) * 1000)));
    for (uint64_t now = Timing_Time(); now < end && !VM_StopRequested(); now = Timing_Time())
        Timing_Sleep(int64_t(std::min<uint64_t>(end - now, 20000)));
}

const FunctionEntry kGameFunctions[] = {
    {"room_goto", F_RoomGoto, 1},
    {"room_goto_previous", F_RoomGotoPrevious, 0},
    {"room_goto_next", F_RoomGotoNext, 0},
    {"room_previous", F_RoomPrevious, 1},
    {"room_next", F_RoomNext, 1},
    {"room_restart", F_RoomRestart, 0},
    {"game_end", F_GameEnd, 0},
    {"game_restart", F_GameRestart, 0},
    {"game_load", F_GameLoad, 1},
    {"game_save", F_GameSave, 1},
    {"game_save_buffer", F_GameSaveBuffer, 1},
    {"game_load_buffer", F_GameLoadBuffer, 1},
    {"transition_define", F_TransitionDefine, 2},
    {"transition_exists", F_TransitionExists, 1},
    {"sleep", F_Sleep, 1},
};

}  // namespace

void InitGameFunctions()
{
    InitMotionFunctions();
    InitInstanceFunctions();
    Function_Add_Table(kGameFunctions);
}
