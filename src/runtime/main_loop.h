// The run: the start and end of the game and of its rooms (persistent rooms and
// instances), the frame the shell runs every tick (pacing, one step, presenting, the
// pending room change), the phases of one step with the early exit on a room change,
// instance movement and the lists through which instances change between phases.
#pragma once

void INITIALIZE_Main();    // empties the change lists
void FINALIZE_Run_Main();  // deletes the persistent instances in transit

// Starts the game when it is not running, then arms the frame clock.
void Run_Start();
void StartGame();
void Run_EndGame();
void StartRoom(int index, bool gameStart);
void EndRoom(bool gameEnd);

void MainLoop_Init();
// One frame; the room speed (60 without a room or when the game ends).
int MainLoop_Process();
void DoAStep();
// The movement phase; true when the room's physics world moved the instances.
bool HandleInstanceMovement(bool pathRunning);
// Applies the deferred object, depth and activation changes.
void UpdateActiveLists();
void ChangeInstanceTypes();
void ChangeInstanceDepths();
