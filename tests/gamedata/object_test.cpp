// Objects from a game file: events found through parents (collisions through the other
// object's parents too), the per-event object lists, the collision pairs, instance
// lists, and the refusal of parent cycles.
#include "gamedata/event.h"
#include "gamedata/object.h"
#include "gamedata/object_lists.h"
#include "runtime/instance.h"
#include "support/game_loading.h"
#include "support/script_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

gamepack::Event On(const char* name, const char* code = "unused = 0;")
{
    gamepack::Event e;
    // The same names game.json uses.
    struct Known {
        const char* name;
        int type, number;
    };
    static const Known known[] = {{"create", 0, 0}, {"step", 3, 0},     {"alarm3", 2, 3}, {"alarm7", 2, 7},
                                  {"draw", 8, 0},   {"press_a", 9, 65}, {"user0", 7, 10}, {"key200", 5, 200}};
    for (const Known& k : known)
        if (std::string(k.name) == name) {
            e.type = k.type;
            e.number = k.number;
        }
    e.code.source = code;
    e.code.name = name;
    return e;
}

gamepack::Event Collides(const char* with)
{
    gamepack::Event e = On("", "hit = 1;");
    e.type = 4;
    e.with = with;
    return e;
}

gamepack::Object Obj(const char* name, const char* parent, std::vector<gamepack::Event> events)
{
    gamepack::Object o;
    o.name = name;
    o.parent = parent;
    o.events = std::move(events);
    return o;
}

// B(0) handles create and collisions with C; A(1) is B's child with a step event;
// C(2) draws; D(3) is C's child with alarm 3; E(4) handles key press A and collisions
// with A; F(5) and G(6) collide with each other; H(7) handles collisions with C only.
gamepack::Project Hierarchy()
{
    gamepack::Project p;
    p.name = "objects";
    p.objects = {
        Obj("B", "", {On("create", "show_debug_message(\"create of B\");"), Collides("C")}),
        Obj("A", "B", {On("step")}),
        Obj("C", "", {On("draw")}),
        Obj("D", "C", {On("alarm3"), On("key200")}),
        Obj("E", "", {On("press_a"), Collides("A")}),
        Obj("F", "", {Collides("G"), On("user0")}),
        Obj("G", "", {Collides("F")}),
        Obj("H", "", {Collides("C"), On("alarm7")}),
    };
    p.objects[4].depth = -7;
    p.objects[4].solid = true;
    p.objects[4].visible = false;
    p.objects[4].persistent = true;
    return p;
}

class Objects : public testing::Test {
protected:
    void SetUp() override
    {
        GameLoad load = LoadGameBytes(PackGame(Hierarchy()));
        ASSERT_TRUE(load.prepared) << load.console;
        m_console = load.console;
        Create_Object_Lists();
    }
    void TearDown() override
    {
        Object_Reset();
        FINALIZE_Object_Lists();
    }
    std::string m_console;
};

TEST_F(Objects, RecordsAndPreparation)
{
    EXPECT_EQ(Object_Number(), 8);
    EXPECT_EQ(Object_Find("E"), 4);
    EXPECT_EQ(Object_Find("e"), -1);
    EXPECT_STREQ(Object_Name(3), "D");
    EXPECT_STREQ(Object_Name(8), "<undefined>");
    EXPECT_EQ(Object_Parent(1), 0);
    EXPECT_EQ(Object_Parent(0), -1);
    const CObjectTS* e = Object_Data(4);
    EXPECT_EQ(e->m_Depth, -7);
    EXPECT_TRUE(e->IsSolid());
    EXPECT_FALSE(e->IsVisible());
    EXPECT_TRUE(e->IsPersistent());
    EXPECT_EQ(e->m_SpriteIndex, -1);
    EXPECT_FALSE(e->m_UsesPhysics);
    EXPECT_FLOAT_EQ(e->m_Friction, 0.2f);
    EXPECT_NE(m_console.find("Preparing 8 objects:\n\tObjects 0: B\n\tObjects 1: A\n"), std::string::npos);

    // An event number 7 in a type without handlers makes slots 0..7, the first seven empty.
    const CObjectTS* h = Object_Data(7);
    EXPECT_EQ(h->GetEventCount(2), 8);
    EXPECT_EQ(h->GetEventDirect(2, 0), nullptr);
    EXPECT_NE(h->GetEventDirect(2, 7), nullptr);
    EXPECT_EQ(h->GetEventDirect(2, 8), nullptr);
}

