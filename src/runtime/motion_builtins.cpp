// The game built-ins that test places for the calling instance and move it: free and
// empty places, snapping, contact, outside and bounce moves, wrapping, motion and
// distances, paths, and the step and grid planners. The first rows of the game family.
#include "runtime/game_builtins.h"

#include "foundation/random.h"
#include "gamedata/object.h"
#include "gamedata/path.h"
#include "gamedata/sprite.h"
#include "runtime/broad_phase.h"
#include "runtime/instance.h"
#include "runtime/instance_commands.h"
#include "runtime/instance_lists.h"
#include "runtime/live_room.h"
#include "runtime/motion_planning.h"
#include "runtime/run_state.h"
#include "script/builtin_args.h"
#include "script/error.h"
#include "script/function_registry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// ---- Places and moves ----

BUILTIN(F_PlaceFree) { Result_Bool(result, Command_IsFree(self, Arg_Float(argc, args, 0), Arg_Float(argc, args, 1))); }
BUILTIN(F_PlaceEmpty)
{
    Result_Bool(result, Command_IsEmpty(self, Arg_Float(argc, args, 0), Arg_Float(argc, args, 1)));
}

// The script passes the object last, while Command_IsMeeting takes it ahead of the position. It is
// first resolved against self and other, the two instances of the running event.
BUILTIN(F_PlaceMeeting)
{
    const int object = Instance_SelfOrOtherId(self, other, Arg_Round(argc, args, 2));
    Result_Bool(result, Command_IsMeeting(self, object, Arg_Float(argc, args, 0), Arg_Float(argc, args, 1)));
}

// 0 when a snapped axis is off its grid by 0.001 or more.
BUILTIN(F_PlaceSnapped) { Result_Bool(result, PlaceSnapped(self, Arg_Real(argc, args, 0), Arg_Real(argc, args, 1))); }

