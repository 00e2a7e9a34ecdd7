// The runner's blocking error window, which every layer may open. The window
// system's message box is the shell's, which hands it down at start-up
// (Message_SetBox); until then the text is printed.
#pragma once

// Shows the text in a modal error window and waits until it is closed, then
// writes it to the system log (standard error). With RUNNER_UNATTENDED=1, or
// without a message box, it prints the text to standard output instead and
// returns at once. The window is titled "Error", or with the title given (the
// game's name, for a game's message).
void ShowMessage(const char* text, const char* title = nullptr);

// True when RUNNER_UNATTENDED=1: every dialog answers by itself.
bool Shell_Unattended();

// A modal message box with a title: false when none could be shown.
typedef bool (*MessageBoxHook)(const char* title, const char* text);
// Installs the box that messages use (null: none); returns the one it replaces.
MessageBoxHook Message_SetBox(MessageBoxHook box);
// Shows the box and waits until it is closed; false when it was not shown
// (RUNNER_UNATTENDED=1, no box, or the box failed), and the caller prints the text.
bool Message_ShowBox(const char* title, const char* text);
