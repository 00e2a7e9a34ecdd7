// Minimal event running until objects and their event tables land: no object
// has events yet, so there is nothing to run. The object events unit replaces
// this file.
#include "runtime/events.h"

void Perform_Event(CInstance*, CInstance*, int, int) {}

void Perform_Event_Object(CInstance*, CInstance*, int, int, int) {}
