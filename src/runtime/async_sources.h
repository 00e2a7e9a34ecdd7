// The sources of asynchronous events above the runtime (the store's purchases, the
// finished HTTP requests with the dialogs' answers): each hands the runtime what runs its
// pending events in the step's asynchronous phase and what a game restart forgets. The
// networking family adds them when it registers.
#pragma once

struct AsyncEventSource {
    void (*dispatch)();  // runs the events that arrived since the last step
    void (*restart)();   // forgets what is pending when the game restarts; null: nothing
};

// Adds a source after those there; a source already there (the same dispatch) keeps its
// place.
void Async_AddSource(const AsyncEventSource& source);
// Each source's dispatch, in the order they were added.
void Async_DispatchSources();
// Each source's restart, in the same order.
void Async_RestartSources();
