// The debug window: a bar drawn over the top of the game window's frames, opened with
// Ctrl+Shift+F12 (the window has no menu to hold it), with the buttons Run (the game runs
// on), Pause, Step (one step of a paused game, which then stays paused), Stop (the game
// ends at the next tick, as when its window is closed) and OK (the bar goes). The game
// runs on under it, and clicks on it never reach the game. While a box drawn in the
// window is up, Pause and Step do nothing.
#pragma once

#include "shell/window_dialog.h"

enum DebugWindowButton { kDebugRun, kDebugPause, kDebugStep, kDebugStop, kDebugOK, kDebugButtons };

struct DebugWindowState {
    bool open = false;
    bool taking = false;  // a mouse button went down on the bar: its release is the bar's too
    int pressed = -1;     // the button it went down over (-1: the bar between them)
};
extern DebugWindowState g_DebugWindow;
// Closes the window: the state before it opened.
void DebugWindow_Reset();

void DebugWindow_Open();
void DebugWindow_Close();
// What each button does.
void DebugWindow_Choose(int button);

// The bar's rectangle and its buttons' in a target W pixels wide (origin at the top left).
DialogRect DebugWindow_Bar(int W);
DialogRect DebugWindow_Button(int W, int button);

// The mouse in the game view's pixels, while the window is open: true when the bar takes
// the press (it went down on the bar) or the release (of a press it took); a release over
// the button the press went down on chooses it.
bool DebugWindow_MouseDown(int x, int y);
bool DebugWindow_MouseUp(int x, int y);