TEST_F(Objects, EventsThroughParents)
{
    const CObjectTS* a = Object_Data(1);
    const CObjectTS* b = Object_Data(0);
    CEvent* bHitsC = b->GetEventDirect(4, 2);
    ASSERT_NE(bHitsC, nullptr);
    EXPECT_EQ(a->GetEventRecursive(0, 0), b->GetEventDirect(0, 0)) << "the create event is inherited";
    EXPECT_EQ(a->GetEventRecursive(4, 2), bHitsC);
    // D's parent is C: A colliding with D takes B's handler for C.
    EXPECT_EQ(a->GetEventRecursive(4, 3), bHitsC);
    EXPECT_EQ(b->GetEventRecursive(4, 3), bHitsC);
    EXPECT_FALSE(a->HasEventRecursive(4, 3)) << "no collision extension";
    EXPECT_TRUE(a->HasEventRecursive(4, 2));
    EXPECT_EQ(Object_Data(2)->GetEventRecursive(4, 0), nullptr);
    EXPECT_TRUE(a->IsDecendentOf(0));
    EXPECT_FALSE(b->IsDecendentOf(1));
    EXPECT_FALSE(a->IsDecendentOf(1));

    // Running the handler found from the child.
    ConsoleCapture console;
    CInstance self(0, 0, 100001, 1, false);
    ASSERT_EQ(a->GetEventRecursive(0, 0)->Execute(&self, &self), ExecStatus::Ran);
    EXPECT_EQ(console.Text(), "create of B\n");
}

TEST_F(Objects, PerEventListsAndCollisionPairs)
{
    struct ListCase {
        int type, number;
        std::vector<int> objects;
    };
    const ListCase cases[] = {
        {0, 0, {0, 1}},                  // create: B and its child A
        {3, 0, {1}},    {8, 0, {2, 3}},  // draw: C and its child D
        {2, 3, {3}},    {2, 7, {7}},    {9, 65, {4}},
        {7, 10, {5}},   {1, 0, {}},     {5, 200, {}},  // keyboard numbers above 128 get no lists
        {4, 2, {}},                                    // nor do collisions
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.number));
        EXPECT_EQ(obj_has_event[c.type][c.number], c.objects);
        EXPECT_EQ(obj_numb_event[c.type][c.number], int(c.objects.size()));
    }

    std::vector<std::pair<int, int>> pairs;
    for (const RCollisionPair& p : obj_col_pairs) pairs.emplace_back(p.first, p.second);
    const std::vector<std::pair<int, int>> expected = {{0, 2}, {0, 3}, {1, 2}, {1, 3}, {4, 1}, {5, 6}, {7, 2}, {7, 3}};
    EXPECT_EQ(pairs, expected);
    EXPECT_EQ(obj_col_numb, 8);

    // A new parent shows in the lists after the next rebuild only.
    Object_Data(6)->SetParent(2);
    EXPECT_EQ(obj_has_event[8][0], (std::vector<int>{2, 3}));
    Create_Object_Lists();
    EXPECT_EQ(obj_has_event[8][0], (std::vector<int>{2, 3, 6}));
    Object_Data(6)->SetParent(-1);
    EXPECT_EQ(Object_Data(6)->m_ParentIndex, -1);
    EXPECT_EQ(Object_Data(6)->m_pParent, nullptr) << "-1 leaves no parent behind";
}

