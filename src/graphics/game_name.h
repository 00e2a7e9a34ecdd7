// The game's name and copyright as the window and the About panel show them.
#pragma once

extern char* g_pWindowTitle;  // managed; null until a game names itself
extern char* g_pCopyright;    // managed; null until set

// Strips the quotes (a text that begins with a double quote loses it and its last
// character) and titles the window with the text.
void PropagateGameName(const char* text);
// Strips the quotes in the same way and keeps the text for the About panel.
void PropagateCopyright(const char* text);
