// The main window as start-up uses it: opened with the game's size, fitted to it and
// shown with the splash, and the game view that presents every frame in it.
#pragma once

class KVGLView;

// Opens the window of the game's size and shows it (DisplayMainWindow); false when
// no window could be opened.
bool CreateMainWindow(int width, int height);
// Fits the window to the game's size and shows it with the splash.
void DisplayMainWindow();
// The game view's render size becomes the game's size; the window's content takes that
// size, shrunk in proportion where the screen is smaller.
void UpdateRoomSize();
// Draws the splash frames and applies the game's window flags (full screen, pixel
// interpolation, cursor, vertical sync, resizing).
void MakeVisibleAndDisplaySplash();
void DestroyMainWindow();
// The game view; null until the window is open.
KVGLView* GameView();
