// Run state shared with the main loop. Minimal for now: the pending room
// change and the platform's termination hook; the main-loop unit grows it.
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
