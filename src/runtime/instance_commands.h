// The commands that act on instances: the collision questions over a set of instances
// (an object argument as InstanceSet_Visit reads it), moves by contact, bounce, snap and
// wrap rules, and the creation, destruction and change of instances. The built-ins, the
// action library and the motion planners call them; a null instance answers "none".
#pragma once

class CInstance;

// ---- Questions over a set (the first member that the test meets, or null) ----
// With notMe, self is never the answer.
CInstance* Command_CollisionPoint(CInstance* self, float x, float y, int object, bool precise, bool notMe);
CInstance* Command_CollisionRectangle(CInstance* self, float x1, float y1, float x2, float y2, int object, bool precise,
                                      bool notMe);
// The ellipse inscribed in the rectangle; circles too.
CInstance* Command_CollisionEllipse(CInstance* self, float x1, float y1, float x2, float y2, int object, bool precise,
                                    bool notMe);
CInstance* Command_CollisionLine(CInstance* self, float x1, float y1, float x2, float y2, int object, bool precise,
                                 bool notMe);
// Live members; for an object also the instances changed into exactly it this phase.
int Command_InstanceNumber(int object);
// The first member whose precise point test holds.
CInstance* Command_InstancePosition(float x, float y, int object);
bool Command_ObjectAt(float x, float y, int object);
// By the distance to the member's position; an id gives null. Nearest finds nothing
// 10000 pixels away or farther; ties keep the earlier member.
CInstance* Command_InstanceNearest(float x, float y, int object);
CInstance* Command_InstanceFurthest(float x, float y, int object);
// The first member that self placed at (x, y) would meet (precise).
CInstance* Command_InstancePlace(CInstance* self, float x, float y, int object);
bool Command_IsMeeting(CInstance* self, int object, float x, float y);
// Self placed at (x, y) meets no instance (empty) or no solid instance (free).
bool Command_IsEmpty(CInstance* self, float x, float y);
bool Command_IsFree(CInstance* self, float x, float y);

// ---- Moves of self (all: every instance blocks, else only solid ones) ----
void Command_Snap(CInstance* self, float hsnap, float vsnap);
void Command_Wrap(CInstance* self, bool horizontal, bool vertical);
void Command_MoveTowards(CInstance* self, float x, float y, float speed);
// A maximum of 0 or less moves at most 1000 pixels.
void Command_MoveContact(CInstance* self, float direction, float maximum, bool all);
void Command_MoveOutside(CInstance* self, float direction, float maximum, bool all);
void Command_Bounce(CInstance* self, bool advanced, bool all);

// ---- Instance life ----
// A new instance of the running room with its create event run; null (after a report)
// for an object that does not exist.
CInstance* Command_Create(int object, float x, float y);
// Runs the destroy event once and marks the instance for removal after the step.
void Command_Destroy(CInstance* inst);
void Command_Change(CInstance* inst, int object, bool performEvents);
void Command_DestroyAt(float x, float y);
void Command_ChangeAt(float x, float y, int object, bool performEvents);
void Command_SetSprite(CInstance* inst, int sprite);
