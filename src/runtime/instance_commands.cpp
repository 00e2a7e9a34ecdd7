// The life of instances while the game runs: creation with the create event, destruction
// with the destroy event (removal follows after the step), object and sprite changes,
// and destroying or changing whatever lies at a point.
#include "runtime/instance_commands.h"

#include "gamedata/object.h"
#include "gamedata/sprite.h"
#include "runtime/broad_phase.h"
#include "runtime/event_dispatch.h"
#include "runtime/events.h"
#include "runtime/instance.h"
#include "runtime/instance_lists.h"
#include "runtime/live_room.h"
#include "runtime/run_state.h"
#include "script/error.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

void Report(const char* text, int number) { Error_Show_Action((text + std::to_string(number)).c_str(), false); }

// False after the report when the object does not exist.
bool ChangeTargetExists(int object)
{
    if (Object_Exists(object)) return true;
    Report("Asking to change into non-existing object: ", object);
    return false;
}

void Change(CInstance* inst, int object, bool performEvents)
{
    if (object == inst->i_objectindex) return;
    if (performEvents && !inst->i_destroyed) Perform_Event(inst, inst, EVENT_DESTROY, 0);
    inst->ChangeObjectIndex(object);
    if (performEvents) Perform_Event(inst, inst, EVENT_CREATE, 0);
}

// act(inst) for every instance of the room list that a walk of the list (taking each
// successor before acting) reaches and whose box holds (x, y), in the list's order. act
// answers whether it changed anything (its events may have moved, made or changed any
// instance): the instances are found again then, from the successor the walk would go on
// with, or the walk goes on as a plain one from there when the broad phase cannot tell.
template <class Act>
void VisitAt(float x, float y, Act act)
{
    auto plain = [&](CInstance* from) {
        for (CInstance* inst = from; inst != nullptr;) {
            CInstance* next = inst->m_pNext;
            act(inst);
            inst = next;
        }
    };
    BroadPhaseFound found;
    std::vector<CInstance*>& near = found.list;
    tagKVRECT area;
    if (g_Run.Run_Room == nullptr) return;
    if (!BroadPhase_AreaOf(x, y, x, y, &area) || !BroadPhase_Members(INSTANCE_ALL, area, false, near)) {
        plain(g_Run.Run_Room->m_Active.GetFirst());
        return;
    }
    for (size_t i = 0; i < near.size();) {
        CInstance* inst = near[i++];
        CInstance* next = inst->m_pNext;
        if (!act(inst) || !BroadPhase_Stale()) continue;
        if (next == nullptr) return;
        if (!BroadPhase_Members(INSTANCE_ALL, area, false, near)) {
            plain(next);
            return;
        }
        // The list is ordered by (filing depth, filing order): the walk goes on from next.
        const float depth = next->i_sort_depth;
        const uint64_t order = next->m_listOrder;
        near.erase(std::remove_if(near.begin(), near.end(),
                                  [&](const CInstance* m) {
                                      return m->i_sort_depth != depth ? m->i_sort_depth < depth
                                                                      : m->m_listOrder < order;
                                  }),
                   near.end());
        i = 0;
    }
}

}  // namespace

CInstance* Command_Create(int object, float x, float y)
{
    if (!Object_Exists(object)) {
        Report("Creating instance for non-existing object: ", object);
        return nullptr;
    }
    if (g_Run.Run_Room == nullptr) return nullptr;
    CInstance* inst = g_Run.Run_Room->AddInstance(x, y, object);
    Perform_Event(inst, inst, EVENT_CREATE, 0);
    inst->i_created = true;
    return inst;
}

void Command_Destroy(CInstance* inst)
{
    if (inst == nullptr || inst->i_destroyed) return;
    inst->i_destroyed = true;
    Perform_Event(inst, inst, EVENT_DESTROY, 0);
    inst->i_marked = true;
}

void Command_Change(CInstance* inst, int object, bool performEvents)
{
    if (!ChangeTargetExists(object) || inst == nullptr) return;
    Change(inst, object, performEvents);
}

void Command_DestroyAt(float x, float y)
{
    VisitAt(x, y, [&](CInstance* inst) {
        if (!inst->Collision_Point(x, y, true)) return false;
        Command_Destroy(inst);
        return true;
    });
}

void Command_ChangeAt(float x, float y, int object, bool performEvents)
{
    if (!ChangeTargetExists(object)) return;
    VisitAt(x, y, [&](CInstance* inst) {
        if (!inst->Collision_Point(x, y, true)) return false;
        Change(inst, object, performEvents);
        return true;
    });
}

void Command_SetSprite(CInstance* inst, int sprite)
{
    if (!Sprite_Exists(sprite)) {
        Report("Setting instance to non-existing sprite: ", sprite);
        return;
    }
    if (inst != nullptr) inst->SetSpriteIndex(sprite);
}
