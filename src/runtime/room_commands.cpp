// Room changes and the end of the game, as pending changes for the main loop; the
// screenshot of the window.
#include "runtime/room_commands.h"

#include "foundation/memory_manager.h"
#include "gamedata/room_table.h"
#include "graphics/graphics.h"
#include "graphics/png_writer.h"
#include "graphics/window.h"
#include "runtime/run_state.h"
#include "script/error.h"

#include <string>

namespace {

// The abort overwrites whatever change was pending, so after a fatal report the main loop finds
// only ROOM_CHANGE_ABORT and not the room asked for.
void Fatal(const std::string& message)
{
    Error_Show_Action(message.c_str(), true);
    g_Run.New_Room = ROOM_CHANGE_ABORT;
}

}  // namespace

void Command_GotoRoom(int room, int transition)
{
    g_Run.New_Room = room;
    // The main loop plays this kind when it changes the room.
    g_Run.game.Transition_Kind = transition;
    // This test has to come after the assignment above: Fatal replaces New_Room with the abort,
    // and storing the room number later would undo it.
    if (!Room_Exists(room)) Fatal("Unexisting room number: " + std::to_string(room));
}

void Command_PreviousRoom(int transition)
{
    // Both neighbour commands start from Current_Room, not from the pending New_Room, so two calls
    // in the same step ask for the same room and do not skip one.
    if (g_Run.Current_Room == Room_First())
        Fatal("Moving to previous room before the first room.");
    else
        Command_GotoRoom(Room_Previous(g_Run.Current_Room), transition);
}

void Command_NextRoom(int transition)
{
    if (g_Run.Current_Room == Room_Last())
        Fatal("Moving to next room after the last room.");
    else
        Command_GotoRoom(Room_Next(g_Run.Current_Room), transition);
}

void Command_CurrentRoom(int transition) { Command_GotoRoom(g_Run.Current_Room, transition); }
void Command_EndGame() { g_Run.New_Room = ROOM_CHANGE_END; }
void Command_RestartGame() { g_Run.New_Room = ROOM_CHANGE_RESTART; }

void Command_ScreenShot(const char* name)
{
    if (name == nullptr || name[0] == '\0') {
        Error_Show_Action("Trying to save screen to empty image file name.", false);
        return;
    }
    const int w = GR_Window_Get_Region_Width(), h = GR_Window_Get_Region_Height();
    // The grabbed pixels belong to this function, which has to free them once the file is written;
    // with no grab there is nothing to write or free.
    uint32_t* pixels = Graphics::GrabScreenRect(w, h, 0, 0, w, h);
    if (pixels == nullptr) return;
    WritePNG32(name, pixels, w, h);
    MemoryManager::Free(pixels);
}
