// The event built-ins: running another event of the instance, of an object for
// the instance, and the parent object's handler of the running event.
#include "runtime/event_builtins.h"

#include "gamedata/event_context.h"
#include "gamedata/object.h"
#include "runtime/events.h"
#include "script/builtin_args.h"
#include "script/function_registry.h"

namespace {

BUILTIN(F_EventPerform) { Perform_Event(self, other, Arg_Round(argc, args, 0), Arg_Round(argc, args, 1)); }

BUILTIN(F_EventUser) { Perform_Event(self, other, 7, Arg_Round(argc, args, 0) + 10); }

BUILTIN(F_EventObject)
{
    Perform_Event_Object(self, other, Arg_Round(argc, args, 0), Arg_Round(argc, args, 1), Arg_Round(argc, args, 2));
}

BUILTIN(F_EventInherited)
{
    if (!Object_Exists(g_EventContext.Current_Object)) return;
    int parent = Object_Parent(g_EventContext.Current_Object);
    if (!Object_Exists(parent)) return;
    Perform_Event_Object(self, other, parent, g_EventContext.Current_Event_Type, g_EventContext.Current_Event_Number);
}

const FunctionEntry kEventFunctions[] = {
    {"event_inherited", F_EventInherited, 0},
    {"event_perform", F_EventPerform, 2},
    {"event_user", F_EventUser, 1},
    {"event_perform_object", F_EventObject, 3},
};

}  // namespace

void InitEventFunctions() { Function_Add_Table(kEventFunctions); }
