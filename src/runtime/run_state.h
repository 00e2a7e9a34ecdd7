// The run globals: whether the game runs, the pending room change, the current room and
// the live rooms, score, lives and health with their captions, and the few switches the
// main loop, the drawing and the built-ins share.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CInstance;
class CRunRoom;

// Codes of New_Room other than a room index.
constexpr int ROOM_CHANGE_NONE = -1;
constexpr int ROOM_CHANGE_END = -100;      // end the game
constexpr int ROOM_CHANGE_RESTART = -200;  // restart the game
constexpr int ROOM_CHANGE_LOAD = -300;     // load the saved game named by Load_GameName
constexpr int ROOM_CHANGE_ABORT = -400;    // end the game after an error

// What every game starts with: the game start (a restart too) puts it back with
// Run_Game_Reset.
struct RunGameState {
    int Score = 0;
    int Lives = -1;
    int Cursor_Sprite = -1, Cursor_Subimage = 0;
    int Transition_Kind = 0;
    // Live rooms by room index; null where a room is not live.
    std::vector<std::unique_ptr<CRunRoom>> Run_Room_List;
    // Persistent instances between the room they left and the next one.
    std::vector<std::unique_ptr<CInstance>> persinst;
};

// The run globals; INITIALIZE_Run_Global gives their start values.
struct RunState {
    bool Run_Running = false;         // cleared to end the run
    bool Run_Paused = false;          // the main loop does not step
    int New_Room = ROOM_CHANGE_NONE;  // pending room change: a room index or one of the codes above
    int Current_Room = 0;
    CRunRoom* Run_Room = nullptr;  // the current live room, null before the first room starts
    RunGameState game;

    double Health = 100;
    bool Score_ShowCaption = true, Lives_ShowCaption = false, Health_ShowCaption = false;
    bool Score_ShowCaptionSet = false;  // the game has set show_score (kept in saved games)
    char* Score_Caption = nullptr;      // managed texts, null for none ("Health: " from the start)
    char* Lives_Caption = nullptr;
    char* Health_Caption = nullptr;
    bool Draw_Automatic = true;  // the room is drawn every step
    bool Secure_Mode = false;
    int Fps = 0;                                      // frames in the last whole second
    char* Load_GameName = nullptr;                    // managed; the saved game of ROOM_CHANGE_LOAD
    int64_t g_TSL_DeltaTime = 0, g_TSL_LastTime = 0;  // microseconds between the last two step starts
    // Window pixels per room pixel, worked out by the room drawing; the window's mouse
    // positions are divided by them.
    float g_DisplayScaleX = 1.0f, g_DisplayScaleY = 1.0f;
};
extern RunState g_Run;

// The start values of every run global (at runner start; a test starts here too).
void INITIALIZE_Run_Global();
// The game part of the run state back to its start values: no live rooms, no instances
// in transit, score, lives, cursor and transition as a new game has them.
void Run_Game_Reset();
void Run_Room_Set(CRunRoom* room);