// A random draw from lo up to (not including) hi, snapped down to a multiple of snap
// when snap is 1 or more; an empty range gives lo.
int RandomPlace(int lo, int hi, int snap)
{
    // The difference is taken in 64 bits because the ends can lie further apart than an int holds:
    // from -2000000000 to 2000000000 is 4000000000, which is cut to 2147483647. The lower limit is
    // INT32_MIN + 1, so the span can still be negated as an int.
    const int64_t span = std::clamp<int64_t>(int64_t(hi) - lo, INT32_MIN + 1, INT32_MAX);
    int64_t v = lo + int64_t(KVRandom(int(span)));
    // Floor goes towards minus infinity, so negative values move down as well: with a snap of 16,
    // 37 becomes 32 and -5 becomes -16. A snap of 0 or less leaves the draw as it is.
    if (snap >= 1) v = int64_t(snap) * int64_t(std::floor(float(v) / float(snap)));
    // Snapping down near the lowest int can leave its range: INT32_MIN with a snap of 1000 comes
    // to -2147484000, so the value is clamped before the cast.
    return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// After 100 draws without a free place the instance stays where it is.
BUILTIN(F_MoveRandom) { MoveRandom(self, Arg_Round(argc, args, 0), Arg_Round(argc, args, 1), 100); }

BUILTIN(F_MoveSnap) { Command_Snap(self, Arg_Float(argc, args, 0), Arg_Float(argc, args, 1)); }

BUILTIN(F_MoveTowardsPoint)
{
    Command_MoveTowards(self, Arg_Float(argc, args, 0), Arg_Float(argc, args, 1), Arg_Float(argc, args, 2));
}

// Into contact from a free place, else out of what holds it.
BUILTIN(F_MoveContact)
{
    const float direction = Arg_Float(argc, args, 0);
    // The test is made at the current position and picks the command. Both get false as their last
    // argument, as the solid forms below do, and -1 where those pass on the script's second
    // argument.
    if (Command_IsFree(self, self->i_x, self->i_y))
        Command_MoveContact(self, direction, -1, false);
    else
        Command_MoveOutside(self, direction, -1, false);
}

// The solid and all forms of contact, outside and bounce moves share one command each and differ
// only in its last flag: false for solid, true for all.
BUILTIN(F_MoveContactSolid) { Command_MoveContact(self, Arg_Float(argc, args, 0), Arg_Float(argc, args, 1), false); }
BUILTIN(F_MoveContactAll) { Command_MoveContact(self, Arg_Float(argc, args, 0), Arg_Float(argc, args, 1), true); }
BUILTIN(F_MoveOutsideSolid) { Command_MoveOutside(self, Arg_Float(argc, args, 0), Arg_Float(argc, args, 1), false); }
BUILTIN(F_MoveOutsideAll) { Command_MoveOutside(self, Arg_Float(argc, args, 0), Arg_Float(argc, args, 1), true); }
// Serves two names in the table, move_bounce and move_bounce_solid.
BUILTIN(F_MoveBounceSolid) { Command_Bounce(self, Arg_Flag(argc, args, 0), false); }
BUILTIN(F_MoveBounceAll) { Command_Bounce(self, Arg_Flag(argc, args, 0), true); }

// Past the margin on one side, in on the other; a coordinate exactly on the margin stays.
float WrapWithMargin(float v, float size, float margin)
{
    // With a size of 640 and a margin of 32, -40 becomes 664 and 680 becomes -24. Only one period
    // is added or taken away, so -1000 becomes -296 and is still outside. A value raised here ends
    // at or below size + margin, so the next test does not send it back.
    if (v < -margin) v = v + size + 2 * margin;
    if (v > size + margin) v = v - size - 2 * margin;
    return v;
}

BUILTIN(F_MoveWrap)
{
    // The room gives the width and height to wrap around; without one the instance is not moved.
    if (g_Run.Run_Room == nullptr) return;
    const float margin = Arg_Float(argc, args, 2);
    if (Arg_Flag(argc, args, 0))
        self->SetPosition(WrapWithMargin(self->i_x, float(g_Run.Run_Room->m_width), margin), self->i_y);
    // i_x is read afresh here, so a horizontal wrap made just above is kept and one call can wrap
    // both axes.
    if (Arg_Flag(argc, args, 1))
        self->SetPosition(self->i_x, WrapWithMargin(self->i_y, float(g_Run.Run_Room->m_height), margin));
}

BUILTIN(F_MotionSet)
{
    self->SetDirection(Arg_Float(argc, args, 0));
    self->SetSpeed(Arg_Float(argc, args, 1));
}

BUILTIN(F_MotionAdd) { self->AddTo_Speed(Arg_Float(argc, args, 0), Arg_Float(argc, args, 1)); }

// ---- Distances ----

// How far v lies beyond the range lo..hi (0 inside it).
double Beyond(double v, double lo, double hi) { return v > hi ? v - hi : v < lo ? v - lo : 0; }

// Measured from the bounding box, not from the instance's position, so a point inside the box is
// at distance 0. For a box of 10..20 on both axes the point (23, 24) gives 3 and 4, hence 5. The
// sign Beyond returns is lost in the squares.
BUILTIN(F_DistanceToPoint)
{
    const tagKVRECT& box = self->GetBoundingBox();
    const double dx = Beyond(Arg_Real(argc, args, 0), box.left, box.right);
    const double dy = Beyond(Arg_Real(argc, args, 1), box.top, box.bottom);
    Result_Real(result, std::sqrt(dx * dx + dy * dy));
}

// Also the start value of the search in F_DistanceToObject, so a script gets 1000000 when no
// instance counts.
constexpr double kFar = 1000000;

// The gap between the two boxes; kFar for none, self or an inactive instance. The
// squares are summed in 64 bits: a box without sprite lies 100000 pixels out.
double FindDist(CInstance* a, CInstance* self)
{
    // The null test comes first, so callers can pass on the result of Instance_Find, or other,
    // without testing it themselves.
    if (a == nullptr || a == self || a->i_marked || a->i_deactivated) return kFar;
    const tagKVRECT& p = a->GetBoundingBox();
    const tagKVRECT& q = self->GetBoundingBox();
    auto gap = [](int64_t lo, int64_t hi, int64_t selfLo, int64_t selfHi) {
        return hi < selfLo ? hi - selfLo : lo > selfHi ? lo - selfHi : 0;
    };
    // Per axis, overlapping or touching boxes give 0. With self at 0..31, a box at 40..60 gives 9
    // and one at -20..-5 gives -5; the sign does not matter once squared.
    const int64_t dx = gap(p.left, p.right, q.left, q.right), dy = gap(p.top, p.bottom, q.top, q.bottom);
    // The sum becomes a float before the root, so the result has float precision, where
    // F_DistanceToPoint works in double throughout.
    return std::sqrt(float(dx * dx + dy * dy));
}

BUILTIN(F_DistanceToObject)
{
    // Read with Arg_Trunc, where F_PlaceMeeting uses Arg_Round, so a fractional argument can name
    // a different object in the two built-ins.
    const int object = Arg_Trunc(argc, args, 0);
    double best = kFar;
    // Handed to the list visitors and also called directly for a single instance. It returns false
    // each time because the whole set has to be seen before the minimum is known.
    auto nearer = [&](CInstance* inst) {
        best = std::min(best, FindDist(inst, self));
        return false;
    };
    if (object == INSTANCE_ALL) {
        Room_VisitActive(nearer);
    } else if (object == INSTANCE_OTHER) {
        nearer(other);
    } else if (object >= INSTANCE_ID_BASE) {
        // An id that finds no instance leaves best at kFar, through the null test in FindDist.
        nearer(Instance_Find(object));
    } else {
        Object_VisitListed(object, nearer);
    }
    Result_Real(result, best);
}

// ---- Paths and planners ----

BUILTIN(F_PathStart)
{
    // The script's fourth argument has the opposite sense: 0 makes the path relative to the
    // instance, 1 does not.
    const bool relative = Arg_Float(argc, args, 3) < 0.5f;
    // The third script argument goes to the last parameter, so the order here is not that of the
    // call in the script.
    self->Assign_Path(Arg_Round(argc, args, 0), Arg_Float(argc, args, 1), 1, 0, relative, Arg_Round(argc, args, 2));
}

// Ending goes through the same method as starting, with path index -1 and speed 0.
BUILTIN(F_PathEnd) { self->Assign_Path(-1, 0, 1, 0, false, 0); }

// The path of argument i, or null after the report.
CPath* PlannedPathArg(int argc, RValue* args, int i)
{
    // The planners write into a path that exists already, they do not make one. On null the
    // callers return at once and leave the result untouched.
    const int path = Arg_Round(argc, args, i);
    if (Path_Exists(path)) return Path_Data(path);
    Error_Show_Action("Trying to assign to a non-existing path.", false);
    return nullptr;
}

// The step forms: (x, y, stepsize, checkall) against every instance or the solid ones,
// or (x, y, stepsize, object).
using StepPlanner = bool (*)(CInstance*, float, float, float, int, bool);
// The planner and the form are template parameters, so the four step built-ins share one body.
// Only the fourth argument is read differently: as an object with ByObject, otherwise as the
// checkall flag.
template <StepPlanner Step, bool ByObject>
void PlanStep(RValue& result, CInstance* self, int argc, RValue* args)
{
    const int obj = ByObject ? Arg_Round(argc, args, 3) : INSTANCE_ALL;
    // With ByObject the flag is true without looking at the argument, which then holds an object
    // and not a flag. The named object's instances are thus not narrowed down to solid ones.
    const bool all = ByObject || Arg_Flag(argc, args, 3);
    Result_Bool(result,
                Step(self, Arg_Float(argc, args, 0), Arg_Float(argc, args, 1), Arg_Float(argc, args, 2), obj, all));
}

BUILTIN(F_MpLinearStep) { PlanStep<Motion_Linear_Step, false>(result, self, argc, args); }
BUILTIN(F_MpLinearStepObject) { PlanStep<Motion_Linear_Step, true>(result, self, argc, args); }
BUILTIN(F_MpPotentialStep) { PlanStep<Motion_Potential_Step, false>(result, self, argc, args); }
BUILTIN(F_MpPotentialStepObject) { PlanStep<Motion_Potential_Step, true>(result, self, argc, args); }

BUILTIN(F_MpPotentialSettings)
{
    Motion_Potential_Settings(Arg_Float(argc, args, 0), Arg_Float(argc, args, 1), Arg_Float(argc, args, 2),
                              Arg_Flag(argc, args, 3));
}

// The path forms: (path, x, y, stepsize, [factor,] checkall or object).
template <bool Potential, bool ByObject>
void PlanPath(RValue& result, CInstance* self, int argc, RValue* args)
{
    // The path is looked up before the other arguments are read, so a missing path is reported and
    // nothing is planned.
    CPath* path = PlannedPathArg(argc, args, 0);
    if (path == nullptr) return;
    const float x = Arg_Float(argc, args, 1), y = Arg_Float(argc, args, 2), step = Arg_Float(argc, args, 3);
    // The potential form has the factor at index 4, which moves the final argument to 5; the
    // linear form has no factor and ends at 4.
    const int last = Potential ? 5 : 4;
    const int obj = ByObject ? Arg_Round(argc, args, last) : INSTANCE_ALL;
    const bool all = ByObject || Arg_Flag(argc, args, last);
    // An ordinary if, so both calls are compiled in each instantiation but one of them runs. Index
    // 4 is read as the factor only here; in the linear form it is the checkall flag or the object.
    if (Potential)
        Result_Bool(result, Motion_Potential_Path(self, path, x, y, step, Arg_Float(argc, args, 4), obj, all));
    else
        Result_Bool(result, Motion_Linear_Path(self, path, x, y, step, obj, all));
}

BUILTIN(F_MpLinearPath) { PlanPath<false, false>(result, self, argc, args); }
BUILTIN(F_MpLinearPathObject) { PlanPath<false, true>(result, self, argc, args); }
BUILTIN(F_MpPotentialPath) { PlanPath<true, false>(result, self, argc, args); }
BUILTIN(F_MpPotentialPathObject) { PlanPath<true, true>(result, self, argc, args); }

BUILTIN(F_MpGridCreate)
{
    // The script receives the index that the other mp_grid built-ins take as their first argument,
    // or -1 when the sizes were refused.
    Result_Real(result,
                Motion_Grid_Create(Arg_Round(argc, args, 0), Arg_Round(argc, args, 1), Arg_Round(argc, args, 2),
                                   Arg_Round(argc, args, 3), Arg_Round(argc, args, 4), Arg_Round(argc, args, 5)));
}

// The grid operations on whole numbers only: (id, h, v) and (id, x1, y1, x2, y2).
template <void (*Op)(int, int, int)>
void GridCell(int argc, RValue* args)
{
    // The position is a column and a row of the grid, whereas GridRectangle below takes room
    // coordinates.
    Op(Arg_Round(argc, args, 0), Arg_Round(argc, args, 1), Arg_Round(argc, args, 2));
}

// The operation is fixed at compile time, so clearing and adding share the reading of the
// arguments. The corners may come in any order, as CGrid::CellRange sorts them.
template <void (*Op)(int, int, int, int, int)>
void GridRectangle(int argc, RValue* args)
{
    Op(Arg_Round(argc, args, 0), Arg_Round(argc, args, 1), Arg_Round(argc, args, 2), Arg_Round(argc, args, 3),
       Arg_Round(argc, args, 4));
}

BUILTIN(F_MpGridDestroy) { Motion_Grid_Destroy(Arg_Round(argc, args, 0)); }
BUILTIN(F_MpGridClearAll) { Motion_Grid_ClearAll(Arg_Round(argc, args, 0)); }
BUILTIN(F_MpGridClearCell) { GridCell<Motion_Grid_ClearCell>(argc, args); }
BUILTIN(F_MpGridAddCell) { GridCell<Motion_Grid_AddCell>(argc, args); }
BUILTIN(F_MpGridClearRectangle) { GridRectangle<Motion_Grid_ClearRectangle>(argc, args); }
BUILTIN(F_MpGridAddRectangle) { GridRectangle<Motion_Grid_AddRectangle>(argc, args); }

// Every instance of the room's active list (-3) or of the object, self (-1), other (-2),
// or the active instance of an id. Of a set, those whose boxes reach the grid are enough:
// the others touch no cell, and the cells an instance forbids do not depend on the order.
BUILTIN(F_MpGridAddInstances)
{
    const int object = Arg_Round(argc, args, 1);
    // A fractional grid index is rounded for self and other but truncated for the rest: 1.7 names
    // grid 2 in the first case and grid 1 in the second.
    const int grid =
        object == INSTANCE_SELF || object == INSTANCE_OTHER ? Arg_Round(argc, args, 0) : Arg_Trunc(argc, args, 0);
    const bool precise = Arg_Flag(argc, args, 2);
    // Returns false so that the visitors carry on through the whole set; each instance forbids its
    // own cells.
    auto add = [&](CInstance* inst) {
        Motion_Grid_AddInstance(grid, inst, precise);
        return false;
    };
    tagKVRECT reach;
    BroadPhaseFound near;
    // The order of the tests matters: reach is filled in only when Motion_Grid_Reach returns true,
    // and BroadPhase_Members needs it. When either one returns false, the branches below go
    // through the full lists instead. Self, other and single ids do not come this way.
    if ((object == INSTANCE_ALL || (object >= 0 && object < INSTANCE_ID_BASE)) && Motion_Grid_Reach(grid, &reach) &&
        BroadPhase_Members(object, reach, false, near.list)) {
        for (CInstance* inst : near.list) add(inst);
    } else if (object == INSTANCE_ALL) {
        Room_VisitActive(add);
    } else if (object == INSTANCE_SELF || object == INSTANCE_OTHER) {
        // Both cases share a branch, and a null instance is skipped.
        if (CInstance* inst = object == INSTANCE_SELF ? self : other) add(inst);
    } else if (object >= INSTANCE_ID_BASE) {
        CInstance* inst = Instance_Find(object);
        // An id can name an instance that is marked or deactivated; such an instance forbids no
        // cells.
        if (inst != nullptr && !inst->i_marked && !inst->i_deactivated) add(inst);
    } else {
        Object_VisitListed(object, add);
    }
}

BUILTIN(F_MpGridPath)
{
    // The path is the second argument here, after the grid, and it is checked first: without it
    // the grid is not searched and the result is left alone.
    CPath* path = PlannedPathArg(argc, args, 1);
    if (path == nullptr) return;
    Result_Bool(result,
                Motion_Grid_Path(Arg_Round(argc, args, 0), path, Arg_Round(argc, args, 2), Arg_Round(argc, args, 3),
                                 Arg_Round(argc, args, 4), Arg_Round(argc, args, 5), Arg_Flag(argc, args, 6)));
}

BUILTIN(F_MpGridDraw) { Motion_Grid_Draw(Arg_Round(argc, args, 0)); }

// Each row holds the script name, the function and the number of arguments it reads, so the number
// must be one more than the highest index used: F_MpGridPath reads 0 to 6 and has 7. A built-in
// without a row is not registered.
const FunctionEntry kMotionFunctions[] = {
    {"move_random", F_MoveRandom, 2},
    {"place_free", F_PlaceFree, 2},
    {"place_empty", F_PlaceEmpty, 2},
    {"place_meeting", F_PlaceMeeting, 3},
    {"place_snapped", F_PlaceSnapped, 2},
    {"move_snap", F_MoveSnap, 2},
    {"move_towards_point", F_MoveTowardsPoint, 3},
    {"move_contact", F_MoveContact, 1},
    {"move_contact_solid", F_MoveContactSolid, 2},
    {"move_contact_all", F_MoveContactAll, 2},
    {"move_outside_solid", F_MoveOutsideSolid, 2},
    {"move_outside_all", F_MoveOutsideAll, 2},
    {"move_bounce", F_MoveBounceSolid, 1},
    {"move_bounce_solid", F_MoveBounceSolid, 1},
    {"move_bounce_all", F_MoveBounceAll, 1},
    {"move_wrap", F_MoveWrap, 3},
    {"motion_set", F_MotionSet, 2},
    {"motion_add", F_MotionAdd, 2},
    {"distance_to_point", F_DistanceToPoint, 2},
    {"distance_to_object", F_DistanceToObject, 1},
    {"path_start", F_PathStart, 4},
    {"path_end", F_PathEnd, 0},
    {"mp_linear_step", F_MpLinearStep, 4},
    {"mp_linear_path", F_MpLinearPath, 5},
    {"mp_linear_step_object", F_MpLinearStepObject, 4},
    {"mp_linear_path_object", F_MpLinearPathObject, 5},
    {"mp_potential_settings", F_MpPotentialSettings, 4},
    {"mp_potential_step", F_MpPotentialStep, 4},
    {"mp_potential_path", F_MpPotentialPath, 6},
    {"mp_potential_step_object", F_MpPotentialStepObject, 4},
    {"mp_potential_path_object", F_MpPotentialPathObject, 6},
    {"mp_grid_create", F_MpGridCreate, 6},
    {"mp_grid_destroy", F_MpGridDestroy, 1},
    {"mp_grid_clear_all", F_MpGridClearAll, 1},
    {"mp_grid_clear_cell", F_MpGridClearCell, 3},
    {"mp_grid_clear_rectangle", F_MpGridClearRectangle, 5},
    {"mp_grid_add_cell", F_MpGridAddCell, 3},
    {"mp_grid_add_rectangle", F_MpGridAddRectangle, 5},
    {"mp_grid_add_instances", F_MpGridAddInstances, 3},
    {"mp_grid_path", F_MpGridPath, 7},
    {"mp_grid_draw", F_MpGridDraw, 1},
};

}  // namespace

