// Instances: defaults, motion coupling and one step of friction and gravity, bounding
// boxes, depth filing, the id table and the save record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "gamedata/object.h"
#include "gamedata/resource_builtins.h"
#include "gamedata/resource_lookup.h"
#include "gamedata/room_table.h"
#include "gamedata/sprite.h"
#include "graphics/bitmap.h"
#include "runtime/instance.h"
#include "runtime/instance_lists.h"
#include "runtime/live_room.h"
#include "runtime/run_state.h"
#include "script/buffer.h"
#include "script/rvalue.h"
#include "script/variable_list.h"
#include "script/variable_registry.h"
#include "support/test_room.h"

namespace {

// A sprite in the table with this box (set by hand), origin and frame count, its frames
// solid pictures that cover the box; its index.
int AddSprite(tagKVRECT box, int xo, int yo, int frames = 1, bool precise = false)
{
    TBitmap picture;
    picture.SetPixelFormat(7);
    // The edges of a box are inclusive, so a box whose right edge is 31 needs a picture 32 pixels
    // wide to cover it.
    picture.SetWidth(box.right + 1);
    picture.SetHeight(box.bottom + 1);
    picture.UnlockBits(picture.LockBits(0, nullptr, nullptr));
    const int index = Sprite_AddEmpty();
    CSprite* s = Sprite_Data(index);
    s->CreateFromBitmap(&picture, precise, false, false, false, xo, yo, false);
    // Creating the sprite already gave it one frame, so the loop starts at 1 and adds the
    // remaining ones.
    for (int f = 1; f < frames; ++f) s->AddFromBitmap(&picture, false, false, false);
    // The box is set by hand after the frames are in place, so that the expected boxes in the
    // tests follow from the numbers passed in and not from the pixels.
    s->SetBoundingBoxMode(BBOX_MODE_MANUAL);
    s->SetBoundingBox(box);
    return index;
}

// Sprites and objects live in global tables. Clearing them before and after each test lets a test
// count on its own resources, such as objects at index 0 and 1, and leaves nothing behind for the
// next.
class Instances : public ::testing::Test {
protected:
    void SetUp() override { MinimalResource_Clear(); }
    void TearDown() override { MinimalResource_Clear(); }
};

}  // namespace

