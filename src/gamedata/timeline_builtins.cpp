// Built-ins of the timeline resources: names, deleting timelines and clearing moments
// (timelines and their moments cannot be made while the game runs).
#include "gamedata/resource_builtins.h"

#include "foundation/console.h"
#include "gamedata/resource_bindings.h"
#include "gamedata/timeline.h"
#include "script/builtin_args.h"
#include "script/function_registry.h"

namespace {
// The shared resource routines below reach the timeline table through these functions, so
// existence, name and deletion follow its rules.
const ResourceKind kTimeLine = {"timeline", TimeLine_Exists, TimeLine_Name, TimeLine_Delete, nullptr, nullptr};

constexpr TRoutine F_TimeLineExists = F_ResourceExists<kTimeLine>;
constexpr TRoutine F_TimeLineGetName = F_ResourceGetName<kTimeLine>;
constexpr TRoutine F_TimeLineDelete = F_ResourceDelete<kTimeLine>;

// The result is always -1, as TimeLine_Add makes nothing.
BUILTIN(F_TimeLineAdd) { Result_Real(result, TimeLine_Add()); }

// An unknown timeline or a step without a moment is passed over silently. A moment may clear
// itself, since DeleteMoment keeps the removed event alive.
BUILTIN(F_TimeLineMomentClear)
{
    if (CTimeLine* timeline = TimeLine_Data(Arg_Round(argc, args, 0))) timeline->DeleteMoment(Arg_Round(argc, args, 1));
}

// Only writes the message: arguments are not read and the result is not set.
BUILTIN(F_TimeLineMomentAdd) { dbg_csol->Output("timeline_moment_add :: deprecated function\n"); }

// timeline_name and timeline_get_name are two names for one routine.
const FunctionEntry kTimeLineFunctions[] = {
    {"timeline_name", F_TimeLineGetName, 1},         {"timeline_exists", F_TimeLineExists, 1},
    {"timeline_get_name", F_TimeLineGetName, 1},     {"timeline_add", F_TimeLineAdd, 0},
    {"timeline_delete", F_TimeLineDelete, 1},        {"timeline_moment_clear", F_TimeLineMomentClear, 2},
    {"timeline_moment_add", F_TimeLineMomentAdd, 3},
};
}  // namespace

void InitTimeLineFunctions() { Function_Add_Table(kTimeLineFunctions); }
