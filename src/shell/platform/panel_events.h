// The window's own panels take some of its events before the game sees them: Ctrl+Shift+F1
// opens the About panel, Ctrl+Shift+F12 the debug window, and the debug window's clicks
// are its own.
#pragma once

union SDL_Event;

// True when a panel took the event: nothing else is done with it.
bool TakePanelEvent(const SDL_Event& event);