TEST_F(Instances, DefaultsOfAnInstanceWithoutObject)
{
    // The counter is shared by all instances. It is set to a value that a default could not match
    // by chance, and put back to 0 below so that later tests do not inherit it.
    CInstance::ms_CurrentCreateCounter = 41;
    CInstance inst(12.5f, -3, 100007, 5, false);
    EXPECT_EQ(inst.i_create_counter, 41u);
    // Flags, integers and floats are all widened to double so that one loop can compare them. The
    // expected numbers are exactly representable, which is why plain equality is enough.
    struct {
        const char* name;
        double value, expected;
    } cases[] = {
        {"bbox_dirty", double(inst.i_bbox_dirty), 1},
        {"visible", double(inst.i_visible), 0},
        {"solid", double(inst.i_solid), 0},
        {"persistent", double(inst.i_persistent), 0},
        {"marked", double(inst.i_marked), 0},
        {"deactivated", double(inst.i_deactivated), 0},
        {"destroyed", double(inst.i_destroyed), 0},
        {"carried_over", double(inst.i_carried_over), 0},
        {"created", double(inst.i_created), 0},
        {"id", double(inst.i_id), 100007},
        {"object_index", double(inst.i_objectindex), 5},
        {"sprite_index", double(inst.i_sprite_index), -1},
        {"image_index", inst.i_image_index, 0},
        {"image_speed", inst.i_image_speed, 1},
        {"image_xscale", inst.i_image_xscale, 1},
        {"image_yscale", inst.i_image_yscale, 1},
        {"image_angle", inst.i_image_angle, 0},
        {"image_alpha", inst.i_image_alpha, 1},
        {"image_blend", double(inst.i_image_blend), 0xFFFFFF},
        {"mask_index", double(inst.i_mask_index), -1},
        {"precise", double(inst.i_precise), 0},
        {"x", inst.i_x, 12.5},
        {"y", inst.i_y, -3},
        {"xstart", inst.i_xstart, 12.5},
        {"ystart", inst.i_ystart, -3},
        {"xprevious", inst.i_xprevious, 12.5},
        {"yprevious", inst.i_yprevious, -3},
        {"direction", inst.i_direction, 0},
        {"speed", inst.i_speed, 0},
        {"friction", inst.i_friction, 0},
        {"gravity_direction", inst.i_gravity_direction, 270},
        {"gravity", inst.i_gravity, 0},
        {"hspeed", inst.i_hspeed, 0},
        {"vspeed", inst.i_vspeed, 0},
        {"path_index", double(inst.i_path_index), -1},
        {"path_position", inst.i_path_position, 0},
        {"path_positionprevious", inst.i_path_positionprevious, 0},
        {"path_speed", inst.i_path_speed, 0},
        {"path_scale", inst.i_path_scale, 1},
        {"path_orientation", inst.i_path_orientation, 0},
        {"path_endaction", double(inst.i_path_endaction), 0},
        {"timeline_index", double(inst.i_timeline_index), -1},
        {"timeline_position", inst.i_timeline_position, 0},
        {"timeline_speed", inst.i_timeline_speed, 1},
        {"timeline_running", double(inst.i_timeline_running), 0},
        {"timeline_loop", double(inst.i_timeline_loop), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value, c.expected) << c.name;
    // An alarm that is not set holds -1, not 0.
    for (int i = 0; i < INSTANCE_ALARMS; ++i) EXPECT_EQ(inst.i_alarm[i], -1) << "alarm " << i;
    EXPECT_EQ(inst.m_pObject, nullptr);
    EXPECT_EQ(inst.m_pPhysicsObject, nullptr);
    EXPECT_EQ(inst.m_pCreationCode, nullptr);
    EXPECT_EQ(inst.m_pPreviousObject, nullptr);
    EXPECT_EQ(inst.m_variables.Count(), 0);
    // The box is still zero here and means nothing until it is computed. The dirty flag checked
    // above is what tells a reader so.
    EXPECT_EQ(inst.i_bbox.left, 0);
    EXPECT_EQ(inst.i_bbox.bottom, 0);
    CInstance::ms_CurrentCreateCounter = 0;

    CInstance none(0, 0, 100008, -1, false);
    EXPECT_EQ(none.i_objectindex, 0) << "an index of -1 is stored as 0";
}

TEST_F(Instances, AlarmsOutsideTheTwelveReadMinusOneAndAreNotWritten)
{
    CInstance inst(0, 0, 100001, 0, false);
    // Index 11 is the last valid one. The calls with 12 and -1 lie just outside the array on
    // either side, where a missing range check would write into neighbouring fields.
    inst.SetTimer(11, 30);
    inst.SetTimer(12, 5);
    inst.SetTimer(-1, 5);
    EXPECT_EQ(inst.GetTimer(11), 30);
    EXPECT_EQ(inst.GetTimer(12), -1);
    EXPECT_EQ(inst.GetTimer(-1), -1);
    // Looks for a stray 5 in the other slots, in case an index out of range was wrapped or clamped
    // into the array instead of being ignored.
    for (int i = 0; i < 11; ++i) EXPECT_EQ(inst.GetTimer(i), -1);
}

TEST_F(Instances, HspeedAndVspeedGiveDirectionAndSpeed)
{
    // Directions count anticlockwise from the right while y grows downwards, so a negative vspeed
    // points up: 3,-4 is 53.13 degrees and 3,4 is 360 - 53.13. The last case would give 5.000016
    // unsnapped, which the tolerance of 0.00001 used for the speed would reject.
    struct {
        float h, v;
        double direction, speed;
    } cases[] = {
        {3, -4, 53.1301, 5},                                // up and to the right
        {0, 2, 270, 2},                                     // straight down
        {0, -2, 90, 2},                                     // straight up
        {-1, 0, 180, 1},                                    // left
        {1, 1, 315, 1.41421},                               // down and to the right
        {0, 0, 0, 0},         {3, 4.00002f, 306.86976, 5},  // the speed 5.000016 snaps to 5
    };
    for (const auto& c : cases) {
        CInstance inst(0, 0, 100001, 0, false);
        inst.i_hspeed = c.h;
        inst.i_vspeed = c.v;
        inst.Compute_Speed1();
        EXPECT_NEAR(inst.i_direction, c.direction, 0.0001) << c.h << "," << c.v;
        EXPECT_NEAR(inst.i_speed, c.speed, 0.00001) << c.h << "," << c.v;
        EXPECT_TRUE(inst.i_bbox_dirty);
    }
    CInstance exact(0, 0, 100001, 0, false);
    // Each setter recomputes direction and speed from both components, so the speed is 3 after the
    // first call and 5 after the second.
    exact.SetHspeed(3);
    exact.SetVspeed(-4);
    EXPECT_EQ(exact.i_speed, 5.0f) << "a speed within 0.0001 of a whole number is that number";
}

TEST_F(Instances, DirectionAndSpeedGiveHspeedAndVspeedSnappedToWholeNumbers)
{
    CInstance inst(0, 0, 100001, 0, false);
    // The direction is still the default 0 here, so the whole speed goes into hspeed.
    inst.SetSpeed(2);
    EXPECT_EQ(inst.i_hspeed, 2.0f);
    EXPECT_EQ(inst.i_vspeed, 0.0f);
    inst.SetDirection(90);
    // cos of 90 degrees with pi rounded to single precision is not quite 0: snapped.
    EXPECT_EQ(inst.i_hspeed, 0.0f);
    EXPECT_EQ(inst.i_vspeed, -2.0f);
    inst.SetDirection(180);
    EXPECT_EQ(inst.i_hspeed, -2.0f);
    EXPECT_EQ(inst.i_vspeed, 0.0f);
    // At speed 2 this is 2 * cos 30 = 1.732 and -2 * sin 30 = -1. The minus sign is there because
    // up is towards smaller y.
    inst.SetDirection(30);
    EXPECT_NEAR(inst.i_hspeed, 1.7320508, 1e-6);
    EXPECT_NEAR(inst.i_vspeed, -1.0, 1e-6);

    // Straight up, then the vertical speed taken away: direction 0, speed 0.
    CInstance up(0, 0, 100002, 0, false);
    up.SetVspeed(-2);
    EXPECT_EQ(up.i_direction, 90.0f);
    // With both components at 0 there is no angle left to derive, so the direction falls back to 0
    // instead of staying at 90. Friction behaves differently: it keeps the direction when it stops
    // an instance.
    up.SetVspeed(0);
    EXPECT_EQ(up.i_direction, 0.0f);
    EXPECT_EQ(up.i_speed, 0.0f);

    CInstance pushed(0, 0, 100003, 0, false);
    // The arguments are a direction and an amount, added as a vector: 3 to the right and 4 upwards
    // give hspeed 3 and vspeed -4, so the speed is 5.
    pushed.AddTo_Speed(0, 3);
    pushed.AddTo_Speed(90, 4);
    EXPECT_EQ(pushed.i_speed, 5.0f);
    EXPECT_NEAR(pushed.i_direction, 53.1301, 0.0001);
}

TEST_F(Instances, SetDirectionNormalisesWithoutLooping)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The result must lie in 0 to below 360. Adding 360 to -1e-20 rounds to exactly 360, which has
    // to become 0. At 1e300 subtracting 360 changes nothing, so repeated subtraction would never
    // end. The 2^33 case does not fit 32-bit integer arithmetic: 23860929 whole turns are removed
    // and 242 is left.
    struct {
        double in, expected;
    } cases[] = {
        {-90, 270},
        {720, 0},
        {360, 0},
        {0, 0},
        {359.5, 359.5},
        {-360, 0},
        {-1e-20, 0},
        {-0.5, 359.5},
        {1080.25, 0.25},
        {-725, 355},
        {8589934592.0 + 90, 8589934592.0 - 360.0 * 23860929 + 90},  // 2^33 + 90
        {1e300, std::fmod(1e300, 360.0)},
    };
    for (const auto& c : cases) {
        CInstance inst(0, 0, 100001, 0, false);
        inst.SetDirection(c.in);
        EXPECT_NEAR(inst.i_direction, c.expected, 1e-4) << c.in;
        EXPECT_GE(inst.i_direction, 0.0f) << c.in;
        EXPECT_LT(inst.i_direction, 360.0f) << c.in;
    }
    // Neither infinity nor NaN has a direction: the call returns, with NaN.
    for (double bad : {inf, -inf, std::nan("")}) {
        CInstance inst(0, 0, 100001, 0, false);
        inst.SetDirection(bad);
        // These values must not hang the call or turn into an ordinary angle. NaN also fails the
        // range checks above, hence the loop of its own.
        EXPECT_TRUE(std::isnan(inst.i_direction)) << bad;
    }
}

