// Running object events from game code.
#pragma once

class CInstance;

// Runs event (type, number) of self's object for self and other; nothing for
// a null instance or an event the object does not have.
void Perform_Event(CInstance* self, CInstance* other, int type, int number);
// Finds event (type, number) from `object` up its parent chain and runs it for
// self and other, with the current object and event set to it meanwhile.
void Perform_Event_Object(CInstance* self, CInstance* other, int object, int type, int number);
