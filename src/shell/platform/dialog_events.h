// The events a box drawn in the game window needs while it blocks the main loop: the
// mouse, typed text and the keys that answer it. The window's close request is put back
// for the main loop to see.
#pragma once

#include <string>
#include <vector>

// One change to the text fields, in the order the person made them.
struct DialogEdit {
    enum Kind { TYPE, ERASE, NEXT_FIELD } kind;
    std::string text;  // what was typed (UTF-8), for TYPE
};

struct DialogEvents {
    float mouseX = -1, mouseY = -1;  // in window pixels
    bool held = false;               // a mouse button is held after the events
    bool pressed = false;            // a mouse button went down during them
    std::vector<DialogEdit> edits;
    bool enter = false, escape = false;
    bool closeRequested = false;
};

// Reads every waiting event; each also does what the main loop's pump does with it
// (game controllers still fill their slots, the window's focus is still reported).
DialogEvents PumpDialogEvents();
// Typed text arrives only between these.
void StartDialogTextInput();
void StopDialogTextInput();
// Puts a quit request back into the queue for the main loop.
void RepostQuit();
void DialogSleep(int milliseconds);
