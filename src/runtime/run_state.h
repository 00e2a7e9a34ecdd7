// Run state shared with the main loop. Minimal for now: the pending room
// change, the platform's termination hook and the drawing state the window and
// drawing built-ins read; the main-loop unit grows it.
#pragma once

// Room change pending at the end of the step: -1 none, -400 end of game.
constexpr int ROOM_CHANGE_NONE = -1;
constexpr int ROOM_CHANGE_END_GAME = -400;
extern int New_Room;


// Platform hook called when the game aborts; empty on this platform.
void Terminate();

// Set by "-steam" before start-up: the workshop build leaves out the
// external-call constants and built-ins.
extern bool g_SteamWorkshop;

class CRoom;
// The running room, null before the first room.
extern CRoom* Run_Room;
// Asks the main loop to reset the graphics device before the next frame.
extern bool g_DoReset;
// The room is drawn automatically each step.
extern bool Draw_Automatic;
// The view being drawn (0 outside the room drawing).
extern int Current_View;
// Window pixels per room pixel; window positions are divided by them.
extern float g_DisplayScaleX, g_DisplayScaleY;