TEST_F(Instances, FrictionSequences)
{
    // Friction takes its amount off the size of the speed and keeps the sign: -3 with friction 1
    // goes to -2, -1 and 0. When the friction is larger than what is left, the result is 0, so the
    // instance does not start moving the other way.
    struct {
        float speed, friction;
        std::vector<float> steps;
    } cases[] = {
        {2, 0.5f, {1.5f, 1.0f, 0.5f, 0, 0}},
        {-1, 2, {0, 0}},        // a backward speed stops at 0, not +1
        {-3, 1, {-2, -1, 0}},   // backwards, towards 0
        {1, -0.5f, {1.5f, 2}},  // a negative friction speeds up
        {0, -0.5f, {0, 0}},     // and never starts a still instance
    };
    for (const auto& c : cases) {
        CInstance inst(0, 0, 100001, 0, false);
        // The direction is set while the speed is still 0, so it has to be remembered without any
        // motion. SetSpeed then splits the speed along it.
        inst.SetDirection(90);
        inst.SetSpeed(c.speed);
        inst.i_friction = c.friction;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            inst.Adapt_Speed();
            EXPECT_FLOAT_EQ(inst.i_speed, c.steps[i]) << c.speed << " with " << c.friction << ", step " << i;
            EXPECT_EQ(inst.i_hspeed, 0.0f);
            // At direction 90 the motion is purely vertical and vspeed is the speed negated. A
            // backward speed of -2 is therefore a vspeed of +2, which is downwards.
            EXPECT_FLOAT_EQ(inst.i_vspeed, -c.steps[i]);
        }
        EXPECT_EQ(inst.i_direction, 90.0f) << "friction that stops keeps the direction";
    }
}

TEST_F(Instances, GravitySequences)
{
    // Downwards from rest, then along a slant with a sideways start.
    CInstance fall(0, 0, 100001, 0, false);
    // The gravity direction is left at its default of 270, straight down, so each step adds 0.5 to
    // vspeed.
    fall.i_gravity = 0.5f;
    for (float expected : {0.5f, 1.0f, 1.5f}) {
        fall.Adapt_Speed();
        EXPECT_FLOAT_EQ(fall.i_vspeed, expected);
        // cos 270 degrees with pi in single precision is about 1.3e-7; gravity does not snap it.
        EXPECT_NEAR(fall.i_hspeed, 0, 1e-6);
        EXPECT_EQ(fall.i_direction, 270.0f);
        EXPECT_FLOAT_EQ(fall.i_speed, expected);
    }
    CInstance thrown(0, 0, 100002, 0, false);
    thrown.SetHspeed(3);
    thrown.i_gravity = 1;
    // The sideways 3 stays while vspeed grows by 1 a step. After the first step the speed is
    // sqrt(9 + 1) = 3.16228 and the direction 360 - 18.435 = 341.565.
    struct {
        float vspeed, direction, speed;
    } steps[] = {{1, 341.565f, 3.16228f}, {2, 326.310f, 3.60555f}, {3, 315, 4.24264f}};
    for (const auto& s : steps) {
        thrown.Adapt_Speed();
        EXPECT_FLOAT_EQ(thrown.i_hspeed, 3);
        EXPECT_NEAR(thrown.i_vspeed, s.vspeed, 1e-6);
        EXPECT_NEAR(thrown.i_direction, s.direction, 0.001);
        EXPECT_NEAR(thrown.i_speed, s.speed, 0.0001);
    }
    // Friction comes first, then gravity: a rising instance slows on both.
    CInstance both(0, 0, 100003, 0, false);
    both.SetVspeed(-4);
    both.i_friction = 1;
    both.i_gravity = 1;
    // The upward speed 4 loses 1 to friction and gravity adds 1 downwards: vspeed goes from -4 to
    // -3 and then to -2. The instance still rises, so the direction stays 90.
    both.Adapt_Speed();
    EXPECT_FLOAT_EQ(both.i_vspeed, -2);
    EXPECT_EQ(both.i_direction, 90.0f);
}

