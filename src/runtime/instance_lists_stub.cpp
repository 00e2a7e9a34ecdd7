// Minimal instance lists until the room and object units land.
#include "runtime/instance_lists.h"

#include <cstddef>

#include "gamedata/resource_lookup.h"
#include "runtime/instance.h"

// Holds instance lists as global vectors and hands out one per existing object index, created
// empty on demand.
std::vector<CInstance*> g_RoomActiveInstances;
std::vector<CInstance*> g_InstanceChangeArray;
std::vector<CInstance*> g_InstanceChangeDepth;

namespace {
std::vector<std::vector<CInstance*>> g_objectInstances;
}

std::vector<CInstance*>* Object_InstanceList(int objectIndex)
{
    if (!Object_Exists(objectIndex)) return nullptr;
    // Index 5 grows an empty table to six lists; growing can invalidate list pointers returned
    // earlier.
    if (static_cast<size_t>(objectIndex) >= g_objectInstances.size()) g_objectInstances.resize(objectIndex + 1);
    return &g_objectInstances[objectIndex];
}
