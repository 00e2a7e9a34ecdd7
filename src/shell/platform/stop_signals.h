// The terminate and interrupt signals (a session ending, Ctrl-C in a terminal) end the game
// as closing its window does: running game code stops at its next check, and the main loop
// then ends the game through its ending. A second signal before the first was taken ends
// the process at once, as the signal normally does.
#pragma once

// Installs the handlers (before the window system starts, which then keeps them).
void InstallStopSignals();
// True once a signal came that the main loop has not taken yet; taking it lets game code
// run again (the game's ending runs in full).
bool TakeStopSignal();
