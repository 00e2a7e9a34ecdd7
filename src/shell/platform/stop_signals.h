// The terminate and interrupt signals (a session ending, Ctrl-C in a terminal) end the game
// as closing its window does: running game code stops at its next check, and the main loop
// then ends the game through its ending. A runner held up elsewhere (a long native call, a
// blocking wait) is ended by a watchdog 1.5 s after the signal, which first writes what a
// normal end writes. A second signal before the first was taken ends the process at once,
// as the signal normally does.
#pragma once

// Installs the handlers (before the window system starts, which then keeps them) and the
// watchdog; overdue writes the files of a normal end and gives the exit status.
void InstallStopSignals(int (*overdue)());
// True once a signal came that the main loop has not taken yet; taking it lets game code
// run again (the game's ending runs in full).
bool TakeStopSignal();
// True from the first signal on, taken or not: the runner is ending and shows no more boxes.
bool StopSignalled();
// The signals' own actions again, for a process forked from the runner (async-signal-safe).
void DefaultStopSignals();
