// Room transitions: the 21 built-in kinds, drawn from two region-sized surfaces (the room
// being left and the room being entered) over a number of frames, and the table of
// transitions that games define with scripts (recorded, never played).
#pragma once

#include <string>
#include <unordered_map>

struct TransitionFunction {
    int function = -1;  // the index Code_Function_Find gave
    std::string name;
};

struct TransitionState {
    int trans_kind = 0;    // the kind being prepared or played; -1 after a failed start
    int trans_steps = 80;  // a transition plays trans_steps + 1 frames
    int surf1 = -1;        // the room being left
    int surf2 = -1;        // the room being entered
    std::unordered_map<int, TransitionFunction> trans_functions;  // by user index 1..999999
    int frame = -1;                                               // the next frame to play; -1 while none plays
};
extern TransitionState g_Transitions;

// True for the built-in kinds 1..21; otherwise prints "TransFunctionExists()".
bool GR_Transition_Exists(int kind);
// Records the script or function of that name for the user index; false (nothing
// recorded) when no such name exists.
bool GR_Transition_Define(int index, const char* name);
void TransFunctionAdd(int index, const char* name, int function);
// Values below 1 become 1.
void GR_Transition_SetSteps(int steps);
int GR_Transition_GetSteps();

bool TransBuiltinExists(int kind);
// Draws the frame at fraction f (0..1) of a built-in kind into the current target.
void TransBuiltinPerform(int kind, float f);
bool TransFunctionExists(int index);
void TransFunctionPerform(int index, float f);

// Draws the running room as it is now into the current target, whatever change its draw
// events ask for. The room drawing hands it down (runtime/room_draw.cpp); without it the
// room being left is an empty surface.
typedef void (*RoomPainter)();
// Installs the painter (null: none); returns the one it replaces.
RoomPainter GR_Transition_SetRoomPainter(RoomPainter painter);

// Before a room change: draws the room being left into surf1 and makes surf2 the target,
// so that the next room's first drawing lands in it. Always true.
bool GR_Transition_Start(int kind);
// After the next room's first drawing: gives the screen back and plays the first frame;
// the main loop plays the others, one per frame, through GR_Transition_Frame.
bool GR_Transition_Finish();
// Whether frames of a transition are still to be played.
bool GR_Transition_Playing();
// Draws and presents the next frame; after the last one frees both surfaces.
void GR_Transition_Frame();
// Stops a transition (freeing its surfaces), forgets the defined ones, 80 steps again.
void GR_Transition_Reset();
