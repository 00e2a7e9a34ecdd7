// The instance tests (point, rectangle, ellipse, line and instance against instance: box
// rejection, then the pixels of precise sprites, turned and scaled), the commands over
// instance sets, counting, nearest and furthest, and what self would meet elsewhere.
#include "runtime/instance_commands.h"

#include "collision_fixture.h"
#include "gamedata/sprite.h"
#include "runtime/event_dispatch.h"

#include <cmath>
#include <functional>

namespace {

using namespace collide;

struct ShapeCase {
    const char* what;
    std::function<bool(CInstance*)> test;
    bool expected;
};

void Check(CInstance* inst, const std::vector<ShapeCase>& cases)
{
    for (const ShapeCase& c : cases) EXPECT_EQ(c.test(inst), c.expected) << c.what;
}

auto Point(float x, float y, bool precise = true)
{
    return [=](CInstance* i) { return i->Collision_Point(x, y, precise); };
}
auto Rect(float x1, float y1, float x2, float y2, bool precise = true)
{
    return [=](CInstance* i) { return i->Collision_Rectangle(x1, y1, x2, y2, precise); };
}
auto Ellipse(float x1, float y1, float x2, float y2, bool precise = true)
{
    return [=](CInstance* i) { return i->Collision_Ellipse(x1, y1, x2, y2, precise); };
}
auto Line(float x1, float y1, float x2, float y2, bool precise = true)
{
    return [=](CInstance* i) { return i->Collision_Line(x1, y1, x2, y2, precise); };
}

class Collisions : public CollisionGame {};

}  // namespace

// A sprite without masks at (10, 10): its box (10, 10, 19, 19) covers 10 <= x < 20.
TEST_F(Collisions, ShapesAreRejectedByTheBoxWithItsRightAndBottomEdgesOut)
{
    CInstance* inst = Make(OTHER, 10, 10);
    const tagKVRECT& box = inst->GetBoundingBox();
    ASSERT_EQ(box.left, 10);
    ASSERT_EQ(box.bottom, 19);
    const std::vector<ShapeCase> cases = {
        {"point at the right edge", Point(19.9f, 10), true},
        {"point past the right edge", Point(20, 10), false},
        {"point left of the box", Point(9.99f, 10), false},
        {"point past the bottom edge", Point(10, 20), false},
        {"rectangle from the right edge", Rect(20, 0, 30, 30), false},
        {"rectangle from inside the last column", Rect(19.5f, 0, 30, 30), true},
        {"rectangle with its corners swapped", Rect(30, 30, 19.5f, 0), true},
        {"ellipse whose x ends round alike is its rectangle", Ellipse(15.2f, 0, 14.8f, 30), true},
        {"ellipse met by its centre column", Ellipse(12, 5, 16, 11), true},
        // Both boxes overlap from (10, 10); only the first ellipse reaches the corner.
        {"ellipse over the corner", Ellipse(0, 0, 12, 12), true},
        {"ellipse short of the corner", Ellipse(0, 0, 11, 11), false},
        {"line across", Line(0, 0, 30, 30), true},
        {"vertical line", Line(15, 0, 15, 30), true},
        {"horizontal line", Line(0, 15, 30, 15), true},
        {"line above the box within its columns", Line(10, 0, 30, 12), false},
        {"the same line from its other end", Line(30, 12, 10, 0), false},
        {"line below the box within its columns", Line(0, 32, 30, 18), false},
        {"line into the box from below", Line(0, 25, 30, 15), true},
    };
    Check(inst, cases);
    // Without masks a precise test is the box test.
    for (const ShapeCase& c : cases) {
        inst->i_precise = true;
        EXPECT_EQ(c.test(inst), c.expected) << c.what << " (precise flag set)";
    }
    inst->i_marked = true;
    EXPECT_FALSE(inst->Collision_Point(15, 15, false)) << "a marked instance never collides";
    EXPECT_FALSE(inst->Collision_Rectangle(0, 0, 30, 30, false));
    // No collision sprite: a box far out of the room, met by nothing.
    CInstance* bare = Make(NO_SPRITE, 10, 10);
    EXPECT_FALSE(bare->Collision_Point(-100000, -100000, false));
    EXPECT_FALSE(bare->Collision_Rectangle(0, 0, 30, 30, false));
}

