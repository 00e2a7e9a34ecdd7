// The runner's blocking error window.
#pragma once

// Shows the text in a modal error window and waits until it is closed, then
// writes it to the system log (standard error). With RUNNER_UNATTENDED=1 it
// prints the text to standard output instead and returns at once. The window is
// titled "Error", or with the title given (the game's name, for a game's message).
void ShowMessage(const char* text, const char* title = nullptr);

// True when RUNNER_UNATTENDED=1: every dialog answers by itself.
bool Shell_Unattended();

// The platform half: a modal message box; false when none could be shown.
bool ShowMessageBoxM(const char* title, const char* text);
// The platform half of the dialogs: a modal box with the labels as its buttons; the
// index of the one chosen, -1 when none could be shown or it was closed without one.
int ShowButtonBoxM(const char* title, const char* text, const char* const* labels, int count);