TEST_F(Objects, InstanceListsFollowTheParentChain)
{
    CObjectTS* a = Object_Data(1);
    CObjectTS* b = Object_Data(0);
    {
        CInstance one(0, 0, 100001, 1, true);
        CInstance two(0, 0, 100002, 0, true);
        CInstance apart(0, 0, 100003, 1, false);
        EXPECT_EQ(a->m_Instances.GetCount(), 1);
        EXPECT_EQ(a->m_InstancesRecursive.GetCount(), 1);
        EXPECT_EQ(b->m_Instances.GetCount(), 1);
        EXPECT_EQ(b->m_InstancesRecursive.GetCount(), 2);
        EXPECT_EQ(b->m_InstancesRecursive.GetFirst()->item, &one);
        // The object gives its defaults to new instances.
        CInstance e(3, 4, 100004, 4, true);
        EXPECT_EQ(e.i_depth, -7);
        EXPECT_TRUE(e.i_solid);
        EXPECT_FALSE(e.i_visible);
        EXPECT_TRUE(e.i_persistent);
        EXPECT_EQ(e.m_pObject, Object_Data(4));
    }
    EXPECT_EQ(a->m_Instances.GetCount(), 0);
    EXPECT_EQ(b->m_InstancesRecursive.GetCount(), 0);

    EXPECT_EQ(Object_Add(), 8);
    EXPECT_STREQ(Object_Name(8), "__newobject8");
    EXPECT_EQ(Object_Find("__newobject8"), 8);
    Object_Delete(8);
    EXPECT_FALSE(Object_Exists(8));
    EXPECT_EQ(Object_Number(), 9) << "the number of indices does not shrink";
    // An instance outliving its deleted object does not touch it.
    CInstance orphan(0, 0, 100009, 5, true);
    Object_Delete(5);
    EXPECT_EQ(orphan.m_pObject, nullptr);
}

TEST(ObjectRecords, EveryHeaderVersionKeepsPhysicsAndEventsApart)
{
    gamepack::Project p = Hierarchy();
    gamepack::Object& b = p.objects[0];
    b.physics = true;
    b.sensor = true;
    b.shape = 0;
    b.density = 2.5f;
    b.restitution = 0.75f;
    b.group = -3;
    b.linearDamping = 0.25f;
    b.angularDamping = 0.125f;
    b.friction = 0.6f;
    b.awake = false;
    b.kinematic = true;
    b.shapePoints = {{0, 0}, {8, 0}, {8, 8}};
    for (int version : {0, 5, 6, 8, 9, 13}) {
        SCOPED_TRACE(version);
        p.headerVersion = version;
        ASSERT_TRUE(LoadGameBytes(PackGame(p), false).walk);
        const CObjectTS* o = Object_Data(0);
        // The event table follows the physics block wherever the version puts it.
        EXPECT_NE(o->GetEventDirect(4, 2), nullptr);
        EXPECT_NE(Object_Data(1)->GetEventRecursive(0, 0), nullptr);
        if (version < 6) {
            EXPECT_FALSE(o->m_UsesPhysics);
            EXPECT_TRUE(o->m_PhysicsPoints.empty());
            continue;
        }
        EXPECT_TRUE(o->m_UsesPhysics);
        EXPECT_TRUE(o->m_Sensor);
        EXPECT_EQ(o->m_Shape, 0);
        EXPECT_EQ(o->m_Density, 2.5f);
        EXPECT_EQ(o->m_Restitution, 0.75f);
        EXPECT_EQ(o->m_CollisionGroup, -3);
        EXPECT_EQ(o->m_LinearDamping, 0.25f);
        EXPECT_EQ(o->m_AngularDamping, 0.125f);
        ASSERT_EQ(o->m_PhysicsPoints.size(), 3u);
        EXPECT_EQ(o->m_PhysicsPoints[1].x, 8);
        EXPECT_EQ(o->m_PhysicsPoints[2].y, 8);
        // Before version 9 friction, awake and kinematic are not stored.
        EXPECT_EQ(o->m_Friction, version >= 9 ? 0.6f : 0.2f);
        EXPECT_EQ(o->m_Awake, version < 9);
        EXPECT_EQ(o->m_Kinematic, version >= 9);
    }
    Object_Reset();
}

