// The game family of built-ins: places and moves of the calling instance, distances,
// paths and motion planning (motion_builtins.cpp), collision queries and the life of
// instances (instance_builtins.cpp), then rooms, the game and saved games (game_builtins.cpp), in
// that registration order.
#pragma once

class CInstance;

void InitGameFunctions();
// The family's parts, in their order.
void InitMotionFunctions();
void InitInstanceFunctions();

// Whether the selector names an active instance: -3 any of the room, -1 self, -2 other,
// an id, or an instance of the object or its descendants.
bool KVTSL_instance_exists(CInstance* self, CInstance* other, int object);
