// Running object events: a raised event finds its handler from the instance's object up
// the parent chain (a collision also through the other object's ancestors) and runs it,
// nested at most 32 deep; timeline moments; the action libraries' initialisation code.
#pragma once

class CEvent;
class CInstance;

// How deep performs may nest before the runner takes it for endless recursion.
constexpr int EVENT_NESTING_LIMIT = 32;

// The handler of (type, number) as seen from the object, with the index of the object
// that owns it in *owner; null when there is none.
CEvent* Find_Event(int object, int type, int number, int* owner);
// Runs the handler found from `object` on self with other, with the current object and
// event set to its owner, type and number meanwhile. Nothing while a room change is
// pending or when there is no handler.
void Perform_Event_Object(CInstance* self, CInstance* other, int object, int type, int number);
// Runs a handler already found (Find_Event) as Perform_Event_Object does.
void Perform_Found_Event(CInstance* self, CInstance* other, CEvent* event, int owner, int type, int number);
// The same from self's own object; nothing for a null self.
void Perform_Event(CInstance* self, CInstance* other, int type, int number);
// Raises the event on every instance of the current room in list order, each as self
// and other; marked and deactivated instances are skipped.
void Perform_Event_All(int type, int number);
// Runs moment `moment` (an index) of the timeline on self with other; not counted
// towards the nesting limit.
void Perform_Event_TimeLine(CInstance* self, CInstance* other, int timeline, int moment);

// Runs each library initialisation text once (the table is empty unless filled).
void Library_Execute_InitCode();
void FINALIZE_Event_Action();
