// The game built-ins that change rooms and end or restart the game, in their
// registration order.
#include "runtime/game_builtins.h"

#include "gamedata/room_table.h"
#include "runtime/room_commands.h"
#include "runtime/run_state.h"
#include "runtime/saved_game.h"
#include "script/builtin_args.h"
#include "script/function_registry.h"

namespace {

int RoomArg(const RValue* args) { return Arg_IntDouble(args, 0); }

void F_RoomGoto(RValue&, CInstance*, CInstance*, int, RValue* args)
{
    Command_GotoRoom(RoomArg(args), Transition_Kind);
}
void F_RoomGotoPrevious(RValue&, CInstance*, CInstance*, int, RValue*) { Command_PreviousRoom(Transition_Kind); }
void F_RoomGotoNext(RValue&, CInstance*, CInstance*, int, RValue*) { Command_NextRoom(Transition_Kind); }

void F_RoomPrevious(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const int room = RoomArg(args);
    result.SetReal(!Room_Exists(room) || room == Room_First() ? -1.0 : Room_Previous(room));
}

void F_RoomNext(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const int room = RoomArg(args);
    result.SetReal(!Room_Exists(room) || room == Room_Last() ? -1.0 : Room_Next(room));
}

void F_RoomRestart(RValue&, CInstance*, CInstance*, int, RValue*) { Command_CurrentRoom(Transition_Kind); }
void F_GameEnd(RValue&, CInstance*, CInstance*, int, RValue*) { Command_EndGame(); }
void F_GameRestart(RValue&, CInstance*, CInstance*, int, RValue*) { Command_RestartGame(); }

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
    if (argc == 1 && !Arg_IsText(argc, args, 0)) Command_SaveGame(Arg_Round(argc, args, 0));
}
BUILTIN(F_GameLoadBuffer)
{
    Result_Real(result, -1);
    if (argc == 1 && !Arg_IsText(argc, args, 0)) Command_LoadGame(Arg_Round(argc, args, 0));
}

const FunctionEntry kGameRooms[] = {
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
};

}  // namespace

void InitGameFunctions() { Function_Add_Table(kGameRooms); }