bool PlaceSnapped(const CInstance* self, double hsnap, double vsnap)
{
    // A snap of 0 or less leaves the axis unchecked, which counts as snapped. With a snap of 16,
    // 33 is 1 away from 32 and is off the grid, while 31.9995 is 0.0005 away and still passes.
    auto off = [](double v, double snap) {
        return snap > 0 && std::fabs(v - std::nearbyint(v / snap) * snap) >= 0.001;
    };
    return !(off(self->i_x, hsnap) || off(self->i_y, vsnap));
}

void MoveRandom(CInstance* self, int hsnap, int vsnap, int attempts)
{
    if (g_Run.Run_Room == nullptr) return;
    const float W = float(g_Run.Run_Room->m_width), H = float(g_Run.Run_Room->m_height);
    // Without a sprite or mask there is no box to keep inside, so the position itself may be drawn
    // from the whole room.
    int xmin = 0, xmax = int(W), ymin = 0, ymax = int(H);
    // With a box, the range is moved by the box's offsets from the position, so that the box stays
    // in the room before any snapping. In a room 640 wide, an instance at x 100 with a box of
    // 84..115 gets 16 to 625. RandomPlace leaves out the upper end, so the last draw is 624 and
    // the box then ends at 639.
    if (Sprite_Exists(self->i_sprite_index) || Sprite_Exists(self->i_mask_index)) {
        const tagKVRECT& box = self->GetBoundingBox();
        xmin = RoundFloat_Int32(self->i_x - float(box.left));
        xmax = RoundFloat_Int32(W + self->i_x - float(box.right));
        ymin = RoundFloat_Int32(self->i_y - float(box.top));
        ymax = RoundFloat_Int32(H + self->i_y - float(box.bottom));
    }
    // The first free place is taken. When all attempts fail, or there are none, the position is
    // unchanged.
    for (int attempt = 0; attempt < attempts; ++attempt) {
        // Both axes are drawn anew in each attempt, x before y; swapping the two would change the
        // places that a given random sequence leads to.
        const int nx = RandomPlace(xmin, xmax, hsnap);
        const int ny = RandomPlace(ymin, ymax, vsnap);
        if (Command_IsFree(self, float(nx), float(ny))) {
            self->SetPosition(float(nx), float(ny));
            return;
        }
    }
}

void InitMotionFunctions() { Function_Add_Table(kMotionFunctions); }
