// The game built-ins that ask about instances and make, copy, change and destroy them:
// the collision queries, finding and counting, the instance at a place, and the life of
// instances. The middle rows of the game family.
#include "runtime/game_builtins.h"

#include "gamedata/object.h"
#include "gamedata/sprite.h"
#include "runtime/event_dispatch.h"
#include "runtime/events.h"
#include "runtime/instance.h"
#include "runtime/instance_commands.h"
#include "runtime/instance_lists.h"
#include "runtime/live_room.h"
#include "runtime/run_state.h"
#include "script/builtin_args.h"
#include "script/error.h"
#include "script/function_registry.h"

#include <unordered_set>
#include <vector>

namespace {

bool Active(const CInstance* inst) { return inst != nullptr && !inst->i_marked && !inst->i_deactivated; }

// The id of a found instance, noone for none.
void InstanceResult(RValue& result, const CInstance* inst)
{
    Result_Real(result, inst != nullptr ? inst->i_id : INSTANCE_NOONE);
}

// ---- Collision queries: (shape..., object, precise, notme) ----

BUILTIN(F_CollisionPoint)
{
    InstanceResult(result,
                   Command_CollisionPoint(self, Arg_Float(argc, args, 0), Arg_Float(argc, args, 1),
                                          Arg_Round(argc, args, 2), Arg_Flag(argc, args, 3), Arg_Flag(argc, args, 4)));
}

// The four-corner shapes.
template <CInstance* (*Command)(CInstance*, float, float, float, float, int, bool, bool)>
void CollisionShape(RValue& result, CInstance* self, int argc, RValue* args)
{
    InstanceResult(result, Command(self, Arg_Float(argc, args, 0), Arg_Float(argc, args, 1), Arg_Float(argc, args, 2),
                                   Arg_Float(argc, args, 3), Arg_Round(argc, args, 4), Arg_Flag(argc, args, 5),
                                   Arg_Flag(argc, args, 6)));
}

BUILTIN(F_CollisionRectangle) { CollisionShape<Command_CollisionRectangle>(result, self, argc, args); }
BUILTIN(F_CollisionEllipse) { CollisionShape<Command_CollisionEllipse>(result, self, argc, args); }
BUILTIN(F_CollisionLine) { CollisionShape<Command_CollisionLine>(result, self, argc, args); }

BUILTIN(F_CollisionCircle)
{
    const float x = Arg_Float(argc, args, 0), y = Arg_Float(argc, args, 1), r = Arg_Float(argc, args, 2);
    InstanceResult(result, Command_CollisionEllipse(self, x - r, y - r, x + r, y + r, Arg_Round(argc, args, 3),
                                                    Arg_Flag(argc, args, 4), Arg_Flag(argc, args, 5)));
}

// ---- Finding and counting ----

// The n-th active instance (from 0) of the room's active list, of an object or of an id.
BUILTIN(F_InstanceFind)
{
    Result_Real(result, INSTANCE_NOONE);
    const int object = Arg_Trunc(argc, args, 0), n = Arg_Trunc(argc, args, 1);
    if (object >= INSTANCE_ID_BASE) {
        if (n == 0 && Active(Instance_Find(object))) Result_Real(result, object);
        return;
    }
    int count = 0;
    auto nth = [&](CInstance* inst) {
        if (!Active(inst)) return false;
        if (count++ != n) return false;
        Result_Real(result, inst->i_id);
        return true;
    };
    if (object == INSTANCE_ALL)
        Room_VisitActive(nth);
    else
        Object_VisitListed(object, nth);
}

BUILTIN(F_InstanceExists) { Result_Bool(result, KVTSL_instance_exists(self, other, Arg_Trunc(argc, args, 0))); }

BUILTIN(F_InstanceNumber)
{
    const int object = Arg_Round(argc, args, 0);
    if (object == INSTANCE_SELF || object == INSTANCE_OTHER)
        Result_Bool(result, Active(object == INSTANCE_SELF ? self : other));
    else
        Result_Real(result, Command_InstanceNumber(object));
}

// (x, y, object) queries that answer an instance.
template <CInstance* (*Command)(float, float, int)>
void InstanceAt(RValue& result, int argc, RValue* args)
{
    InstanceResult(result, Command(Arg_Float(argc, args, 0), Arg_Float(argc, args, 1), Arg_Trunc(argc, args, 2)));
}

BUILTIN(F_InstancePosition) { InstanceAt<Command_InstancePosition>(result, argc, args); }
BUILTIN(F_InstanceNearest) { InstanceAt<Command_InstanceNearest>(result, argc, args); }
BUILTIN(F_InstanceFurthest) { InstanceAt<Command_InstanceFurthest>(result, argc, args); }

BUILTIN(F_InstancePlace)
{
    InstanceResult(result, Command_InstancePlace(self, Arg_Float(argc, args, 0), Arg_Float(argc, args, 1),
                                                 Arg_Trunc(argc, args, 2)));
}

// ---- Instance life ----

BUILTIN(F_InstanceCreate)
{
    Result_Real(result, -1);
    if (Arg_IsText(argc, args, 0) || Arg_IsText(argc, args, 1) || Arg_IsText(argc, args, 2)) {
        Error_Show_Action("instance_create( ) error: Illegal type", false);
        return;
    }
    if (CInstance* inst = Command_Create(Arg_Trunc(argc, args, 2), Arg_Float(argc, args, 0), Arg_Float(argc, args, 1)))
        Result_Real(result, inst->i_id);
}

// A new instance of self's object with self's whole state but an id of its own.
BUILTIN(F_InstanceCopy)
{
    if (g_Run.Run_Room == nullptr) return;
    CInstance* copy = g_Run.Run_Room->AddInstance(self->i_x, self->i_y, self->i_objectindex);
    const int id = copy->i_id;
    copy->Assign(self, true);
    copy->i_id = id;
    // Filed under the object's depth by AddInstance: a depth of its own is refiled after
    // the phase, as a depth change is.
    if (copy->i_depth != copy->i_sort_depth) g_MainLoop.g_InstanceChangeDepth.push_back(copy);
    if (Arg_FlagFloat(argc, args, 0)) {
        Perform_Event(copy, copy, EVENT_CREATE, 0);
        copy->i_created = true;
    }
    Result_Real(result, id);
}

BUILTIN(F_InstanceChange) { Command_Change(self, Arg_Trunc(argc, args, 0), Arg_Flag(argc, args, 1)); }
BUILTIN(F_InstanceDestroy) { Command_Destroy(self); }
BUILTIN(F_InstanceSprite) { Command_SetSprite(self, Arg_Trunc(argc, args, 0)); }

BUILTIN(F_PositionEmpty)
{
    Result_Bool(result, !Command_ObjectAt(Arg_Float(argc, args, 0), Arg_Float(argc, args, 1), INSTANCE_ALL));
}

BUILTIN(F_PositionMeeting)
{
    const int object = Instance_SelfOrOtherId(self, other, Arg_Trunc(argc, args, 2));
    Result_Bool(result, Command_ObjectAt(Arg_Float(argc, args, 0), Arg_Float(argc, args, 1), object));
}

BUILTIN(F_PositionDestroy) { Command_DestroyAt(Arg_Float(argc, args, 0), Arg_Float(argc, args, 1)); }

BUILTIN(F_PositionChange)
{
    Command_ChangeAt(Arg_Float(argc, args, 0), Arg_Float(argc, args, 1), Arg_Trunc(argc, args, 2),
                     Arg_Flag(argc, args, 3));
}

// ---- Activation ----

// The scratch list of GetActiveList and GetDeactiveList: emptied at every use, so each
// call overwrites the other's result; it only grows.
std::vector<CInstance*>& ScratchList()
{
    static std::vector<CInstance*> list;
    return list;
}

// The room's active list, then its deactivated one (instances activated earlier in the
// phase), keeping the instances the filter takes. An instance is in exactly one of the
// two lists, once, so the scratch list never holds it twice.
template <class Take>
std::vector<CInstance*>& FillScratch(Take take)
{
    std::vector<CInstance*>& list = ScratchList();
    list.clear();
    if (g_Run.Run_Room == nullptr) return list;
    for (CInstance* inst = g_Run.Run_Room->m_Active.GetFirst(); inst != nullptr; inst = inst->m_pNext)
        if (take(inst)) list.push_back(inst);
    for (CInstance* inst = g_Run.Run_Room->m_Deactive.GetFirst(); inst != nullptr; inst = CInstanceChain::NextOf(inst))
        if (take(inst)) list.push_back(inst);
    return list;
}

// Files the instance in the phase's list of changed activations. The room's lists are
// rebuilt from the flags after the phase whenever the list is not empty, so an instance
// filed twice costs one entry more and nothing else.
void QueueActivationChange(CInstance* inst) { g_MainLoop.g_InstanceActivateDeactive.push_back(inst); }

// The flag changes at once; the room's lists follow after the phase.
void SetDeactivated(CInstance* inst, bool deactivated)
{
    QueueActivationChange(inst);
    inst->i_deactivated = deactivated;
}

// Walks the scratch list by index, re-reading its size at each step.
template <class Pick>
void SetEach(std::vector<CInstance*>& list, bool deactivated, Pick pick)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (pick(list[i])) SetDeactivated(list[i], deactivated);
}

