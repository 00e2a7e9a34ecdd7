// The game family of built-ins: places and moves of the calling instance, distances,
// paths and motion planning (motion_builtins.cpp), collision queries and the life of
// instances (instance_builtins.cpp), then rooms, the game and saved games (game_builtins.cpp), in
// that registration order.
#pragma once

#include <vector>

class CInstance;

void InitGameFunctions();
// The family's parts, in their order.
void InitMotionFunctions();
void InitInstanceFunctions();

// Whether the selector names an active instance: -3 any of the room, -1 self, -2 other,
// an id, or an instance of the object or its descendants.
bool KVTSL_instance_exists(CInstance* self, CInstance* other, int object);

// The scratch list shared by the activation built-ins, filled afresh by each call (so
// each overwrites the other's result): every active instance of the current room (its
// active list, then instances activated earlier in the phase), or every deactivated
// instance that is not marked.
std::vector<CInstance*>& GetActiveList();
std::vector<CInstance*>& GetDeactiveList();

// Moves self to the first of at most `attempts` random free places that keep its box
// inside the room, snapped to multiples of the snaps from 1; an axis whose range is
// empty takes its lower end. Nothing moves when every attempt is blocked.
void MoveRandom(CInstance* self, int hsnap, int vsnap, int attempts);
// Whether self lies on the grid of each snap above 0 (within 0.001); a snap of 0 or less
// passes its axis.
bool PlaceSnapped(const CInstance* self, double hsnap, double vsnap);