// The ring at (10, 10): a border one pixel wide round an empty 8 x 8 middle.
TEST_F(Collisions, PreciseTestsAskThePixels)
{
    CInstance* ring = Make(RING, 10, 10);
    const std::vector<ShapeCase> cases = {
        {"point in the hole", Point(15, 15), false},
        {"point in the hole, box only", Point(15, 15, false), true},
        {"point on the border", Point(10, 15), true},
        {"point rounded onto the border", Point(18.6f, 15), true},
        {"point rounded into the hole", Point(18.4f, 15), false},
        {"rectangle in the hole", Rect(13, 13, 16, 16), false},
        {"rectangle in the hole, box only", Rect(13, 13, 16, 16, false), true},
        {"rectangle rounded onto the border", Rect(13, 13, 19.4f, 16), true},
        {"ellipse in the hole", Ellipse(12, 12, 17, 17), false},
        {"ellipse over the border", Ellipse(8, 8, 21, 21), true},
        {"line in the hole", Line(12, 12, 17, 17), false},
        {"line in the hole, box only", Line(12, 12, 17, 17, false), true},
        {"line across the border", Line(0, 15, 30, 15), true},
    };
    Check(ring, cases);
    // The shape tests read the instance's precise field, the point test the sprite's flag.
    ring->i_precise = false;
    EXPECT_TRUE(ring->Collision_Rectangle(13, 13, 16, 16, true));
    EXPECT_TRUE(ring->Collision_Ellipse(12, 12, 17, 17, true));
    EXPECT_TRUE(ring->Collision_Line(12, 12, 17, 17, true));
    EXPECT_FALSE(ring->Collision_Point(15, 15, true));
    // The box is computed again (precise from the sprite) once it is dirty.
    ring->SetPosition(11, 10);
    EXPECT_FALSE(ring->Collision_Rectangle(14, 13, 17, 16, true));
}

// The bar lies along the middle row of its 10 x 3 image, origin on the bar.
TEST_F(Collisions, TurnedAndScaledInstancesMapRoomPixelsIntoTheMask)
{
    struct Case {
        float xscale, angle;
        float px, py;
        bool hit;
    } cases[] = {
        {1, 0, 105, 100, true}, {1, 0, 105, 101, false},  // in the box, below the bar
        {1, 0, 100, 95, false},                           // outside the box
        {1, 90, 100, 95, true},                           // turned a quarter, the bar points up
        {1, 90, 100, 91, true}, {1, 90, 101, 95, false}, {1, 90, 99, 95, false},  {1, 90, 105, 100, false},
        {2, 0, 115, 100, true},  // twice as long
        {2, 0, 119, 100, true}, {2, 0, 120, 100, false}, {2, 0, 115, 101, false}, {1, 0, 115, 100, false},
    };
    for (const Case& c : cases) {
        CInstance* bar = Make(BAR, 100, 100);
        bar->SetImageScaleX(c.xscale);
        bar->SetImageAngle(c.angle);
        EXPECT_EQ(bar->Collision_Point(c.px, c.py, true), c.hit)
            << "scale " << c.xscale << " angle " << c.angle << " at " << c.px << "," << c.py;
        bar->i_marked = true;
    }
}

TEST_F(Collisions, InstancesMeetByTheirMasksWhenEitherIsPrecise)
{
    CInstance* ring = Make(RING, 10, 10);
    CInstance* dot = Make(DOT, 15, 15);
    EXPECT_FALSE(ring->Collision_Instance(dot, true)) << "the boxes overlap, the pixels do not";
    EXPECT_FALSE(dot->Collision_Instance(ring, true));
    EXPECT_TRUE(ring->Collision_Instance(dot, false));
    dot->SetPosition(10, 15);
    EXPECT_TRUE(ring->Collision_Instance(dot, true));
    dot->SetPosition(20, 15);
    EXPECT_FALSE(ring->Collision_Instance(dot, false)) << "boxes apart";

    // A sprite without masks counts all of its image: one precise sprite is enough.
    CInstance* small = Make(OTHER, 13, 13);
    small->SetImageScaleX(0.4f);
    small->SetImageScaleY(0.4f);
    EXPECT_FALSE(ring->Collision_Instance(small, true));
    EXPECT_FALSE(small->Collision_Instance(ring, true));
    small->SetPosition(12, 12);
    small->SetImageScaleX(1);
    EXPECT_TRUE(ring->Collision_Instance(small, true)) << "reaches the right border";
    CInstance* plain = Make(PLAIN_RING, 10, 10);
    small->SetPosition(13, 13);
    small->SetImageScaleX(0.4f);
    EXPECT_TRUE(plain->Collision_Instance(small, true)) << "neither sprite precise: the boxes decide";

    // Turned: the bar turned a quarter covers the column x = 100 from y = 91 to 100.
    CInstance* bar = Make(BAR, 100, 100);
    bar->SetImageAngle(90);
    dot->SetPosition(100, 95);
    EXPECT_TRUE(bar->Collision_Instance(dot, true));
    dot->SetPosition(101, 95);
    EXPECT_FALSE(bar->Collision_Instance(dot, true));
    EXPECT_TRUE(bar->Collision_Instance(dot, false));

    EXPECT_FALSE(ring->Collision_Instance(ring, false)) << "never with itself";
    dot->SetPosition(10, 15);
    dot->i_marked = true;
    EXPECT_FALSE(ring->Collision_Instance(dot, false));
}

