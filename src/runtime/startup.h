// The runner's start-up and shutdown: the order in which it comes up (command line,
// memory manager, unit initialisers, the game file, the built-in registration, window,
// graphics, the VM, the game's preparation and the first room) and goes down. The shell
// drives it through Mac_Startup once, Mac_Process every tick and Mac_End at the end.
#pragma once

// The whole start-up. Failures are reported on the debug console and leave Run_Running
// clear with g_ExitStatus non-zero.
void Mac_Startup();
// One engine tick; the room speed (60 without a room or once the game has ended).
int Mac_Process();
// Ends the game: with Run_Running clear, the room-end and game-end events run and every
// room is destroyed; then input and sound are closed.
void Mac_End();
void EndOfGame();
// What the end of a game writes (the high-score table, the INI document left open), once
// in the process, from whichever thread ends it first: EndOfGame, or the stop signals'
// watchdog when the main thread is held up.
void EndOfGame_WriteFiles();

// The unit initialisers in their fixed order.
bool Init();
// From reading the game file to the start of the first room; false when start-up stopped.
bool BeginToEnd();
// Loads and prepares the game and starts the run; false when it could not.
bool DoTheWork();
// The unit teardown, after Mac_End: files the units keep are written, tables and the
// device are released.
void Quit();

// Platform hooks that do nothing on this platform.
void DrawLogo();
void ProcessMessages();
void INITIALIZE_PlatformSpecific();
void FINALIZE_PlatformSpecific();

// What the process ends with: 0, or 1 once start-up has failed or an error ended the game.
extern int g_ExitStatus;
