// What a person does to a running program's window on the display the test runs on (the
// X server the suite starts): resize it or close it. The window is found by the process
// that owns it, or by its title.
#pragma once

#include <sys/types.h>

#include <string>

namespace gamerun {

// Resizes the top-level window of the process to w x h; false while it has none.
bool ResizeWindowOf(pid_t pid, int w, int h);
// The X window of the process, 0 while it has none.
unsigned long WindowOf(pid_t pid);
// A top-level dialog window (a message box) titled so (its _NET_WM_NAME), whoever owns it;
// 0 while there is none. The game's own window may carry the same title.
unsigned long DialogTitled(const std::string& title);
// Asks the window of the process to close, as its close button does; false while it has none.
bool CloseWindowOf(pid_t pid);
// Gives the window of the process the input focus and, a moment later, takes it away, as
// a person who clicks the window and then another one; false while it has none.
bool FocusAwayFrom(pid_t pid);

}  // namespace gamerun
