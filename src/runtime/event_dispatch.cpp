// The event phases of a step. Most raise an event object by object in ascending object
// index (the per-event object lists), and within an object in the order its instances
// joined it; every pass skips instances created during it, marked or deactivated.
#include "runtime/event_dispatch.h"

#include "gamedata/object.h"
#include "gamedata/object_lists.h"
#include "gamedata/sprite.h"
#include "gamedata/timeline.h"
#include "runtime/async_sources.h"
#include "runtime/broad_phase.h"
#include "runtime/events.h"
#include "runtime/input.h"
#include "runtime/instance.h"
#include "runtime/live_room.h"
#include "runtime/run_state.h"
#include "runtime/view_mapping.h"

#include <algorithm>
#include <cstdint>
#include <vector>

int mousex = 0, mousey = 0, mousexprevious = 0, mouseyprevious = 0;
int g_HTTP_AsyncLoad = -1;

namespace {

// A new pass: instances whose create counter ends up above the mark were made during it.
uint64_t NewMark() { return CInstance::ms_CurrentCreateCounter++; }

bool Skipped(const CInstance* inst, uint64_t mark)
{
    return inst->i_marked || inst->i_deactivated || inst->i_create_counter > mark;
}

// The common object walk of event (type, number): act(inst) on every instance of every
// object whose own or inherited table handles it. The list is read afresh at every
// object, since an event may change parents or events and so rebuild it.
template <class Act>
void WalkObjects(int type, int number, uint64_t mark, Act act)
{
    if (type < 0 || type >= OBJECT_EVENT_TYPES || number < 0 || number >= OBJECT_EVENT_NUMBERS) return;
    for (size_t i = 0; i < obj_has_event[type][number].size(); ++i) {
        const CObjectTS* object = Object_Data(obj_has_event[type][number][i]);
        if (object == nullptr) continue;
        for (auto* node = object->m_Instances.GetFirst(); node != nullptr;) {
            auto* next = node->next;
            if (!Skipped(node->item, mark)) act(node->item);
            node = next;
        }
    }
}

void PerformOnEach(int type, int number)
{
    WalkObjects(type, number, NewMark(), [&](CInstance* inst) { Perform_Event(inst, inst, type, number); });
}

// Whether the instance has a box to test against: its sprite or mask names a sprite.
bool HasBox(const CInstance* inst) { return Sprite_Exists(inst->i_sprite_index) || Sprite_Exists(inst->i_mask_index); }

struct Area {
    float left, top, right, bottom;
    bool Holds(float x, float y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// The box lies wholly outside the area (edges count as inside).
bool BoxOutside(const tagKVRECT& box, const Area& a)
{
    return box.right < a.left || box.left > a.right || box.bottom < a.top || box.top > a.bottom;
}

// The box is not wholly inside the area.
bool BoxCrosses(const tagKVRECT& box, const Area& a)
{
    return box.left < a.left || box.right > a.right || box.top < a.top || box.bottom > a.bottom;
}

// One pass of an other event over an area: with a box, test(box); without one, the
// instance's position outside the area.
template <class BoxTest>
void BoundaryPass(int number, uint64_t mark, const Area& area, BoxTest test)
{
    WalkObjects(EVENT_OTHER, number, mark, [&](CInstance* inst) {
        const bool hit = HasBox(inst) ? test(inst->GetBoundingBox(), area) : !area.Holds(inst->i_x, inst->i_y);
        if (hit) Perform_Event(inst, inst, EVENT_OTHER, number);
    });
}

Area ViewArea(const CViewTS* view)
{
    return {static_cast<float>(view->xview), static_cast<float>(view->yview),
            static_cast<float>(view->xview + view->wview), static_cast<float>(view->yview + view->hview)};
}

bool MouseIn(CInstance* inst, int x, int y)
{
    return inst->Collision_Point(static_cast<float>(x), static_cast<float>(y), true);
}

// Whether an object's own instances are better found through the broad phase than walked.
bool FoundNear(const CObjectTS* object)
{
    return object->m_Instances.GetCount() > BROAD_PHASE_SMALLEST_SET && BroadPhase_Ready();
}

// Found instances up to this many are put in order by insertion.
constexpr size_t kFewFound = 16;

// act(B) for every instance B of the object's own list whose box overlaps area(), in the
// order they joined it, as a walk of the list that takes each successor first reaches
// them; until stop(). act answers whether it ran events: they may have moved, made or
// resized anything, so the instances are found again then, for those after the last one
// reached. Each is passed even when act skips it: a walk never comes back to it.
template <class Area, class Stop, class Act>
void WalkNear(const CObjectTS* object, Area area, Stop stop, Act act)
{
    BroadPhaseFound found;
    std::vector<CInstance*>& near = found.list;
    const CInstance* last = nullptr;
    bool again = true;
    while (again) {
        again = false;
        BroadPhase_Ready();
        near.clear();
        BroadPhase_Overlapping(area(), near);
        for (const CInstance* B : near) B->FetchCollisionFields();
        const uint64_t after = last != nullptr ? last->m_objectOrder : 0;
        near.erase(
            std::remove_if(near.begin(), near.end(),
                           [&](CInstance* B) { return B->m_pListedObject != object || B->m_objectOrder <= after; }),
            near.end());
        auto before = [](const CInstance* a, const CInstance* b) { return a->m_objectOrder < b->m_objectOrder; };
        if (near.size() > kFewFound) {
            std::sort(near.begin(), near.end(), before);
        } else {
            // Usually a few: sorted in place by insertion, without the general sort's setup.
            for (size_t i = 1; i < near.size(); ++i) {
                CInstance* const B = near[i];
                size_t j = i;
                for (; j > 0 && before(B, near[j - 1]); --j) near[j] = near[j - 1];
                near[j] = B;
            }
        }
        for (CInstance* B : near) {
            if (stop()) return;
            last = B;
            if (act(B) && BroadPhase_Stale()) {
                again = true;
                break;
            }
        }
    }
}

// The mouse event on the instances of the objects listed for it for which holds(inst) is
// true, which it is only for instances whose boxes hold the point (x, y).
template <class Holds>
void MouseWalk(int number, int x, int y, Holds holds)
{
    if (number < 0 || number >= OBJECT_EVENT_NUMBERS) return;
    const uint64_t mark = NewMark();
    auto act = [&](CInstance* inst) {
        if (Skipped(inst, mark) || !holds(inst)) return false;
        Perform_Event(inst, inst, EVENT_MOUSE, number);
        return true;
    };
    // The point as the test takes it, in single precision.
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    tagKVRECT point;
    BroadPhase_AreaOf(fx, fy, fx, fy, &point);
    for (size_t i = 0; i < obj_has_event[EVENT_MOUSE][number].size(); ++i) {
        const CObjectTS* object = Object_Data(obj_has_event[EVENT_MOUSE][number][i]);
        if (object == nullptr) continue;
        if (FoundNear(object)) {
            WalkNear(
                object, [&] { return point; }, [] { return false; }, act);
            continue;
        }
        for (auto* node = object->m_Instances.GetFirst(); node != nullptr;) {
            auto* next = node->next;
            act(node->item);
            node = next;
        }
    }
}

}  // namespace

void HandleStep(int number) { PerformOnEach(EVENT_STEP, number); }

void HandleAlarm()
{
    const uint64_t mark = NewMark();
    for (int alarm = 0; alarm < INSTANCE_ALARMS; ++alarm) {
        WalkObjects(EVENT_ALARM, alarm, mark, [&](CInstance* inst) {
            int left = inst->GetTimer(alarm);
            if (left < 0) return;
            inst->SetTimer(alarm, --left);
            if (left == 0) Perform_Event(inst, inst, EVENT_ALARM, alarm);
        });
    }
}

void HandleKey(int key) { PerformOnEach(EVENT_KEYBOARD, key); }
void HandleKeyPress(int key) { PerformOnEach(EVENT_KEYPRESS, key); }
void HandleKeyRelease(int key) { PerformOnEach(EVENT_KEYRELEASE, key); }

void HandleKeyboard()
{
    bool held = false, pressed = false, released = false;
    for (int key = 8; key <= 255; ++key) {
        if (g_IO.keyDown[key] || g_IO.keyPressed[key]) {
            HandleKey(key);
            held = true;
        }
        if (g_IO.keyPressed[key]) {
            HandleKeyPress(key);
            pressed = true;
        }
        if (g_IO.keyReleased[key]) {
            HandleKeyRelease(key);
            released = true;
        }
    }
    HandleKey(held ? 1 : 0);
    HandleKeyPress(pressed ? 1 : 0);
    HandleKeyRelease(released ? 1 : 0);
}

// Joysticks raise no events on this platform: gamepads have built-ins of their own.
void HandleJoystick() {}

void HandleButton(int number)
{
    MouseWalk(number, mousex, mousey, [&](CInstance* inst) { return MouseIn(inst, mousex, mousey); });
}

void HandleMouseGlobal(int number)
{
    if (number < 0 || number >= OBJECT_EVENT_NUMBERS) return;
    // A mark of its own for every object of the list.
    for (size_t i = 0; i < obj_has_event[EVENT_MOUSE][number].size(); ++i) {
        const CObjectTS* object = Object_Data(obj_has_event[EVENT_MOUSE][number][i]);
        if (object == nullptr) continue;
        const uint64_t mark = NewMark();
        for (auto* node = object->m_Instances.GetFirst(); node != nullptr;) {
            auto* next = node->next;
            if (!Skipped(node->item, mark)) Perform_Event(node->item, node->item, EVENT_MOUSE, number);
            node = next;
        }
    }
}

void HandleEnter()
{
    MouseWalk(10, mousex, mousey, [&](CInstance* inst) {
        return MouseIn(inst, mousex, mousey) && !MouseIn(inst, mousexprevious, mouseyprevious);
    });
    MouseWalk(11, mousexprevious, mouseyprevious, [&](CInstance* inst) {
        return MouseIn(inst, mousexprevious, mouseyprevious) && !MouseIn(inst, mousex, mousey);
    });
}

void HandleMouse()
{
    mousexprevious = mousex;
    mouseyprevious = mousey;
    mousex = GR_Window_Views_Mouse_Get_X(0);
    mousey = GR_Window_Views_Mouse_Get_Y(0);
    bool anyDown = false;
    for (int button = 1; button <= 3; ++button) {
        if (IO_Button_Down(button, 0) || IO_Button_Pressed(button, 0)) {
            anyDown = true;
            HandleButton(button - 1);
            HandleMouseGlobal(50 + button - 1);
        }
    }
    if (!anyDown) HandleButton(3);
    for (int button = 1; button <= 3; ++button) {
        if (!IO_Button_Pressed(button, 0)) continue;
        HandleButton(3 + button);
        HandleMouseGlobal(12);
        HandleMouseGlobal(52 + button);
    }
    for (int button = 1; button <= 3; ++button) {
        if (!IO_Button_Released(button, 0)) continue;
        HandleButton(6 + button);
        HandleMouseGlobal(13);
        HandleMouseGlobal(55 + button);
    }
    HandleEnter();
    if (IO_Wheel_Up()) HandleMouseGlobal(60);
    if (IO_Wheel_Down()) HandleMouseGlobal(61);
}

void HandleOther()
{
    if (g_Run.Run_Room == nullptr) return;
    const Area room{0, 0, static_cast<float>(g_Run.Run_Room->m_width), static_cast<float>(g_Run.Run_Room->m_height)};
    BoundaryPass(OTHER_OUTSIDE_ROOM, NewMark(), room, BoxOutside);
    BoundaryPass(OTHER_INTERSECT_BOUNDARY, NewMark(), room, BoxCrosses);
    if (!g_Run.Run_Room->enable_views) return;
    uint64_t mark = NewMark();
    for (int i = 0; i < kRoomViews; ++i)
        if (g_Run.Run_Room->views[i]->visible)
            BoundaryPass(OTHER_OUTSIDE_VIEW + i, mark, ViewArea(g_Run.Run_Room->views[i]), BoxOutside);
    mark = NewMark();
    for (int i = 0; i < kRoomViews; ++i)
        if (g_Run.Run_Room->views[i]->visible)
            BoundaryPass(OTHER_BOUNDARY_VIEW + i, mark, ViewArea(g_Run.Run_Room->views[i]), BoxCrosses);
}

void HandleWebEvent(int number)
{
    const bool delivered = (number >= 60 && number <= 64) || number == 67 || number == 69;
    if (delivered) PerformOnEach(EVENT_OTHER, number);
}

void HandlePurchaseEvent() { PerformOnEach(EVENT_OTHER, kPurchaseEvent); }

// Nothing queues script calls from other threads yet: the queue does not exist until a
// producer makes it.
void ProcessTSLCallbacks() {}

void HandleAsyncEvents()
{
    ProcessTSLCallbacks();
    Async_DispatchSources();
}

namespace {

// The collision of a pair as the pass finds it: when either is solid both go back where
// they were before the step, both get their events, and a solid pair then moves on again
// and goes back once more if it still collides.
void Collide(CInstance* A, CInstance* B)
{
    auto moveBack = [](CInstance* i) {
        i->SetPosition(i->i_xprevious, i->i_yprevious);
        i->SetPathPosition(i->i_path_positionprevious);
    };
    if (A->i_solid || B->i_solid) {
        moveBack(A);
        moveBack(B);
    }
    Perform_Event(A, B, EVENT_COLLISION, B->i_objectindex);
    Perform_Event(B, A, EVENT_COLLISION, A->i_objectindex);
    if (A->i_solid || B->i_solid) {
        for (CInstance* i : {A, B}) {
            i->Adapt_Path();
            i->SetPosition(i->i_x + i->i_hspeed, i->i_y + i->i_vspeed);
        }
        if (A->Collision_Instance(B, true)) {
            moveBack(A);
            moveBack(B);
        }
    }
}

}  // namespace

void HandleCollision()
{
    // The pair count is read afresh before every pair.
    for (int p = 0; p < obj_col_numb && p < static_cast<int>(obj_col_pairs.size()); ++p) {
        const RCollisionPair pair = obj_col_pairs[static_cast<size_t>(p)];
        const CObjectTS* first = Object_Data(pair.first);
        const CObjectTS* second = Object_Data(pair.second);
        if (first == nullptr || second == nullptr) continue;
        const uint64_t mark = NewMark();
        // Without a running room, and for a few instances, the lists are walked whole.
        const bool nearOnly = FoundNear(second);
        for (auto* a = first->m_Instances.GetFirst(); a != nullptr;) {
            auto* nextA = a->next;
            CInstance* A = a->item;
            if (nearOnly && nextA != nullptr) {
                // The list's nodes and records lie scattered: the next record, and the node
                // after it, are on their way while A is tested.
                nextA->item->FetchCollisionFields();
                __builtin_prefetch(nextA->next);
            }
            if (nearOnly) {
                // A against the instances of `second` whose boxes overlap its own.
                WalkNear(
                    second, [&] { return A->GetBoundingBox(); }, [&] { return Skipped(A, mark); },
                    [&](CInstance* B) {
                        if (B == A || Skipped(B, mark) || !A->Collision_Instance(B, true)) return false;
                        Collide(A, B);
                        return true;
                    });
                a = nextA;
                continue;
            }
            for (auto* b = second->m_Instances.GetFirst(); b != nullptr && !Skipped(A, mark);) {
                auto* nextB = b->next;
                CInstance* B = b->item;
                if (!Skipped(B, mark) && A->Collision_Instance(B, true)) Collide(A, B);
                b = nextB;
            }
            a = nextA;
        }
    }
}

void HandleTimeLine()
{
    if (g_Run.Run_Room == nullptr) return;
    const uint64_t mark = NewMark();
    for (CInstance* inst = g_Run.Run_Room->m_Active.GetFirst(); inst != nullptr;) {
        CInstance* next = inst->m_pNext;
        const CTimeLine* line = TimeLine_Data(inst->i_timeline_index);
        if (Skipped(inst, mark) || !inst->i_timeline_running || inst->i_timeline_speed == 0 ||
            inst->i_timeline_index < 0 || line == nullptr || line->GetCount() == 0) {
            inst = next;
            continue;
        }
        const int timeline = inst->i_timeline_index;
        const float speed = inst->i_timeline_speed;
        const int lastStep = line->GetStep(line->GetCount() - 1);
        if (speed > 0) {
            const int from = line->FindLarger(inst->i_timeline_position);
            inst->i_timeline_position += speed;
            const int to = line->FindLarger(inst->i_timeline_position);
            for (int m = from; m < to; ++m) Perform_Event_TimeLine(inst, inst, timeline, m);
            if (inst->i_timeline_loop && inst->i_timeline_position > lastStep) inst->i_timeline_position = 0;
        } else {
            const int from = line->FindSmaller(inst->i_timeline_position);
            inst->i_timeline_position += speed;
            const int to = line->FindSmaller(inst->i_timeline_position);
            for (int m = from; m > to; --m) Perform_Event_TimeLine(inst, inst, timeline, m);
            if (inst->i_timeline_loop && inst->i_timeline_position < 0)
                inst->i_timeline_position = static_cast<float>(lastStep);
        }
        inst = next;
    }
}
