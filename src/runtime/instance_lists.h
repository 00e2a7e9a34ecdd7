// The instances that game code reaches through a selector: the current room's active
// list, an object's instances together with its descendants', and the instances whose
// object changed during the step and that have not joined the new object's lists yet.
#pragma once

#include "gamedata/object.h"
#include "runtime/instance.h"
#include "runtime/live_room.h"
#include "runtime/main_loop.h"
#include "runtime/run_state.h"

#include <vector>

// Visits the current room's active instances in list order until visit returns true;
// true when it did. Each successor is taken before its instance is visited.
template <class Visit>
bool Room_VisitActive(Visit visit)
{
    if (g_Run.Run_Room == nullptr) return false;
    for (CInstance* inst = g_Run.Run_Room->m_Active.GetFirst(); inst != nullptr;) {
        CInstance* next = inst->m_pNext;
        if (visit(inst)) return true;
        inst = next;
    }
    return false;
}

// Visits the instances of the object and its descendants in the order they joined
// (the successor taken first) until visit returns true; true when it did. Nothing for
// an index that names no object.
template <class Visit>
bool Object_VisitListed(int index, Visit visit)
{
    const CObjectTS* object = Object_Data(index);
    if (object == nullptr) return false;
    for (auto* node = object->m_InstancesRecursive.GetFirst(); node != nullptr;) {
        auto* next = node->next;
        if (visit(node->item)) return true;
        node = next;
    }
    return false;
}

// Whether the object's with-descendants list holds the instance: the instance's listed
// object is the object or one of its descendants. Holds while
// g_ObjectTable.listsFollowParents does.
inline bool Object_HoldsInstance(const CObjectTS* object, const CInstance* inst)
{
    int steps = g_ObjectTable.number + 1;
    for (const CObjectTS* o = inst->m_pListedObject; o != nullptr && steps-- > 0; o = o->m_pParent)
        if (o == object) return true;
    return false;
}

// The same, then the instances changed into exactly this object during the phase.
template <class Visit>
bool Object_VisitInstances(int index, Visit visit)
{
    if (Object_VisitListed(index, visit)) return true;
    for (CInstance* inst : g_MainLoop.g_InstanceChangeArray)
        if (inst->i_objectindex == index && visit(inst)) return true;
    return false;
}

// An object argument of the collision and instance commands: -3 every instance of the
// current room in list order, 100000 and above the one instance of that id, any other
// value the instances of that object and its descendants in the order they joined.
// Visits the members that are neither marked nor deactivated until visit returns true;
// true when it did.
template <class Visit>
bool InstanceSet_Visit(int o, Visit visit)
{
    auto live = [&](CInstance* inst) { return !inst->i_marked && !inst->i_deactivated && visit(inst); };
    if (o == INSTANCE_ALL) return Room_VisitActive(live);
    if (o >= INSTANCE_ID_BASE) {
        CInstance* inst = Instance_Find(o);
        return inst != nullptr && live(inst);
    }
    return Object_VisitListed(o, live);
}

// The first member of the set for which test holds, or null.
template <class Test>
CInstance* InstanceSet_Find(int o, Test test)
{
    CInstance* found = nullptr;
    InstanceSet_Visit(o, [&](CInstance* inst) {
        if (!test(inst)) return false;
        found = inst;
        return true;
    });
    return found;
}

// The selectors self (-1) and other (-2) as the ids of those instances when they exist;
// every other selector as it is.
inline int Instance_SelfOrOtherId(const CInstance* self, const CInstance* other, int selector)
{
    if (selector == INSTANCE_SELF && self != nullptr) return self->i_id;
    if (selector == INSTANCE_OTHER && other != nullptr) return other->i_id;
    return selector;
}
