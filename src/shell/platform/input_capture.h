// The window's keyboard and mouse capture: SDL events turned into the runner's key codes,
// mouse buttons and typed text, and the mouse position in the game view's pixels through
// the letterbox. The main thread's event pump feeds it; the input step copies it once per
// step (IO_UpdateM). Both run on the main thread, one after the other, so no lock is
// needed between them.
#pragma once

#include <cstdint>

union SDL_Event;

// The runner's key code of an SDL key (0 for a key the runner has no code for).
int VirtualKeyOfSDLKey(int32_t sdlKey);

// Takes one event of the pump; events that are not keyboard or mouse ones are ignored.
void CaptureInputEvent(const SDL_Event& event);
// Once per engine pass while the game runs: the mouse becomes touch slot 0 of the input
// state (down in the pass a button went down, held while one is held).
void UpdateInputEvents();
// Forgets every captured key (held, went down, went up), as when the message box closes.
void ClearCapturedKeys();
// Back to the start (nothing held, no text).
void ResetInputCapture();

// A window position (SDL's window coordinates) in the game view's pixels, through the
// rectangle the view was last drawn into, and back.
void WindowToGameView(int wx, int wy, int* x, int* y);
void GameViewToWindow(int x, int y, int* wx, int* wy);