TEST_F(Instances, BoundingBoxes)
{
    const tagKVRECT box32x16 = {0, 0, 31, 15};
    const tagKVRECT inner = {2, 3, 9, 7};
    // Without an angle the far edge is taken one past the box, rounded, then reduced by 1. For the
    // inner box, left is 10.5 + 2 - 4 = 8.5, rounded to 8, and right is 10.5 + 10 - 4 = 16.5,
    // rounded to 16, less 1 is 15. At 45 degrees the inclusive corners are turned: the offsets run
    // from -16..15 and -8..7, so x reaches 100 + 22 * 0.7071 = 115.56, rounded to 116.
    struct {
        tagKVRECT box;
        int xo, yo;
        float x, y, sx, sy, angle;
        tagKVRECT expected;
    } cases[] = {
        {box32x16, 0, 0, 100, 100, 1, 1, 0, {100, 100, 131, 115}},
        {box32x16, 16, 8, 100, 100, 1, 1, 0, {84, 92, 115, 107}},
        {box32x16, 0, 0, 100, 100, 2, 0.5f, 0, {100, 100, 163, 107}},
        {box32x16, 0, 0, 100, 100, -1, 1, 0, {67, 100, 100, 115}},  // mirrored: left and right swap
        {inner, 4, 4, 10.5f, 20, 1, 1, 0, {8, 19, 15, 23}},         // 8.5 rounds to even
        {box32x16, 0, 0, 100, 100, 1, 1, 90, {100, 69, 115, 100}},
        {box32x16, 0, 0, 100, 100, 1, 1, 180, {69, 85, 100, 100}},
        {box32x16, 16, 8, 100, 100, 1, 1, 45, {83, 84, 116, 116}},
        {box32x16, 0, 0, 100, 100, 1, 1, 360, {100, 100, 131, 115}},
    };
    for (const auto& c : cases) {
        const int sprite = AddSprite(c.box, c.xo, c.yo, 1, true);
        CInstance inst(c.x, c.y, 100001, 0, false);
        inst.SetSpriteIndex(sprite);
        inst.SetImageScaleX(c.sx);
        inst.SetImageScaleY(c.sy);
        inst.SetImageAngle(c.angle);
        // The setters only mark the box as dirty. This getter computes it on demand and clears the
        // flag, which is checked at the end of the loop.
        const tagKVRECT& r = inst.GetBoundingBox();
        EXPECT_EQ(r.left, c.expected.left) << "angle " << c.angle << " scale " << c.sx;
        EXPECT_EQ(r.top, c.expected.top) << "angle " << c.angle << " scale " << c.sx;
        EXPECT_EQ(r.right, c.expected.right) << "angle " << c.angle << " scale " << c.sx;
        EXPECT_EQ(r.bottom, c.expected.bottom) << "angle " << c.angle << " scale " << c.sx;
        EXPECT_TRUE(inst.i_precise);
        EXPECT_FALSE(inst.i_bbox_dirty);
    }
}

TEST_F(Instances, TheBoxFollowsTheMaskAndIsMarkedDirtyOnlyByChanges)
{
    const int sprite = AddSprite({0, 0, 9, 9}, 0, 0);
    const int mask = AddSprite({0, 0, 3, 3}, 0, 0, 1, true);
    CInstance inst(10, 10, 100001, 0, false);
    inst.SetSpriteIndex(sprite);
    EXPECT_EQ(inst.GetBoundingBox().right, 19);
    EXPECT_FALSE(inst.i_precise);
    // The mask takes precedence over the drawn sprite for collisions: the right edge moves from 10
    // + 9 to 10 + 3, although the sprite index has not changed.
    inst.Set_MaskIndex(mask);
    EXPECT_TRUE(inst.i_bbox_dirty);
    EXPECT_EQ(inst.GetBoundingBox().right, 13);
    EXPECT_TRUE(inst.i_precise) << "precise comes from the collision sprite";

    // Setting what is already there leaves a clean box clean; the sprite setter always marks.
    inst.SetPosition(10, 10);
    inst.SetImageScaleX(1);
    inst.SetImageScaleY(1);
    inst.SetImageAngle(0);
    inst.Set_MaskIndex(mask);
    EXPECT_FALSE(inst.i_bbox_dirty);
    inst.SetSpriteIndex(sprite);
    EXPECT_TRUE(inst.i_bbox_dirty);
    // The box has to be clean again before the move, or the flag left by the sprite setter would
    // hide whether SetPosition marks it.
    inst.Compute_BoundingBox();
    inst.SetPosition(11, 10);
    EXPECT_TRUE(inst.i_bbox_dirty);

    CInstance bare(5, 5, 100002, 0, false);
    // Set on purpose: without a sprite or mask the computation must clear this flag as well, not
    // just put the no-box value in all four edges.
    bare.i_precise = true;
    bare.Compute_BoundingBox();
    EXPECT_EQ(bare.i_bbox.left, INSTANCE_NO_BOX);
    EXPECT_EQ(bare.i_bbox.top, INSTANCE_NO_BOX);
    EXPECT_EQ(bare.i_bbox.right, INSTANCE_NO_BOX);
    EXPECT_EQ(bare.i_bbox.bottom, INSTANCE_NO_BOX);
    EXPECT_FALSE(bare.i_precise);
}

