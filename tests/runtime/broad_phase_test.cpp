// The collision questions answered through the broad phase against walks of the whole set:
// seeded crowds of every kind of instance (precise and plain sprites, a parent chain,
// solid walls, instances without a sprite, scaled up to span many cells or more than
// the largest cell, turned, far away, marked, deactivated, at equal and different depths), moved, resized, destroyed,
// made and changed between the questions, each question asked both ways.
#include "runtime/broad_phase.h"
#include "runtime/event_dispatch.h"
#include "runtime/events.h"
#include "runtime/instance_commands.h"

#include "collision_fixture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

namespace {

using namespace collide;

class BroadPhase : public CollisionGame {
protected:
    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_random); }
    float Real(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(m_random); }
    bool Chance(int percent) { return Pick(1, 100) <= percent; }

    int AnyObject()
    {
        static const int objects[] = {PARENT, CHILD, OTHER, WALL, RING, DOT, BAR, PLAIN_RING, NO_SPRITE};
        return objects[Pick(0, 8)];
    }
    // A set argument: every instance, an object (parents included), or one instance's id.
    int AnySet()
    {
        if (Chance(20)) return INSTANCE_ALL;
        if (Chance(10) && !m_crowd.empty()) return m_crowd[size_t(Pick(0, int(m_crowd.size()) - 1))]->i_id;
        return AnyObject();
    }
    float Near() { return Real(-60, 380); }

    void Shape(CInstance* inst)
    {
        if (Chance(15)) inst->SetImageScaleX(Chance(50) ? Real(0.3f, 3) : Real(20, 60));
        if (Chance(2)) inst->SetImageScaleX(10000);  // wider than the widest cell
        if (Chance(15)) inst->SetImageScaleY(Chance(50) ? Real(-3, 3) : Real(20, 60));
        if (Chance(15)) inst->SetImageAngle(Real(-360, 360));
        if (Chance(5)) inst->Set_MaskIndex(Pick(-1, SPR_PLAIN_RING));
    }
    CInstance* MakeOne()
    {
        float x = Near(), y = Near();
        if (Chance(4)) x = Chance(50) ? -1e9f : 2.0e9f;
        if (Chance(4)) y = Chance(50) ? 1e7f : -3e8f;
        CInstance* inst = Make(AnyObject(), x, y);
        Shape(inst);
        if (Chance(8)) inst->i_marked = true;
        if (Chance(8)) inst->i_deactivated = true;
        m_crowd.push_back(inst);
        return inst;
    }
    void Crowd(int count)
    {
        m_crowd.clear();
        for (int i = 0; i < count; ++i) MakeOne();
        // Depths of a few values, so that many instances share one; the room files them anew.
        for (CInstance* inst : m_crowd)
            if (Chance(40)) {
                inst->i_depth = float(Pick(-2, 2));
                room->room.m_Active.Delete(inst, eDelete_None);
                room->room.m_Active.Add(inst);
            }
    }
    // Changes between two questions: moves, new shapes, new instances, object changes.
    void Stir()
    {
        for (int i = 0; i < 6; ++i) {
            CInstance* inst = m_crowd[size_t(Pick(0, int(m_crowd.size()) - 1))];
            const int what = Pick(0, 5);
            if (what <= 2) inst->SetPosition(inst->i_x + Real(-30, 30), inst->i_y + Real(-30, 30));
            if (what == 3) Shape(inst);
            if (what == 4) inst->SetSpriteIndex(Pick(-1, SPR_PLAIN_RING));
            if (what == 5) Command_Change(inst, AnyObject(), false);
        }
        if (Chance(30)) MakeOne();
        if (Chance(20)) UpdateActiveLists();
    }

    // Asks one question both ways: through the broad phase, and as a walk of the set.
    void Ask(int round)
    {
        const int set = AnySet();
        const bool precise = Chance(70);
        bool notMe = Chance(30);
        CInstance* self = m_crowd[size_t(Pick(0, int(m_crowd.size()) - 1))];
        float x1 = Near(), y1 = Near(), x2 = x1 + Real(-40, 40), y2 = y1 + Real(-40, 40);
        if (Chance(3)) x2 = x1 + 5000;  // over every cell
        if (Chance(2)) y1 = NAN;
        auto walk = [&](std::function<bool(CInstance*)> test) {
            if (notMe && set >= INSTANCE_ID_BASE && set == self->i_id) return static_cast<CInstance*>(nullptr);
            return InstanceSet_Find(set, [&](CInstance* m) { return !(notMe && m == self) && test(m); });
        };
        const std::string what = "round " + std::to_string(round) + " set " + std::to_string(set);
        EXPECT_EQ(Command_CollisionPoint(self, x1, y1, set, precise, notMe),
                  walk([&](CInstance* m) { return m->Collision_Point(x1, y1, precise); }))
            << "point " << what;
        CInstance* found = Command_CollisionRectangle(self, x1, y1, x2, y2, set, precise, notMe);
        EXPECT_EQ(found, walk([&](CInstance* m) { return m->Collision_Rectangle(x1, y1, x2, y2, precise); }))
            << "rectangle " << what;
        if (found != nullptr) ++m_found;
        EXPECT_EQ(Command_CollisionEllipse(self, x1, y1, x2, y2, set, precise, notMe),
                  walk([&](CInstance* m) { return m->Collision_Ellipse(x1, y1, x2, y2, precise); }))
            << "ellipse " << what;
        EXPECT_EQ(Command_CollisionLine(self, x1, y1, x2, y2, set, precise, notMe),
                  walk([&](CInstance* m) { return m->Collision_Line(x1, y1, x2, y2, precise); }))
            << "line " << what;
        notMe = false;
        EXPECT_EQ(Command_InstancePosition(x1, y1, set),
                  walk([&](CInstance* m) { return m->Collision_Point(x1, y1, true); }))
            << "position " << what;

        // Self placed elsewhere, then put back.
        const float ox = self->i_x, oy = self->i_y;
        auto placed = [&](auto find) {
            self->SetPosition(x2, y2);
            auto found = find();
            self->SetPosition(ox, oy);
            return found;
        };
        auto meets = [&](CInstance* m) { return self->Collision_Instance(m, true); };
        EXPECT_EQ(Command_InstancePlace(self, x2, y2, set), placed([&] { return walk(meets); })) << "place " << what;
        EXPECT_EQ(Command_IsEmpty(self, x2, y2), !placed([&] { return Room_VisitActive(meets); })) << "empty " << what;
        EXPECT_EQ(Command_IsFree(self, x2, y2),
                  !placed([&] { return Room_VisitActive([&](CInstance* m) { return m->i_solid && meets(m); }); }))
            << "free " << what;
        EXPECT_EQ(self->i_x, ox);
    }

    std::mt19937 m_random;
    int m_found = 0;  // rectangles that met an instance
    std::vector<CInstance*> m_crowd;
};

}  // namespace