// The mouse events of the step go to the instances under the mouse by their masks.
TEST_F(Collisions, MouseEventsTestTheMask)
{
    Make(LIFE, 10, 10);
    mousex = 15, mousey = 15;
    HandleButton(3);
    EXPECT_EQ(Log(), "") << "the mouse is over the hole";
    mousex = 10;
    HandleButton(3);
    EXPECT_EQ(Log(), "mouse;");
    mousex = mousey = 0;
}

// Parent <- child; one marked and one deactivated member of each are skipped.
TEST_F(Collisions, InstanceSetsCountsAndFirstHits)
{
    CInstance* p1 = Make(PARENT, 0, 0);
    CInstance* c1 = Make(CHILD, 0, 0);
    CInstance* o1 = Make(OTHER, 0, 0);
    CInstance* p2 = Make(PARENT, 0, 0);
    CInstance* c2 = Make(CHILD, 0, 0);
    p2->i_marked = true;
    c2->i_deactivated = true;
    struct Case {
        int object;
        int count;
        CInstance* first;
    } cases[] = {
        {PARENT, 2, p1},        {CHILD, 1, c1},
        {OTHER, 1, o1},         {INSTANCE_ALL, 3, p1},
        {p1->i_id, 1, p1},      {p2->i_id, 0, nullptr},
        {c2->i_id, 0, nullptr}, {999999, 0, nullptr},
        {99, 0, nullptr},       {INSTANCE_SELF, 0, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Command_InstanceNumber(c.object), c.count) << c.object;
        EXPECT_EQ(Command_CollisionPoint(nullptr, 5, 5, c.object, true, false), c.first) << c.object;
        EXPECT_EQ(Command_InstancePosition(5, 5, c.object), c.first) << c.object;
        EXPECT_EQ(Command_ObjectAt(5, 5, c.object), c.first != nullptr) << c.object;
    }
    EXPECT_EQ(Command_CollisionPoint(p1, 5, 5, PARENT, true, true), c1) << "not me";
    EXPECT_EQ(Command_CollisionPoint(p1, 5, 5, p1->i_id, true, true), nullptr);
    EXPECT_EQ(Command_CollisionRectangle(o1, 0, 0, 3, 3, INSTANCE_ALL, true, true), p1);
    EXPECT_EQ(Command_CollisionEllipse(p1, 0, 0, 30, 30, OTHER, true, true), o1);
    EXPECT_EQ(Command_CollisionLine(p1, 20, 0, 20, 30, INSTANCE_ALL, true, false), nullptr);

    // Changed into another object during the phase: counted there as well until the
    // change takes effect, and never twice.
    Command_Change(o1, CHILD, false);
    Command_Change(o1, CHILD, false);
    EXPECT_EQ(Command_InstanceNumber(CHILD), 2);
    EXPECT_EQ(Command_InstanceNumber(OTHER), 1) << "still in the lists it had";
    Command_Change(c1, PARENT, false);
    EXPECT_EQ(Command_InstanceNumber(PARENT), 2) << "c1 is counted once";
    UpdateActiveLists();
    EXPECT_EQ(Command_InstanceNumber(CHILD), 1);
    EXPECT_EQ(Command_InstanceNumber(OTHER), 0);
    EXPECT_EQ(Command_InstanceNumber(PARENT), 3);
}

TEST_F(Collisions, NearestAndFurthest)
{
    CInstance* a = Make(OTHER, 30, 40);
    CInstance* wall = Make(WALL, -30, -40);  // as near, but first in the room by its depth
    CInstance* far = Make(OTHER, 60, 80);
    CInstance* b = Make(OTHER, -30, -40);
    struct Case {
        float x, y;
        int object;
        CInstance* nearest;
        CInstance* furthest;
    } cases[] = {
        {0, 0, OTHER, a, far},          {0, 0, INSTANCE_ALL, wall, far},   {-30, -40, OTHER, b, far},
        {0, 0, WALL, wall, wall},       {0, 0, a->i_id, nullptr, nullptr},  // an id finds nothing
        {10060, 80, OTHER, nullptr, b},                                     // 10000 away and farther: not near
        {0, 0, 99, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Command_InstanceNearest(c.x, c.y, c.object), c.nearest) << c.x << "," << c.y << " " << c.object;
        EXPECT_EQ(Command_InstanceFurthest(c.x, c.y, c.object), c.furthest) << c.x << "," << c.y << " " << c.object;
    }
}

