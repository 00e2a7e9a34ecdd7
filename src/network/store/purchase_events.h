// The purchase event queue: the values the store announces (-1 for a change of the store
// state, a catalogue position for a change of that product's state) wait in a ds_queue
// that "iap_event_queue" names, and the step's asynchronous phase raises event other 66
// once for everything that arrived since the last. Values may be raised on any thread;
// the queue itself is only touched on the engine thread.
#pragma once

#include <string>

// Queues a value for event 66.
void KVIAPEvent(int value);
// The controller's way to raise one (the same).
void KVIAPEventM(int value);
// First thing in the asynchronous phase: shows the alerts the store posted and, when
// values arrived since the last time, runs event 66.
void KVIAPEventsDispatch();
// The event queue's id, with every value raised so far in it; -1 before the first.
int IAP_EventQueue();
// An alert for the engine thread to show (from any thread); with RUNNER_UNATTENDED=1 it
// is printed instead.
void Store_PostAlert(const std::string& title, const std::string& text);