TEST_F(Instances, ASpriteChangeRestartsTheFramesOnlyPastTheLastOne)
{
    const int three = AddSprite({0, 0, 1, 1}, 0, 0, 3);
    // Three frames cover image indexes from 0 up to but not including 3, so 2.9 is kept and 3.0
    // restarts at 0. A negative index is not past the last frame and is kept too.
    struct {
        float before, after;
    } cases[] = {{3.7f, 0}, {2.9f, 2.9f}, {3.0f, 0}, {0.5f, 0.5f}, {-0.5f, -0.5f}};
    for (const auto& c : cases) {
        CInstance inst(0, 0, 100001, 0, false);
        inst.i_image_index = c.before;
        inst.SetSpriteIndex(three);
        EXPECT_FLOAT_EQ(inst.i_image_index, c.after) << c.before;
        EXPECT_EQ(inst.GetImageNumber(), 3);
    }
    CInstance gone(0, 0, 100002, 0, false);
    gone.i_image_index = 0.5f;
    // With no frames even 0.5 lies past the end, so the index goes back to 0.
    gone.SetSpriteIndex(99);
    EXPECT_EQ(gone.i_image_index, 0.0f) << "a missing sprite has no frames";
    EXPECT_EQ(gone.GetImageNumber(), 0);
}

TEST_F(Instances, ASpriteBoxChangeReachesTheRoomsInstancesThatUseIt)
{
    const int sprite = AddSprite({0, 0, 3, 3}, 0, 0);
    const int other = AddSprite({0, 0, 3, 3}, 0, 0);
    TestRoom test;
    // Four instances cover the cases: one that shows the sprite, one that shows it but is
    // deactivated, one that uses it only as its mask, and one that has nothing to do with it.
    CInstance* shows = test.Add(0, 10, 10);
    CInstance* asleep = test.Add(0, 20, 20);
    CInstance* masks = test.Add(0, 30, 30);
    CInstance* elsewhere = test.Add(0, 40, 40);
    shows->SetSpriteIndex(sprite);
    asleep->SetSpriteIndex(sprite);
    masks->SetSpriteIndex(other);
    masks->Set_MaskIndex(sprite);
    elsewhere->SetSpriteIndex(other);
    asleep->i_deactivated = true;
    // The flag alone does not move an instance. This call files it in the deactivated list, and
    // the assertion below makes sure the later check really covers that list.
    test.room.UpdateActive();
    ASSERT_EQ(test.room.m_Deactive.GetFirst(), asleep);
    // Reading the boxes also cleans them. Without this they would still be dirty from the setup,
    // and the checks below would pass even if nothing were marked.
    for (CInstance* in : {shows, asleep, masks, elsewhere}) EXPECT_EQ(in->GetBoundingBox().right, in->i_x + 3);

    Sprite_Data(sprite)->SetBoundingBox({0, 0, 7, 7});
    MarkInstancesAsDirty(sprite);
    // The widened box ends at 7, so an instance at 10 now reaches 17. The unrelated one must still
    // be clean, which shows that marking is limited to users of this sprite.
    EXPECT_EQ(shows->GetBoundingBox().right, 17);
    EXPECT_EQ(asleep->GetBoundingBox().right, 27) << "deactivated instances are marked too";
    EXPECT_EQ(masks->GetBoundingBox().right, 37) << "an instance that takes it as its mask is marked too";
    EXPECT_FALSE(elsewhere->i_bbox_dirty);

    g_Run.Run_Room = nullptr;
    MarkInstancesAsDirty(sprite);  // no running room: nothing to mark
    // The running room is put back so that the helper leaves scope with the state it had before
    // the null check.
    g_Run.Run_Room = &test.room;
}

TEST_F(Instances, DepthFilingAmongEqualDepths)
{
    // The vector owns the instances and the list only links them, so the list is asked never to
    // delete them. It also lives in an inner scope and is gone before its instances are.
    std::vector<std::unique_ptr<CInstance>> made;
    auto make = [&](int id, float depth) {
        made.push_back(std::make_unique<CInstance>(0, 0, id, 0, false));
        made.back()->i_depth = depth;
        return made.back().get();
    };
    {
        CInstanceList list;
        // Filed in this order; each goes after every instance of equal or smaller depth.
        struct {
            int id;
            float depth;
        } order[] = {{1, 10}, {2, 11}, {3, -5}, {4, 10}, {5, 10}, {6, 12}, {7, -5}, {8, 11}};
        // Instance 4 with depth 10 goes after 1 but before 2, which has depth 11. Among equals the
        // order of filing is kept, hence 1, 4, 5.
        for (const auto& o : order) list.Add(make(o.id, o.depth));
        std::vector<int> ids;
        for (CInstance* i = list.GetFirst(); i; i = i->m_pNext) ids.push_back(i->i_id);
        EXPECT_EQ(ids, (std::vector<int>{3, 7, 1, 4, 5, 2, 8, 6}));
        EXPECT_EQ(list.GetCount(), 8);

        // A depth change takes effect only when the instance is filed again.
        CInstance* first = list.GetFirst();
        // The list orders by i_sort_depth, the depth noted at filing time. A changed i_depth
        // therefore cannot break the order of a list that is already sorted.
        first->i_depth = 11;
        EXPECT_EQ(list.GetFirst(), first);
        EXPECT_EQ(first->i_sort_depth, -5.0f);
        // Unlinks the instance without freeing it. Filed again at depth 11, it goes behind 2 and
        // 8, which already have that depth, and before 6 at 12.
        list.Delete(first, eDelete_None);
        list.Add(first);
        ids.clear();
        for (CInstance* i = list.GetFirst(); i; i = i->m_pNext) ids.push_back(i->i_id);
        EXPECT_EQ(ids, (std::vector<int>{7, 1, 4, 5, 2, 8, 3, 6}));
        EXPECT_EQ(first->i_sort_depth, 11.0f);
        list.Clear(eDelete_None);  // the instances are the vector's
    }
}

