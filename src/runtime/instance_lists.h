// The instances that game code reaches through a selector: the current room's
// active list, each object's instance list and the instances whose object
// changed during the step. Minimal until rooms and objects land: plain lists
// that the room and object units replace with their own.
#pragma once

#include "runtime/instance.h"

#include <vector>

// The current room's active instances in list order (empty without a room).
extern std::vector<CInstance*> g_RoomActiveInstances;
// Instances whose object was changed this step and that are not yet in the new object's list.
extern std::vector<CInstance*> g_InstanceChangeArray;
// Instances whose object was changed this step, to be refiled under their new depth.
extern std::vector<CInstance*> g_InstanceChangeDepth;
// The instance list of an object in list order; null when there is no such object.
std::vector<CInstance*>* Object_InstanceList(int objectIndex);
