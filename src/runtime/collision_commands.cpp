// The collision questions over a set of instances: the shape tests, counting, the
// instance at a point, the nearest and furthest, and what self would meet elsewhere.
// Where a member can only answer yes when its box overlaps the question's area, the broad
// phase finds those members and only they are asked, in the order the set is walked.
#include "runtime/broad_phase.h"
#include "runtime/instance.h"
#include "runtime/instance_commands.h"
#include "runtime/instance_lists.h"
#include "runtime/live_room.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

// The members a question met, reused; no question runs game code, so none nests.
std::vector<CInstance*>& Near()
{
    static std::vector<CInstance*> near;
    near.clear();
    return near;
}

bool Live(const CInstance* inst) { return !inst->i_marked && !inst->i_deactivated; }

// The first member of the set that `test` meets: of the members whose boxes overlap the
// area when the broad phase can tell them (`area` null: it cannot help), else of the
// whole set as it is walked.
template <class Test>
CInstance* FirstMet(int object, const tagKVRECT* area, Test test)
{
    std::vector<CInstance*>& near = Near();
    if (area == nullptr || !BroadPhase_Members(object, *area, true, near)) return InstanceSet_Find(object, test);
    for (CInstance* m : near)
        if (test(m)) return m;
    return nullptr;
}

// The first member of the set whose shape test holds (the shape within the real bounds),
// leaving self out with notMe. An id argument that is self's own id with notMe finds
// nothing at once.
template <class Test>
CInstance* FirstHit(CInstance* self, int object, bool notMe, float x1, float y1, float x2, float y2, Test test)
{
    if (notMe && self != nullptr && object >= INSTANCE_ID_BASE && object == self->i_id) return nullptr;
    tagKVRECT area;
    const bool known = BroadPhase_AreaOf(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), &area);
    return FirstMet(object, known ? &area : nullptr, [&](CInstance* m) { return !(notMe && m == self) && test(m); });
}

// The member whose squared distance (single precision) from (x, y) beats the best so
// far strictly, starting from `start`; the nearest when `nearer`, else the furthest.
CInstance* Extreme(float x, float y, int object, float start, bool nearer)
{
    if (object >= INSTANCE_ID_BASE) return nullptr;
    float best = start;
    CInstance* found = nullptr;
    InstanceSet_Visit(object, [&](CInstance* m) {
        const float dx = x - m->i_x, dy = y - m->i_y;
        const float d = dx * dx + dy * dy;
        if (nearer ? d < best : d > best) {
            best = d;
            found = m;
        }
        return false;
    });
    return found;
}

// Runs find with self placed at (x, y), then puts self back.
template <class Find>
auto PlacedAt(CInstance* self, float x, float y, Find find)
{
    const float ox = self->i_x, oy = self->i_y;
    self->SetPosition(x, y);
    auto answer = find();
    self->SetPosition(ox, oy);
    return answer;
}

// Self at (x, y) meets some instance of the room (only solid ones with solidOnly). The
// whole room list counts, deactivated members not yet out of it too: marked instances
// never collide. Which one is met does not matter, so the members near self are asked in
// any order.
bool MeetsAnyAt(CInstance* self, float x, float y, bool solidOnly)
{
    if (self == nullptr) return false;
    return PlacedAt(self, x, y, [&] {
        auto meets = [&](CInstance* m) { return (!solidOnly || m->i_solid) && self->Collision_Instance(m, true); };
        if (self->i_marked || g_Run.Run_Room == nullptr || g_Run.Run_Room->m_Active.GetCount() <= BROAD_PHASE_SMALLEST_SET ||
            !BroadPhase_Ready())
            return Room_VisitActive(meets);
        std::vector<CInstance*>& near = Near();
        BroadPhase_Overlapping(self->GetBoundingBox(), near);
        return std::any_of(near.begin(), near.end(), meets);
    });
}