TEST_F(Instances, TheIdTable)
{
    Hash<CInstance>& table = *CInstance::ms_ID2Instance;
    // 512 buckets to start with, more once the suite has registered many instances.
    const int n = table.GetBucketCount();
    ASSERT_GE(n, 512);
    // The bucket count is a power of two, and ids that differ by a multiple of it land in the same
    // bucket. The ids below are built from n so that they collide whatever size the table has by
    // now.
    ASSERT_EQ(n & (n - 1), 0);
    const int before = table.GetCount();
    // These instances live on the stack and are not registered by their constructor, so the table
    // gets them only through the Add calls below. The twin repeats the id of b on purpose.
    CInstance a(0, 0, 100003, 0, false), b(0, 0, 100003 + n, 0, false), c(0, 0, 100003 + 2 * n, 0, false);
    CInstance twin(0, 0, 100003 + n, 0, false);
    for (CInstance* i : {&a, &b, &c, &twin}) table.Add(uint32_t(i->i_id), i);
    // One bucket holds all four, in the order they came; a lookup finds the first with its key.
    std::vector<CInstance*> chain;
    for (Hash<CInstance>::Node* node = table.BucketFirst(100003); node; node = node->next) chain.push_back(node->item);
    EXPECT_EQ(chain, (std::vector<CInstance*>{&a, &b, &c, &twin}));
    EXPECT_EQ(Instance_Find(100003 + n), &b);
    EXPECT_EQ(Instance_Find(100003 + 2 * n), &c);
    EXPECT_EQ(Instance_Find(100004), nullptr);
    EXPECT_EQ(Instance_Find(-4), nullptr);

    // A delete removes only the first entry with the key, so the twin becomes visible after b is
    // gone. The second call removes the twin and the third finds nothing.
    EXPECT_TRUE(table.Delete(100003 + n, eDelete_None));
    EXPECT_EQ(Instance_Find(100003 + n), &twin);
    EXPECT_TRUE(table.Delete(100003 + n, eDelete_None));
    EXPECT_FALSE(table.Delete(100003 + n, eDelete_None)) << "an absent id";
    EXPECT_EQ(Instance_Find(100003), &a);
    // The remaining entries must go before the test returns, or the table would keep pointers to
    // instances whose stack frame is gone.
    for (int id : {100003, 100003 + 2 * n}) table.Delete(id, eDelete_None);
    EXPECT_EQ(table.GetCount(), before);
}

TEST_F(Instances, TeardownDeletesWhatTheIdTableHolds)
{
    // The table is shared with the rest of the suite: keep what is already in it.
    Hash<CInstance>& table = *CInstance::ms_ID2Instance;
    // Keys are stored along with the pointers because the table is emptied next and has to be
    // filled again exactly as it was.
    std::vector<std::pair<uint32_t, CInstance*>> kept;
    for (auto it = table.GetIterator(); !it.Done(); it.Next()) kept.push_back({it.CurrentNode()->key, it.Current()});
    // Emptied without deleting, since these instances belong to the rest of the suite and the
    // teardown below would otherwise free them.
    table.Clear(eDelete_None);
    // These are allocated with new because the teardown deletes what it finds in the table.
    // Instances on the stack would be freed wrongly.
    for (int id = 100000; id < 100000 + 600; id += 7) table.Add(uint32_t(id), new CInstance(0, 0, id, 0, false));
    FINALIZE_Instance_Class();  // the sanitizer build reports a leak or a double delete
    EXPECT_EQ(table.GetCount(), 0);
    for (const auto& k : kept) table.Add(k.first, k.second);
}

