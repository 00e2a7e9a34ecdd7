// The collision questions over a set of instances: the shape tests, counting, the
// instance at a point, the nearest and furthest, and what self would meet elsewhere.
#include "runtime/instance.h"
#include "runtime/instance_commands.h"
#include "runtime/instance_lists.h"

namespace {

// The first member of the set whose test holds, leaving self out with notMe. An id
// argument that is self's own id with notMe finds nothing at once.
template <class Test>
CInstance* FirstHit(CInstance* self, int object, bool notMe, Test test)
{
    if (notMe && self != nullptr && object >= INSTANCE_ID_BASE && object == self->i_id) return nullptr;
    return InstanceSet_Find(object, [&](CInstance* m) { return !(notMe && m == self) && test(m); });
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
// whole room list counts: marked instances never collide.
bool MeetsAnyAt(CInstance* self, float x, float y, bool solidOnly)
{
    if (self == nullptr) return false;
    return PlacedAt(self, x, y, [&] {
        return Room_VisitActive(
            [&](CInstance* m) { return (!solidOnly || m->i_solid) && self->Collision_Instance(m, true); });
    });
}

bool Live(const CInstance* inst) { return !inst->i_marked && !inst->i_deactivated; }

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
    return FirstHit(self, object, notMe, [&](CInstance* m) { return m->Collision_Point(x, y, precise); });
}

CInstance* Command_CollisionRectangle(CInstance* self, float x1, float y1, float x2, float y2, int object, bool precise,
                                      bool notMe)
{
    return FirstHit(self, object, notMe, [&](CInstance* m) { return m->Collision_Rectangle(x1, y1, x2, y2, precise); });
}

CInstance* Command_CollisionEllipse(CInstance* self, float x1, float y1, float x2, float y2, int object, bool precise,
                                    bool notMe)
{
    return FirstHit(self, object, notMe, [&](CInstance* m) { return m->Collision_Ellipse(x1, y1, x2, y2, precise); });
}

CInstance* Command_CollisionLine(CInstance* self, float x1, float y1, float x2, float y2, int object, bool precise,
                                 bool notMe)
{
    return FirstHit(self, object, notMe, [&](CInstance* m) { return m->Collision_Line(x1, y1, x2, y2, precise); });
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
    for (size_t i = 0; i < g_InstanceChangeArray.size(); ++i) {
        CInstance* inst = g_InstanceChangeArray[i];
        if (inst->i_objectindex != object || !Live(inst) || ListedUnder(inst, object)) continue;
        bool queuedBefore = false;
        for (size_t j = 0; j < i && !queuedBefore; ++j) queuedBefore = g_InstanceChangeArray[j] == inst;
        if (!queuedBefore) ++count;
    }
    return count;
}

CInstance* Command_InstancePosition(float x, float y, int object)
{
    return InstanceSet_Find(object, [&](CInstance* m) { return m->Collision_Point(x, y, true); });
}

bool Command_ObjectAt(float x, float y, int object) { return Command_InstancePosition(x, y, object) != nullptr; }

CInstance* Command_InstanceNearest(float x, float y, int object) { return Extreme(x, y, object, 100000000.0f, true); }
CInstance* Command_InstanceFurthest(float x, float y, int object) { return Extreme(x, y, object, -1.0f, false); }

CInstance* Command_InstancePlace(CInstance* self, float x, float y, int object)
{
    if (self == nullptr) return nullptr;
    return PlacedAt(self, x, y, [&] {
        return InstanceSet_Find(object, [&](CInstance* m) { return self->Collision_Instance(m, true); });
    });
}

bool Command_IsMeeting(CInstance* self, int object, float x, float y)
{
    return Command_InstancePlace(self, x, y, object) != nullptr;
}

bool Command_IsEmpty(CInstance* self, float x, float y) { return !MeetsAnyAt(self, x, y, false); }
bool Command_IsFree(CInstance* self, float x, float y) { return !MeetsAnyAt(self, x, y, true); }