TEST_F(BroadPhase, QuestionsAnswerAsWalksOfTheWholeSet)
{
    for (unsigned seed = 1; seed <= 12; ++seed) {
        m_random.seed(seed);
        NewRoom();
        Crowd(seed % 3 == 0 ? 400 : 120);
        for (int round = 0; round < 60; ++round) {
            Ask(round);
            Stir();
            if (HasFailure()) return;
        }
        // A parent given to an object at run time: its instances join the new parent's
        // lists after those already there.
        Object_Data(OTHER)->SetParent(PARENT);
        for (int round = 60; round < 80; ++round) Ask(round);
        Object_Data(OTHER)->SetParent(-1);
        UpdateActiveLists();  // no change waits for instances of a room about to go
        if (HasFailure()) return;
    }
    EXPECT_GT(m_found, 200) << "the questions meet instances often enough to tell";
}

// The broad phase's own answer: every member whose box overlaps the area, each once, as the
// boxes of the room's list tell it, with the cells' entries packed, waiting in chains after
// moves, or both, in small hashes where two rows of an area share buckets and in large ones.
TEST_F(BroadPhase, OverlappingGivesEachMemberWhoseBoxOverlapsOnce)
{
    for (unsigned seed = 1; seed <= 9; ++seed) {
        m_random.seed(seed);
        NewRoom();
        Crowd(seed % 3 == 0 ? 20 : seed % 3 == 1 ? 120 : 400);
        for (int round = 0; round < 40; ++round) {
            ASSERT_TRUE(BroadPhase_Ready());
            for (int ask = 0; ask < 20; ++ask) {
                const int x = int(Near()), y = int(Near());
                const int reach = Chance(70) ? Pick(0, 40) : Chance(80) ? Pick(40, 400) : 6000;
                const tagKVRECT area = {x, y, x + Pick(0, reach), y + Pick(0, reach)};
                std::vector<CInstance*> found, expected;
                BroadPhase_Overlapping(area, found);
                for (CInstance* m = room->room.m_Active.GetFirst(); m != nullptr; m = CInstanceList::NextOf(m)) {
                    const tagKVRECT& b = m->GetBoundingBox();
                    if (!(b.left > area.right || area.left > b.right || b.top > area.bottom || area.top > b.bottom))
                        expected.push_back(m);
                }
                std::sort(found.begin(), found.end());
                std::sort(expected.begin(), expected.end());
                ASSERT_EQ(found, expected) << "seed " << seed << " round " << round << " area " << area.left << ","
                                           << area.top << " to " << area.right << "," << area.bottom;
            }
            // Moves of many, some across cells: enough to leave entries in the chains, at
            // times enough to pack the cells again.
            const int moves = Pick(0, int(m_crowd.size()) / 2);
            for (int i = 0; i < moves; ++i) {
                CInstance* inst = m_crowd[size_t(Pick(0, int(m_crowd.size()) - 1))];
                inst->SetPosition(inst->i_x + Real(-20, 20), inst->i_y + Real(-20, 20));
            }
            Stir();
        }
        UpdateActiveLists();  // no change waits for instances of a room about to go
    }
}

