// The window's keyboard and mouse capture: SDL events turned into the runner's key codes,
// mouse buttons and typed text, and the mouse position in the game view's pixels through
// the letterbox. The main thread's event pump feeds it; the input step copies it once per
// step (IO_UpdateM). Both run on the main thread, one after the other, so no lock is
// needed between them.
#pragma once

#include <cstdint>

#include "runtime/input.h"

union SDL_Event;

// What the window captured since the last copy, and what it holds now.
struct InputCaptureState {
    unsigned char keysDown[kKeyCodes] = {};
    unsigned char keysDownEdge[kKeyCodes] = {};  // went down since the last copy
    unsigned char keysUpEdge[kKeyCodes] = {};    // went up since the last copy
    int curKey = 0, lastKey = 0;
    uint16_t lastChar = 0;  // the last value offered to the typed text
    uint16_t typed[kTypedCharacters + 1] = {};
    int typedCount = 0;
    bool repeating = false;  // the last key down was a repeat: the text it types is not taken

    int buttons = 0;                 // a bit per held button (left, right, middle)
    int buttonsDownEdge = 0;         // went down since the last copy
    int buttonsUpEdge = 0;           // went up since the last copy
    int sdlButtonBit[8] = {};        // the bit each SDL button set when it went down
    int lastPressed = 0;             // the button (1-3) that went down last
    bool newMouseDown = false;       // a button went down since the last engine pass
    int wheelUp = 0, wheelDown = 0;  // wheel turns since the last copy
    int mouseX = 0, mouseY = 0;      // in the game view's pixels
    int clickOnTap = 0;              // options: IPAD_OPTIONS / CLICK_ON_TAP; used by nothing here
};
extern InputCaptureState g_InputCapture;
// Back to the start (nothing held, no text).
void InputCapture_Reset();

// The runner's key code of an SDL key (0 for a key the runner has no code for).
int VirtualKeyOfSDLKey(int32_t sdlKey);

// Takes one event of the pump; events that are not keyboard or mouse ones are ignored.
void CaptureInputEvent(const SDL_Event& event);
// Once per engine pass while the game runs: the mouse becomes touch slot 0 of the input
// state (down in the pass a button went down, held while one is held).
void UpdateInputEvents();
// Forgets every captured key (held, went down, went up), as when the message box closes.
void ClearCapturedKeys();

// A window position (SDL's window coordinates) in the game view's pixels, through the
// rectangle the view was last drawn into, and back.
void WindowToGameView(int wx, int wy, int* x, int* y);
void GameViewToWindow(int x, int y, int* wx, int* wy);