// A solid wall at (50, 0) and a loose instance at (0, 50); self's box is 10 x 10.
TEST_F(Collisions, WhatSelfWouldMeetElsewhere)
{
    CInstance* self = Make(PARENT, 0, 0);
    CInstance* wall = Make(WALL, 50, 0);
    CInstance* loose = Make(OTHER, 0, 50);
    struct Case {
        float x, y;
        bool free, empty;
        CInstance* any;
    } cases[] = {
        {40, 0, true, true, nullptr},    {41, 0, false, false, wall},
        {40.5f, 0, true, true, nullptr},  // the box rounds back to 40
        {0, 45, true, false, loose},     {0, 0, true, true, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Command_IsFree(self, c.x, c.y), c.free) << c.x << "," << c.y;
        EXPECT_EQ(Command_IsEmpty(self, c.x, c.y), c.empty) << c.x << "," << c.y;
        EXPECT_EQ(Command_InstancePlace(self, c.x, c.y, INSTANCE_ALL), c.any) << c.x << "," << c.y;
    }
    EXPECT_TRUE(Command_IsMeeting(self, OTHER, 0, 45));
    EXPECT_FALSE(Command_IsMeeting(self, WALL, 0, 45));
    EXPECT_TRUE(Command_IsMeeting(self, wall->i_id, 45, 0));
    // Self is back where it was, its box with it.
    EXPECT_EQ(self->i_x, 0);
    EXPECT_EQ(self->GetBoundingBox().left, 0);
    wall->i_marked = true;
    EXPECT_TRUE(Command_IsFree(self, 45, 0)) << "a marked instance never collides";
}

// place_meeting and position_meeting read -1 and -2 as the ids of self and other.
TEST_F(Collisions, TheBuiltInsAnswerIdsAndNoone)
{
    CInstance* self = Make(PARENT, 0, 0);
    CInstance* ring = Make(RING, 100, 100);
    struct Case {
        const char* code;
        double expected;
    } cases[] = {
        {"return collision_point(105, 105, obj_ring, true, false);", INSTANCE_NOONE},
        {"return collision_point(105, 105, obj_ring, false, false);", double(ring->i_id)},
        {"return collision_circle(105, 105, 3, obj_ring, true, false);", INSTANCE_NOONE},
        {"return collision_circle(105, 105, 5, obj_ring, true, false);", double(ring->i_id)},
        {"return collision_rectangle(0, 0, 5, 5, all, false, true);", INSTANCE_NOONE},
        {"return collision_line(0, 5, 200, 5, all, true, false);", double(self->i_id)},
        {"return instance_position(100, 105, all);", double(ring->i_id)},
        {"return instance_place(95, 95, obj_ring);", double(ring->i_id)},
        {"return instance_nearest(200, 200, all);", double(ring->i_id)},
        {"return instance_furthest(200, 200, all);", double(self->i_id)},
        {"return place_meeting(95, 95, obj_ring);", 1},
        {"return place_meeting(0, 0, self);", 0},
        {"return place_empty(95, 95);", 0},
        {"return place_free(95, 95);", 1},
        {"return position_meeting(5, 5, self);", 1},
        {"return position_empty(105, 105);", 1},
        {"return instance_number(obj_parent);", 1},
        {"return instance_number(self);", 1},
        {"return instance_exists(obj_ring);", 1},
        {"return instance_exists(obj_dot);", 0},
        {"return instance_find(all, 1);", double(ring->i_id)},
        {"return instance_find(all, 2);", INSTANCE_NOONE},
        {"return distance_to_point(12, 13);", 5},
        {"return distance_to_object(obj_ring);", std::sqrt(2.0f * 91 * 91)},
        {"return distance_to_object(noone);", 1000000},
    };
    for (const Case& c : cases) {
        const ScriptRun run = RunProgram(c.code, self);
        ASSERT_TRUE(run.compiled) << c.code << ": " << run.error;
        EXPECT_EQ(run.real, c.expected) << c.code << run.output;
    }
}

// An instance without a sprite has its box 100000 pixels out: the squares of that gap
// do not fit 32 bits.
TEST_F(Collisions, DistanceToAnInstanceWithoutSpriteDoesNotOverflow)
{
    CInstance* self = Make(PARENT, 500, 0);
    Make(NO_SPRITE, 0, 0);
    const ScriptRun run = RunProgram("return distance_to_object(obj_no_sprite);", self);
    // The gaps are 100500 and 100000 pixels; the root is taken in single precision.
    EXPECT_EQ(run.real, double(std::sqrt(float(int64_t(100500) * 100500 + int64_t(100000) * 100000))));
    EXPECT_GT(run.real, 141000);
}
