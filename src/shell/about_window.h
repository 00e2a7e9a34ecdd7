// The About panel: the game's name, version and copyright in a platform message box, opened
// with Ctrl+Shift+F1 (the window has no application menu to hold it).
#pragma once

#include <string>

// "<name>\nVersion <major>.<minor>.<build>", then the copyright's line when the game has
// one. The name is the window's title (the game's DisplayName), else the display name of
// the game file's header, else its project name.
std::string AboutText();
// The panel's title: "About <name>".
std::string AboutTitle();
// Shows the panel until it is closed; with nobody there, prints it instead.
void ShowAboutWindow();