// A depth that compares unordered leaves the room's order to its list: questions over
// every instance walk the list then.
TEST_F(BroadPhase, AnUnorderedDepthLeavesTheOrderToTheList)
{
    // Enough instances that the room is not simply walked.
    for (int i = 0; i < 2 * BROAD_PHASE_SMALLEST_SET; ++i) Make(OTHER, 500, 500);
    Make(OTHER, 0, 0);
    CInstance* second = Make(OTHER, 0, 0);
    second->i_depth = NAN;
    room->room.m_Active.Delete(second, eDelete_None);
    room->room.m_Active.Add(second);
    CInstance* third = Make(OTHER, 0, 0);  // filed at -1: first of all
    third->i_depth = -1;
    room->room.m_Active.Delete(third, eDelete_None);
    room->room.m_Active.Add(third);
    EXPECT_FALSE(BroadPhase_Ready() && BroadPhase_ListOrdered());
    EXPECT_EQ(room->room.m_Active.GetFirst(), third);
    // By (depth, filing order) the NaN would sort anywhere; the list has it last.
    EXPECT_EQ(Command_CollisionPoint(nullptr, 5, 5, INSTANCE_ALL, true, false), third);
    room->room.m_Active.Delete(second, eDelete_None);
    EXPECT_TRUE(BroadPhase_Ready() && BroadPhase_ListOrdered());
    EXPECT_EQ(Command_CollisionPoint(nullptr, 5, 5, INSTANCE_ALL, true, false), third);
    room->room.m_Active.Add(second);
}

namespace {

// Mouse events and destructions or changes at a point over a crowd of obj_touch, whose
// events log themselves and move, make, destroy, resize and deactivate the others: once as
// the runner raises them, once by walks of the whole lists, in rooms alike; the logs match.
class PointEvents : public BroadPhase {
protected:
    enum What { BUTTON, ENTER, DESTROY, CHANGE };
    struct Step {
        What what;
        int number;  // the button event's number, or the object changed into
        int x, y, px, py;
    };

