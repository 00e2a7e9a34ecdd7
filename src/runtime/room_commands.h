// The commands that ask the main loop for a room change or the end of the game: each
// sets the pending room change, which the frame acts on after its step. And the
// screenshot of the window.
#pragma once

// Goes to room r; a room that does not exist is a fatal error.
void Command_GotoRoom(int room, int transition);
void Command_PreviousRoom(int transition);
void Command_NextRoom(int transition);
// The current room again.
void Command_CurrentRoom(int transition);
void Command_EndGame();
void Command_RestartGame();
// Writes the window's region as a PNG file; an empty name is reported.
void Command_ScreenShot(const char* name);