TEST_F(Instances, TheSaveRecordRoundTripsByteForByte)
{
    // Four frames make the image index 2.5 a valid one. It is set after the sprite, whose setter
    // could otherwise reset it.
    const int sprite = AddSprite({1, 2, 20, 30}, 3, 4, 4, true);
    const int mask = AddSprite({0, 0, 5, 5}, 0, 0);
    CInstance a(17.25f, -8.5f, 100042, 3, false);
    a.SetSpriteIndex(sprite);
    a.i_image_index = 2.5f;
    a.i_image_speed = 0.25f;
    a.SetImageScaleX(-1.5f);
    a.SetImageScaleY(2);
    a.SetImageAngle(33);
    a.i_image_alpha = 0.75f;
    a.i_image_blend = 0xFF8040;
    a.Set_MaskIndex(mask);
    a.i_depth = -12.5f;
    a.i_xstart = 1;
    a.i_ystart = 2;
    a.i_xprevious = 3;
    a.i_yprevious = 4;
    a.SetSpeed(3);
    a.SetDirection(123.5);
    a.i_friction = 0.1f;
    a.i_gravity_direction = 250;
    a.i_gravity = 0.3f;
    a.i_visible = true;
    a.i_persistent = true;
    // Gives the alarms different values from -1 to 32 in steps of 3, so that a slot written in the
    // wrong order shows up.
    for (int i = 0; i < INSTANCE_ALARMS; ++i) a.SetTimer(i, i * 3 - 1);
    a.i_deactivated = true;
    a.i_path_index = 2;
    a.i_path_position = 0.375f;
    a.i_path_positionprevious = 0.25f;
    a.i_path_speed = -4;
    a.i_path_scale = 1.5f;
    a.i_path_orientation = 45;
    a.i_path_endaction = 3;
    a.i_path_xstart = 64;
    a.i_path_ystart = 32;
    a.i_timeline_index = 1;
    a.i_timeline_position = 7.5f;
    a.i_timeline_speed = 2;
    a.i_timeline_running = true;
    a.i_timeline_loop = true;
    RValue health(87.5);
    a.m_variables.SetVar(Variable_FindName("inst_record_health"), 0, &health);

    // Starts far too small for the record, so writing also depends on the buffer growing as it
    // goes.
    Buffer_Standard first(16, eBuffer_Format_Grow, 1);
    a.Serialise(&first);
    EXPECT_FALSE(a.i_bbox_dirty) << "the box is computed before it is written";
    const int size = first.m_Position;
    // The record opens with 61 words of four bytes. The size is larger than that because the
    // instance's variables follow.
    ASSERT_GT(size, 61 * 4);
    int32_t words[61];
    std::memcpy(words, first.m_pData, sizeof words);
    EXPECT_EQ(words[0], 100042);
    EXPECT_EQ(words[1], 3);
    EXPECT_EQ(words[2], sprite);
    EXPECT_EQ(uint32_t(words[9]), 0xFF8040u);
    EXPECT_EQ(words[10], mask);
    // The box is written left, right, top, bottom.
    EXPECT_EQ(words[26], a.i_bbox.left);
    EXPECT_EQ(words[27], a.i_bbox.right);
    EXPECT_EQ(words[28], a.i_bbox.top);
    EXPECT_EQ(words[29], a.i_bbox.bottom);
    EXPECT_EQ(words[30], 1);
    EXPECT_EQ(words[31], 0);
    // The alarms begin at word 33, so alarm 2 is word 35 and holds 2 * 3 - 1 = 5. Twelve alarms
    // end at word 44, and the marked flag comes next.
    EXPECT_EQ(words[35], 5);  // alarm 2
    EXPECT_EQ(words[45], 0);  // marked
    EXPECT_EQ(words[46], 1);  // deactivated
    EXPECT_EQ(words[53], 3);  // path_endaction
    EXPECT_EQ(words[60], 1);  // timeline_loop
    float f;
    // Floats are stored as their raw bits, so the word is copied into a float. Converting the
    // integer would give a different number.
    std::memcpy(&f, &words[11], 4);
    EXPECT_EQ(f, -12.5f);  // depth

    CInstance b(0, 0, 1, 0, false);
    // Reading starts at the buffer's current position, which writing left at the end.
    first.Seek(eBuffer_Start, 0);
    ASSERT_TRUE(b.DeSerialise(&first));
    // Reading must consume exactly what was written. In a save with several records, a difference
    // here would throw off the ones that follow.
    EXPECT_EQ(first.m_Position, size);
    EXPECT_EQ(b.i_id, 100042);
    EXPECT_EQ(b.i_objectindex, 3);
    EXPECT_FALSE(b.i_bbox_dirty) << "the box is taken as stored";
    EXPECT_EQ(b.i_bbox.right, a.i_bbox.right);
    EXPECT_TRUE(b.i_deactivated);
    EXPECT_FALSE(b.i_solid);
    RValue out;
    ASSERT_TRUE(b.m_variables.GetVar(Variable_FindName("inst_record_health"), 0, &out));
    EXPECT_EQ(out.GetReal(), 87.5);

    Buffer_Standard second(16, eBuffer_Format_Grow, 1);
    b.Serialise(&second);
    ASSERT_EQ(second.m_Position, size);
    // Comparing the two records covers the fields that were not checked one by one above: a value
    // lost or changed on reading would be written back differently.
    EXPECT_EQ(std::memcmp(first.m_pData, second.m_pData, size_t(size)), 0);
}