bool Any(const CInstance*) { return true; }

// Outside the rectangle by its box, or by its position when it has no sprite or mask;
// touching counts as inside.
bool OutsideRegion(CInstance* inst, float left, float top, float right, float bottom)
{
    if (Sprite_Exists(inst->i_sprite_index) || Sprite_Exists(inst->i_mask_index)) {
        const tagKVRECT& box = inst->GetBoundingBox();
        return left > box.right || box.left > right || top > box.bottom || box.top > bottom;
    }
    return left > inst->i_x || inst->i_x > right || top > inst->i_y || inst->i_y > bottom;
}

// (left, top, width, height, inside): the instances of the list inside the region, or
// outside it.
void SetRegion(std::vector<CInstance*>& list, bool deactivated, int argc, RValue* args)
{
    const float left = Arg_Float(argc, args, 0), top = Arg_Float(argc, args, 1);
    const float right = left + Arg_Float(argc, args, 2), bottom = top + Arg_Float(argc, args, 3);
    const bool inside = Arg_FlagFloat(argc, args, 4);
    SetEach(list, deactivated,
            [&](CInstance* inst) { return OutsideRegion(inst, left, top, right, bottom) != inside; });
}

// Self back after a deactivation of everything around it.
void KeepSelf(CInstance* self, bool notme)
{
    if (self != nullptr && notme && !self->i_marked && self->i_deactivated) SetDeactivated(self, false);
}