    std::vector<Step> Script(unsigned seed)
    {
        m_random.seed(seed);
        std::vector<Step> steps;
        static const int buttons[] = {0, 3, 4}, targets[] = {OTHER, LIFE, TOUCH};
        for (int i = 0; i < 80; ++i) {
            const What what = What(Pick(0, 3));
            steps.push_back({what, what == CHANGE ? targets[Pick(0, 2)] : buttons[Pick(0, 2)], Pick(-2, 42),
                             Pick(-2, 42), Pick(-2, 42), Pick(-2, 42)});
        }
        return steps;
    }
    void Scene(unsigned seed)
    {
        NewRoom();
        RunProgram("global.log = \"\";");
        m_random.seed(seed * 7919);
        for (int i = 0; i < 90; ++i) {
            CInstance* inst = Make(TOUCH, Real(-10, 40), Real(-10, 40));
            if (Chance(30)) {
                inst->i_depth = float(Pick(-1, 1));
                room->room.m_Active.Delete(inst, eDelete_None);
                room->room.m_Active.Add(inst);
            }
        }
    }
    // The mouse events and the commands as walks of the whole lists.
    template <class Holds>
    static void WalkMouse(int number, Holds holds)
    {
        const uint64_t mark = CInstance::ms_CurrentCreateCounter++;
        for (size_t i = 0; i < obj_has_event[EVENT_MOUSE][number].size(); ++i)
            for (auto* node = Object_Data(obj_has_event[EVENT_MOUSE][number][i])->m_Instances.GetFirst(); node;) {
                auto* next = node->next;
                CInstance* inst = node->item;
                if (!inst->i_marked && !inst->i_deactivated && inst->i_create_counter <= mark && holds(inst))
                    Perform_Event(inst, inst, EVENT_MOUSE, number);
                node = next;
            }
    }
    static void Walked(const Step& s)
    {
        auto at = [](int x, int y) {
            return [=](CInstance* m) { return m->Collision_Point(float(x), float(y), true); };
        };
        switch (s.what) {
        case BUTTON: WalkMouse(s.number, at(s.x, s.y)); break;
        case ENTER:
            WalkMouse(10, [&](CInstance* m) { return at(s.x, s.y)(m) && !at(s.px, s.py)(m); });
            WalkMouse(11, [&](CInstance* m) { return at(s.px, s.py)(m) && !at(s.x, s.y)(m); });
            break;
        case DESTROY:
            Room_VisitActive([&](CInstance* m) { return at(s.x, s.y)(m) && (Command_Destroy(m), false); });
            break;
        case CHANGE:
            Room_VisitActive(
                [&](CInstance* m) { return at(s.x, s.y)(m) && (Command_Change(m, s.number, true), false); });
            break;
        }
    }
    static void Raised(const Step& s)
    {
        mousex = s.x, mousey = s.y, mousexprevious = s.px, mouseyprevious = s.py;
        switch (s.what) {
        case BUTTON: HandleButton(s.number); break;
        case ENTER: HandleEnter(); break;
        case DESTROY: Command_DestroyAt(float(s.x), float(s.y)); break;
        case CHANGE: Command_ChangeAt(float(s.x), float(s.y), s.number, true); break;
        }
    }
    std::string Play(unsigned seed, void (*play)(const Step&))
    {
        const std::vector<Step> steps = Script(seed);
        Scene(seed);
        std::string log;
        for (size_t i = 0; i < steps.size(); ++i) {
            play(steps[i]);
            log += std::to_string(i) + ": " + Log() + "\n";
            RunProgram("global.log = \"\";");
            if (i % 10 == 9) UpdateActiveLists();
        }
        return log;
    }
};

}  // namespace

TEST_F(PointEvents, ComeInTheOrderOfWalksOfTheWholeLists)
{
    size_t events = 0;
    for (unsigned seed = 1; seed <= 8; ++seed) {
        const std::string walked = Play(seed, Walked), raised = Play(seed, Raised);
        ASSERT_EQ(raised, walked) << "seed " << seed;
        events += size_t(std::count(walked.begin(), walked.end(), ';'));
    }
    EXPECT_GT(events, 600u) << "the points meet instances often enough to tell";
}
