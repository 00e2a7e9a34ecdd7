// The life of instances while the game runs: creation with the create event, destruction
// with the destroy event (removal follows after the step), object and sprite changes,
// and destroying or changing whatever lies at a point.
#include "runtime/instance_commands.h"

#include "gamedata/object.h"
#include "gamedata/room.h"
#include "gamedata/sprite.h"
#include "runtime/event_dispatch.h"
#include "runtime/events.h"
#include "runtime/instance.h"
#include "runtime/instance_lists.h"
#include "runtime/run_state.h"
#include "script/error.h"

#include <string>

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
    Room_VisitActive([&](CInstance* inst) {
        if (inst->Collision_Point(x, y, true)) Command_Destroy(inst);
        return false;
    });
}

void Command_ChangeAt(float x, float y, int object, bool performEvents)
{
    if (!ChangeTargetExists(object)) return;
    Room_VisitActive([&](CInstance* inst) {
        if (inst->Collision_Point(x, y, true)) Change(inst, object, performEvents);
        return false;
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
