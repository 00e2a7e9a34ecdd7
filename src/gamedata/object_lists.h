// The per-event object lists and the collision pairs that the step dispatch walks:
// derived from the objects' event tables through their parents, rebuilt at game start
// and whenever parents or events change.
#pragma once

#include <vector>

constexpr int OBJECT_EVENT_NUMBERS = 256;

// For event (type, number): every object index, ascending, whose own or inherited
// table handles it. Built for create, destroy and draw number 0, alarms 0..12, steps
// 0..16, and keyboard, mouse, other, key press and key release 0..128.
extern std::vector<int> obj_has_event[12][OBJECT_EVENT_NUMBERS];
extern int obj_numb_event[12][OBJECT_EVENT_NUMBERS];

// (first, second): first or an ancestor handles collisions with second or an ancestor
// of it; each unordered pair once, in the order found.
struct RCollisionPair {
    int first;
    int second;
};
extern std::vector<RCollisionPair> obj_col_pairs;
extern int obj_col_numb;
// Moves on whenever the lists are made again (the event tables or parents changed), so
// that what was worked out from the tables knows when it is out of date.
extern int obj_lists_generation;

void Create_Object_Lists();
void CreateColPairs();
void FINALIZE_Object_Lists();
