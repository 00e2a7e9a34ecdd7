// The instances that game code reaches through a selector: the current room's active
// list, an object's instances together with its descendants', and the instances whose
// object changed during the step and that have not joined the new object's lists yet.
#pragma once

#include "gamedata/object.h"
#include "gamedata/room.h"
#include "runtime/instance.h"
#include "runtime/main_loop.h"
#include "runtime/run_state.h"

#include <vector>

// Instances whose object was changed this phase, relinked after it.
inline std::vector<CInstance*>& g_InstanceChangeArray = g_MainLoop.g_InstanceChangeArray;
// Instances whose object was changed this phase, to be refiled under their new depth.
inline std::vector<CInstance*>& g_InstanceChangeDepth = g_MainLoop.g_InstanceChangeDepth;
// Instances whose deactivated flag changed this phase; the room's lists follow after it.
inline std::vector<CInstance*>& g_InstanceActivateDeactive = g_MainLoop.g_InstanceActivateDeactive;

// Visits the current room's active instances in list order until visit returns true;
// true when it did. Each successor is taken before its instance is visited.
template <class Visit>
bool Room_VisitActive(Visit visit)
{
    if (Run_Room == nullptr) return false;
    for (CInstance* inst = Run_Room->m_Active.GetFirst(); inst != nullptr;) {
        CInstance* next = inst->m_pNext;
        if (visit(inst)) return true;
        inst = next;
    }
    return false;
}

// Visits the instances of the object and its descendants in the order they joined,
// then those changed into exactly this object during the phase, until visit returns
// true; true when it did. Nothing for an index that names no object.
template <class Visit>
bool Object_VisitInstances(int index, Visit visit)
{
    const CObjectTS* object = Object_Data(index);
    if (object == nullptr) return false;
    for (auto* node = object->m_InstancesRecursive.GetFirst(); node != nullptr;) {
        auto* next = node->next;
        if (visit(node->item)) return true;
        node = next;
    }
    for (CInstance* inst : g_InstanceChangeArray)
        if (inst->i_objectindex == index && visit(inst)) return true;
    return false;
}