// An instance changed into `object` this phase is still in the lists of the object it
// left; it is counted there already when that object is `object` or one of its
// descendants.
bool ListedUnder(const CInstance* inst, int object)
{
    const CObjectTS* previous = inst->m_pPreviousObject;
    return previous != nullptr && (previous->m_ID == object || previous->IsDecendentOf(object));
}

}  // namespace

CInstance* Command_CollisionPoint(CInstance* self, float x, float y, int object, bool precise, bool notMe)
{
    return FirstHit(self, object, notMe, x, y, x, y, [&](CInstance* m) { return m->Collision_Point(x, y, precise); });
}

CInstance* Command_CollisionRectangle(CInstance* self, float x1, float y1, float x2, float y2, int object, bool precise,
                                      bool notMe)
{
    return FirstHit(self, object, notMe, x1, y1, x2, y2,
                    [&](CInstance* m) { return m->Collision_Rectangle(x1, y1, x2, y2, precise); });
}

CInstance* Command_CollisionEllipse(CInstance* self, float x1, float y1, float x2, float y2, int object, bool precise,
                                    bool notMe)
{
    return FirstHit(self, object, notMe, x1, y1, x2, y2,
                    [&](CInstance* m) { return m->Collision_Ellipse(x1, y1, x2, y2, precise); });
}

CInstance* Command_CollisionLine(CInstance* self, float x1, float y1, float x2, float y2, int object, bool precise,
                                 bool notMe)
{
    return FirstHit(self, object, notMe, x1, y1, x2, y2,
                    [&](CInstance* m) { return m->Collision_Line(x1, y1, x2, y2, precise); });
}

int Command_InstanceNumber(int object)
{
    int count = 0;
    InstanceSet_Visit(object, [&](CInstance*) {
        ++count;
        return false;
    });
    if (object == INSTANCE_ALL || object >= INSTANCE_ID_BASE) return count;
    // Instances changed into exactly this object during the phase join its lists only
    // after it; each counts once, however often it was queued.
    for (size_t i = 0; i < g_MainLoop.g_InstanceChangeArray.size(); ++i) {
        CInstance* inst = g_MainLoop.g_InstanceChangeArray[i];
        if (inst->i_objectindex != object || !Live(inst) || ListedUnder(inst, object)) continue;
        bool queuedBefore = false;
        for (size_t j = 0; j < i && !queuedBefore; ++j) queuedBefore = g_MainLoop.g_InstanceChangeArray[j] == inst;
        if (!queuedBefore) ++count;
    }
    return count;
}

CInstance* Command_InstancePosition(float x, float y, int object)
{
    return FirstHit(nullptr, object, false, x, y, x, y, [&](CInstance* m) { return m->Collision_Point(x, y, true); });
}

bool Command_ObjectAt(float x, float y, int object) { return Command_InstancePosition(x, y, object) != nullptr; }

CInstance* Command_InstanceNearest(float x, float y, int object) { return Extreme(x, y, object, 100000000.0f, true); }
CInstance* Command_InstanceFurthest(float x, float y, int object) { return Extreme(x, y, object, -1.0f, false); }

CInstance* Command_InstancePlace(CInstance* self, float x, float y, int object)
{
    if (self == nullptr) return nullptr;
    return PlacedAt(self, x, y, [&] {
        auto meets = [&](CInstance* m) { return self->Collision_Instance(m, true); };
        // A marked self meets nothing, and its box is not needed for that.
        if (self->i_marked) return InstanceSet_Find(object, meets);
        return FirstMet(object, &self->GetBoundingBox(), meets);
    });
}

bool Command_IsMeeting(CInstance* self, int object, float x, float y)
{
    return Command_InstancePlace(self, x, y, object) != nullptr;
}

bool Command_IsEmpty(CInstance* self, float x, float y) { return !MeetsAnyAt(self, x, y, false); }
bool Command_IsFree(CInstance* self, float x, float y) { return !MeetsAnyAt(self, x, y, true); }
