// The game built-ins that change rooms and end or restart the game, in their
// registration order.
#include "runtime/game_builtins.h"

#include "gamedata/room_table.h"
#include "runtime/room_commands.h"
#include "runtime/run_state.h"
#include "script/builtin_args.h"
#include "script/function_registry.h"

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

const FunctionEntry kGameRooms[] = {
    {"room_goto", F_RoomGoto, 1},
    {"room_goto_previous", F_RoomGotoPrevious, 0},
    {"room_goto_next", F_RoomGotoNext, 0},
    {"room_previous", F_RoomPrevious, 1},
    {"room_next", F_RoomNext, 1},
    {"room_restart", F_RoomRestart, 0},
    {"game_end", F_GameEnd, 0},
    {"game_restart", F_GameRestart, 0},
};

}  // namespace

void InitGameFunctions() { Function_Add_Table(kGameRooms); }
