// The game built-ins that ask about instances and make, copy, change and destroy them:
// the collision queries, finding and counting, the instance at a place, and the life of
// instances. The middle rows of the game family.
#include "runtime/game_builtins.h"

#include "gamedata/object.h"
#include "gamedata/room.h"
#include "runtime/event_dispatch.h"
#include "runtime/events.h"
#include "runtime/instance.h"
#include "runtime/instance_commands.h"
#include "runtime/instance_lists.h"
#include "runtime/run_state.h"
#include "script/builtin_args.h"
#include "script/error.h"
#include "script/function_registry.h"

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
    if (Run_Room == nullptr) return;
    CInstance* copy = Run_Room->AddInstance(self->i_x, self->i_y, self->i_objectindex);
    const int id = copy->i_id;
    copy->Assign(self, true);
    copy->i_id = id;
    // Filed under the object's depth by AddInstance: a depth of its own is refiled after
    // the phase, as a depth change is.
    if (copy->i_depth != copy->i_sort_depth) g_InstanceChangeDepth.push_back(copy);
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

// The activation rows are registered empty until deactivation is built: their indexes
// stand, and a call reports a missing function.
const FunctionEntry kInstanceFunctions[] = {
    {"collision_point", F_CollisionPoint, 5},     {"collision_rectangle", F_CollisionRectangle, 7},
    {"collision_circle", F_CollisionCircle, 6},   {"collision_ellipse", F_CollisionEllipse, 7},
    {"collision_line", F_CollisionLine, 7},       {"instance_find", F_InstanceFind, 2},
    {"instance_exists", F_InstanceExists, 1},     {"instance_number", F_InstanceNumber, 1},
    {"instance_position", F_InstancePosition, 3}, {"instance_nearest", F_InstanceNearest, 3},
    {"instance_furthest", F_InstanceFurthest, 3}, {"instance_place", F_InstancePlace, 3},
    {"instance_create", F_InstanceCreate, 3},     {"instance_copy", F_InstanceCopy, 1},
    {"instance_change", F_InstanceChange, 2},     {"instance_destroy", F_InstanceDestroy, 0},
    {"instance_sprite", F_InstanceSprite, 1},     {"position_empty", F_PositionEmpty, 2},
    {"position_meeting", F_PositionMeeting, 3},   {"position_destroy", F_PositionDestroy, 2},
    {"position_change", F_PositionChange, 4},     {"instance_deactivate_all", nullptr, 1},
    {"instance_deactivate_object", nullptr, 1},   {"instance_deactivate_region", nullptr, 6},
    {"instance_activate_all", nullptr, 0},        {"instance_activate_object", nullptr, 1},
    {"instance_activate_region", nullptr, 5},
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

void InitInstanceFunctions() { Function_Add_Table(kInstanceFunctions); }
