// The game's name and copyright as the window and the About panel show them.
#pragma once

extern char* g_pWindowTitle;  // managed; null until a game names itself
extern char* g_pCopyright;    // managed; null until set

// Strips surrounding double quotes and titles the window and menus with the text.
void PropagateGameName(const char* text);
// Strips one pair of surrounding double quotes and hands the text to the About panel.
void PropagateCopyright(const char* text);