BUILTIN(F_InstanceDeactivateAll)
{
    SetEach(GetActiveList(), true, Any);
    KeepSelf(self, Arg_Flag(argc, args, 0));
}

// Exactly the object's instances: those of its descendants stay active.
BUILTIN(F_InstanceDeactivateObject)
{
    const int object = Arg_Round(argc, args, 0);
    if (object == INSTANCE_ALL) {
        SetEach(GetActiveList(), true, Any);
    } else if (object == INSTANCE_SELF || object == INSTANCE_OTHER) {
        if (CInstance* inst = object == INSTANCE_SELF ? self : other) SetDeactivated(inst, true);
    } else if (object >= INSTANCE_ID_BASE) {
        CInstance* inst = Instance_Find(object);
        if (Active(inst)) SetDeactivated(inst, true);
    } else if (Object_Exists(object)) {
        SetEach(GetActiveList(), true, [object](const CInstance* inst) { return inst->i_objectindex == object; });
    }
}

BUILTIN(F_InstanceDeactivateRegion)
{
    SetRegion(GetActiveList(), true, argc, args);
    KeepSelf(self, Arg_FlagFloat(argc, args, 5));
}

BUILTIN(F_InstanceActivateAll) { SetEach(GetDeactiveList(), false, Any); }

// The object's instances and its descendants'; the object need not exist.
BUILTIN(F_InstanceActivateObject)
{
    const int object = Arg_Round(argc, args, 0);
    if (object == INSTANCE_ALL) {
        SetEach(GetDeactiveList(), false, Any);
    } else if (object == INSTANCE_SELF || object == INSTANCE_OTHER) {
        CInstance* inst = object == INSTANCE_SELF ? self : other;
        if (inst != nullptr && !inst->i_marked) SetDeactivated(inst, false);
    } else if (object >= INSTANCE_ID_BASE) {
        CInstance* inst = Instance_Find(object);
        if (inst != nullptr && !inst->i_marked && inst->i_deactivated) SetDeactivated(inst, false);
    } else {
        SetEach(GetDeactiveList(), false, [object](const CInstance* inst) {
            return inst->i_objectindex == object || (inst->m_pObject && inst->m_pObject->IsDecendentOf(object));
        });
    }
}

