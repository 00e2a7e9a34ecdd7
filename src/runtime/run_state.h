// The run globals: whether the game runs, the pending room change, the current room and
// the live rooms, score, lives and health with their captions, and the few switches the
// main loop, the drawing and the built-ins share.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CRoom;

// Codes of New_Room other than a room index.
constexpr int ROOM_CHANGE_NONE = -1;
constexpr int ROOM_CHANGE_END = -100;      // end the game
constexpr int ROOM_CHANGE_RESTART = -200;  // restart the game
constexpr int ROOM_CHANGE_LOAD = -300;     // load the saved game named by Load_GameName
constexpr int ROOM_CHANGE_ABORT = -400;    // end the game after an error

extern bool Run_Running;  // cleared to end the run
extern bool Run_Paused;   // the main loop does not step
extern int New_Room;      // pending room change: a room index or one of the codes above
extern int Current_Room;
extern CRoom* Run_Room;  // the current live room, null before the first room starts
// Live rooms by room index; null where a room is not live.
extern std::vector<std::unique_ptr<CRoom>> Run_Room_List;

extern int Score;
extern int Lives;
extern double Health;
extern bool Score_ShowCaption, Lives_ShowCaption, Health_ShowCaption;
extern bool Score_ShowCaptionSet;  // the game has set show_score (kept in saved games)
extern char* Score_Caption;        // managed texts, null for none
extern char* Lives_Caption;
extern char* Health_Caption;
extern int Transition_Kind;
extern int Current_View;  // the view being drawn; 0 outside the room drawing
extern int Cursor_Sprite, Cursor_Subimage;
extern bool Draw_Automatic;  // the room is drawn every step
extern bool Secure_Mode;
extern int Fps;                                  // frames in the last whole second
extern char* Load_GameName;                      // managed; the saved game of ROOM_CHANGE_LOAD
extern int64_t g_TSL_DeltaTime, g_TSL_LastTime;  // microseconds between the last two step starts

// Set by the display built-ins: the next frame resets the device first.
extern bool g_DoReset;
// Window pixels per room pixel, worked out by the room drawing; the window's mouse
// positions are divided by them.
extern float g_DisplayScaleX, g_DisplayScaleY;

// The start values of every run global (at runner start).
void INITIALIZE_Run_Global();
void Run_Room_Set(CRoom* room);

// Platform hook called when the game aborts; empty on this platform.
void Terminate();

// Set by "-steam" before start-up: the workshop build leaves out the
// external-call constants and built-ins.
extern bool g_SteamWorkshop;