TEST_F(Objects, AParentChangeMovesTheInstancesBetweenTheWithDescendantsLists)
{
    // A(1) is B(0)'s child; D(3) is C(2)'s child.
    CObjectTS* a = Object_Data(1);
    CObjectTS* b = Object_Data(0);
    CObjectTS* c = Object_Data(2);
    CInstance first(0, 0, 100001, 1, true);
    auto members = [](const CObjectTS* o) {
        std::vector<CInstance*> v;
        for (auto* n = o->m_InstancesRecursive.GetFirst(); n; n = n->next) v.push_back(n->item);
        return v;
    };
    a->SetParent(2);
    EXPECT_TRUE(members(b).empty()) << "the former parent lets go";
    EXPECT_EQ(members(c), (std::vector<CInstance*>{&first}));
    {
        CInstance second(0, 0, 100002, 1, true);
        EXPECT_EQ(members(c), (std::vector<CInstance*>{&first, &second}));
        EXPECT_TRUE(members(b).empty());
        a->SetParent(-1);
        EXPECT_TRUE(members(c).empty());
        EXPECT_EQ(members(a), (std::vector<CInstance*>{&first, &second}));
        // Leaving along the new chain leaves nothing behind anywhere.
    }
    EXPECT_EQ(members(a), (std::vector<CInstance*>{&first}));
    CInstance third(0, 0, 100003, 1, true);
    EXPECT_TRUE(members(b).empty()) << "no parent: new instances join no former parent";
    EXPECT_TRUE(members(c).empty());
    // A grandchild's instances move with their parent's chain.
    CInstance child(0, 0, 100004, 3, true);  // D, child of C
    c->SetParent(0);
    EXPECT_EQ(members(b), (std::vector<CInstance*>{&child}));
    c->SetParent(-1);
    EXPECT_TRUE(members(b).empty());
    EXPECT_EQ(members(c), (std::vector<CInstance*>{&child}));
}

TEST(ObjectCycles, ParentCyclesAreRefusedAtLoad)
{
    struct CycleCase {
        const char* what;
        std::vector<std::pair<const char*, const char*>> objects;  // name, parent
        const char* message;
    };
    const CycleCase cases[] = {
        {"two objects", {{"a", "b"}, {"b", "a"}}, "the parents of objects form a cycle: a -> b -> a"},
        {"own parent", {{"x", ""}, {"self", "self"}}, "the parents of objects form a cycle: self -> self"},
        {"cycle above a chain", {{"leaf", "m1"}, {"m1", "m2"}, {"m2", "m1"}}, "form a cycle: m1 -> m2 -> m1"},
    };
    for (const CycleCase& c : cases) {
        SCOPED_TRACE(c.what);
        gamepack::Project p;
        p.name = "cycle";
        for (auto [name, parent] : c.objects) p.objects.push_back(Obj(name, parent, {}));
        GameLoad load = LoadGameBytes(PackGame(p), false);
        EXPECT_FALSE(load.walk);
        EXPECT_NE(load.console.find("Game file is damaged: "), std::string::npos) << load.console;
        EXPECT_NE(load.console.find(c.message), std::string::npos) << load.console;
    }
    // A chain without a cycle loads.
    gamepack::Project p;
    p.name = "chain";
    p.objects = {Obj("top", "", {}), Obj("mid", "top", {}), Obj("low", "mid", {})};
    EXPECT_TRUE(LoadGameBytes(PackGame(p), false).walk);
    EXPECT_TRUE(Object_Data(2)->IsDecendentOf(0));
    Object_Reset();
}

}  // namespace