TEST_F(Instances, AssignCopiesTheStateButNotTheCounterOrFlagsOfTheRun)
{
    CInstance::ms_CurrentCreateCounter = 5;
    CInstance from(40, 50, 100077, 2, false);
    from.SetHspeed(2);
    from.i_path_index = 1;
    from.i_path_xstart = 40;
    from.i_path_ystart = 50;
    from.i_path_position = 0.5f;
    from.i_alarm[3] = 9;
    // These two flags are set on the source so that their absence in the copy proves something.
    // The marked flag is set as well, but that one is copied.
    from.i_destroyed = true;
    from.i_created = true;
    from.i_marked = true;
    RValue v(3);
    from.m_variables.SetVar(Variable_FindName("inst_assign_v"), 0, &v);
    // A second counter value makes the two instances distinguishable: the copy must keep its own 9
    // and not take over 5.
    CInstance::ms_CurrentCreateCounter = 9;
    CInstance to(0, 0, 100078, 0, false);
    // Set on the target this time, because Assign must also clear what the target carried before.
    to.i_carried_over = true;
    to.Assign(&from, false);
    // The id is copied too, so the target now answers to the source's id and no longer to the
    // 100078 it was made with.
    EXPECT_EQ(to.i_id, 100077);
    EXPECT_EQ(to.i_objectindex, 2);
    EXPECT_EQ(to.i_x, 40.0f);
    EXPECT_EQ(to.i_hspeed, 2.0f);
    EXPECT_EQ(to.i_speed, 2.0f);
    EXPECT_EQ(to.i_path_index, 1);
    EXPECT_EQ(to.i_path_xstart, 40.0f);
    EXPECT_EQ(to.i_path_position, 0.5f);
    EXPECT_EQ(to.i_alarm[3], 9);
    EXPECT_TRUE(to.i_marked);
    EXPECT_FALSE(to.i_destroyed);
    EXPECT_FALSE(to.i_created);
    EXPECT_FALSE(to.i_carried_over);
    EXPECT_EQ(to.i_create_counter, 9u);
    EXPECT_TRUE(to.m_variables.Exists(Variable_FindName("inst_assign_v")));
    CInstance::ms_CurrentCreateCounter = 0;
}

TEST_F(Instances, AnObjectChangeTakesEffectInTwoHalves)
{
    MinimalResource_Add(eMinimalResource::Object, "obj_from");
    MinimalResource_Add(eMinimalResource::Object, "obj_to");
    CObjectTS* from = Object_Data(0);
    CObjectTS* to = Object_Data(1);
    to->m_Depth = 5;
    // The visible flag is left out here, so the change has to turn visibility off as well as turn
    // the other two on.
    to->m_Flags = OBJECT_SOLID | OBJECT_PERSISTENT;
    const int sprite = AddSprite({0, 0, 3, 3}, 0, 0, 2);
    to->m_SpriteIndex = sprite;

    CRunRoom room;
    g_RoomTable.room_maxid = 100000;
    g_Run.Run_Room = &room;
    CInstance* moving = room.AddInstance(0, 0, 0);
    CInstance* between = room.AddInstance(0, 0, 0);
    between->i_depth = 3;
    // Setting the depth alone leaves the instance where it was filed. Taking it out and adding it
    // again puts it behind the moving one, which gives the later change of order something to
    // show.
    room.m_Active.Delete(between, eDelete_None);
    room.m_Active.Add(between);
    EXPECT_TRUE(moving->i_visible);

    // The fields taken from the object change at once, while the list membership waits. Code that
    // is walking the old object's list or the room's list is thus not disturbed in the middle of a
    // phase.
    moving->ChangeObjectIndex(1);
    EXPECT_EQ(moving->i_objectindex, 1);
    EXPECT_EQ(moving->m_pObject, to);
    EXPECT_EQ(moving->m_pPreviousObject, from);
    EXPECT_EQ(moving->i_depth, 5.0f);
    EXPECT_TRUE(moving->i_solid);
    EXPECT_FALSE(moving->i_visible);
    EXPECT_TRUE(moving->i_persistent);
    EXPECT_EQ(moving->i_sprite_index, sprite);
    // Until the phase ends the instance stays in the old lists and place.
    EXPECT_EQ(from->m_Instances.GetCount(), 2);
    EXPECT_EQ(to->m_Instances.GetCount(), 0);
    EXPECT_EQ(room.m_Active.GetFirst(), moving);
    // Two queues hold the pending work: one for instances whose object lists must change, one for
    // those that need a new place by depth.
    ASSERT_EQ(g_MainLoop.g_InstanceChangeArray.size(), 1u);
    ASSERT_EQ(g_MainLoop.g_InstanceChangeDepth.size(), 1u);

    // Does by hand what has to happen when the phase ends. The queues are cleared afterwards, as
    // entries left in these globals would outlive the room's instances.
    for (CInstance* inst : g_MainLoop.g_InstanceChangeArray) inst->RelinkObjectTypes();
    g_MainLoop.g_InstanceChangeArray.clear();
    g_MainLoop.g_InstanceChangeDepth.clear();
    EXPECT_EQ(moving->m_pPreviousObject, nullptr);
    EXPECT_EQ(from->m_Instances.GetCount(), 1);
    EXPECT_EQ(to->m_Instances.GetCount(), 1);
    EXPECT_EQ(to->m_Instances.GetFirst()->item, moving);
    // The depths are now 3 and 5, so the instance that used to come second is first.
    EXPECT_EQ(room.m_Active.GetFirst(), between) << "refiled under its new depth";
    EXPECT_EQ(room.m_Active.GetLast(), moving);

    // Changed into an object that does not exist: no object and nothing to refile.
    between->ChangeObjectIndex(9);
    EXPECT_EQ(between->m_pObject, nullptr);
    EXPECT_TRUE(g_MainLoop.g_InstanceChangeDepth.empty());
    // Even without a new object the old link must be removed. The count of 0 below shows that the
    // former object no longer lists the instance.
    between->RelinkObjectTypes();
    g_MainLoop.g_InstanceChangeArray.clear();
    EXPECT_EQ(from->m_Instances.GetCount(), 0);
    // The instances go while the room is still the running one. The global pointer is cleared last
    // because the room itself is a local that ends with this test.
    room.ClearInstances();
    g_Run.Run_Room = nullptr;
}