BUILTIN(F_InstanceActivateRegion) { SetRegion(GetDeactiveList(), false, argc, args); }

const FunctionEntry kInstanceFunctions[] = {
    {"collision_point", F_CollisionPoint, 5},
    {"collision_rectangle", F_CollisionRectangle, 7},
    {"collision_circle", F_CollisionCircle, 6},
    {"collision_ellipse", F_CollisionEllipse, 7},
    {"collision_line", F_CollisionLine, 7},
    {"instance_find", F_InstanceFind, 2},
    {"instance_exists", F_InstanceExists, 1},
    {"instance_number", F_InstanceNumber, 1},
    {"instance_position", F_InstancePosition, 3},
    {"instance_nearest", F_InstanceNearest, 3},
    {"instance_furthest", F_InstanceFurthest, 3},
    {"instance_place", F_InstancePlace, 3},
    {"instance_create", F_InstanceCreate, 3},
    {"instance_copy", F_InstanceCopy, 1},
    {"instance_change", F_InstanceChange, 2},
    {"instance_destroy", F_InstanceDestroy, 0},
    {"instance_sprite", F_InstanceSprite, 1},
    {"position_empty", F_PositionEmpty, 2},
    {"position_meeting", F_PositionMeeting, 3},
    {"position_destroy", F_PositionDestroy, 2},
    {"position_change", F_PositionChange, 4},
    {"instance_deactivate_all", F_InstanceDeactivateAll, 1},
    {"instance_deactivate_object", F_InstanceDeactivateObject, 1},
    {"instance_deactivate_region", F_InstanceDeactivateRegion, 6},
    {"instance_activate_all", F_InstanceActivateAll, 0},
    {"instance_activate_object", F_InstanceActivateObject, 1},
    {"instance_activate_region", F_InstanceActivateRegion, 5},
};

}  // namespace

bool KVTSL_instance_exists(CInstance* self, CInstance* other, int object)
{
    if (object == INSTANCE_ALL) return Room_VisitActive([](CInstance* inst) { return Active(inst); });
    if (object == INSTANCE_SELF) return Active(self);
    if (object == INSTANCE_OTHER) return Active(other);
    if (object < 0) return false;
    if (object >= INSTANCE_ID_BASE) return Active(Instance_Find(object));
    return Object_VisitListed(object, [](CInstance* inst) { return Active(inst); });
}

std::vector<CInstance*>& GetActiveList()
{
    return FillScratch([](const CInstance* inst) { return Active(inst); });
}

std::vector<CInstance*>& GetDeactiveList()
{
    return FillScratch([](const CInstance* inst) { return inst->i_deactivated && !inst->i_marked; });
}

void InitInstanceFunctions() { Function_Add_Table(kInstanceFunctions); }
