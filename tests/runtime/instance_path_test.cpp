// Instances following paths: starting, one step at a time, each end action.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "gamedata/path.h"
#include "runtime/instance.h"

namespace {

// The path table is global, so it is emptied on both sides of a test: paths left by one test would
// otherwise still be there for the next, and an index such as 99 could stop being a missing one.
class InstancePaths : public ::testing::Test {
protected:
    void SetUp() override { Path_Reset(); }
    void TearDown() override { Path_Reset(); }

    // A straight open path through the points, every point at the given relative speed.
    static int Line(std::initializer_list<std::pair<float, float>> points, float speed = 100)
    {
        const int index = Path_Add();
        CPath* path = Path_Data(index);
        // Straight segments and an open end make position and pixels proportional: on the
        // 100-pixel line, position 0.25 is x 25. The expected values in the tests below rest on
        // this.
        path->SetKind(0);
        path->SetClosed(false);
        for (const auto& p : points) path->AddPoint(p.first, p.second, speed);
        return index;
    }
};

}  // namespace

TEST_F(InstancePaths, StartingAPath)
{
    const int line = Line({{0, 0}, {100, 0}});
    // Two paths that cannot be followed: one without points, and one whose single point gives it
    // no length. Both are used in the refusal table further down.
    const int empty = Path_Add();
    const int dot = Line({{5, 5}});

    CInstance inst(30, 40, 100001, 0, false);
    // Computing the box clears its dirty flag, so the flag seen after Assign_Path can only come
    // from the move to the path's start.
    inst.Compute_BoundingBox();
    inst.Assign_Path(line, 4, 1, 0, false, PATH_END_RESTART);
    EXPECT_EQ(inst.i_path_index, line);
    EXPECT_EQ(inst.i_path_speed, 4.0f);
    EXPECT_EQ(inst.i_path_position, 0.0f);
    EXPECT_EQ(inst.i_path_positionprevious, 0.0f);
    EXPECT_EQ(inst.i_path_endaction, PATH_END_RESTART);
    EXPECT_EQ(inst.i_x, 0.0f) << "an absolute path moves the instance to its start";
    EXPECT_EQ(inst.i_y, 0.0f);
    EXPECT_TRUE(inst.i_bbox_dirty);
    EXPECT_EQ(inst.i_path_xstart, 0.0f);

    CInstance back(30, 40, 100002, 0, false);
    back.Assign_Path(line, -4, 1, 0, false, PATH_END_STOP);
    EXPECT_EQ(back.i_path_position, 1.0f);
    EXPECT_EQ(back.i_x, 100.0f) << "running backwards starts at the far end";
    EXPECT_EQ(back.i_path_xstart, 0.0f) << "the path stays where it is drawn";
    // Speed -4 on a 100-pixel path is a step of -0.04, so the position goes from 1 to 0.96 and x
    // to 96.
    back.Adapt_Path();
    EXPECT_NEAR(back.i_x, 96, 1e-4);

    CInstance rel(30, 40, 100003, 0, false);
    // A relative path takes the instance's own place as its anchor: the instance stays at 30,40
    // and the path's first point is laid there.
    rel.Assign_Path(line, 4, 1, 0, true, PATH_END_STOP);
    EXPECT_EQ(rel.i_x, 30.0f);
    EXPECT_EQ(rel.i_path_xstart, 30.0f);
    EXPECT_EQ(rel.i_path_ystart, 40.0f);

    // A path without points, one without length, an index outside the table and a negative scale
    // all leave the index at -1. A negative index is stored as given, so -5 stays -5. In each case
    // the instance keeps its place and a step does nothing.
    struct {
        int path;
        float scale;
        int expected;
    } refused[] = {{empty, 1, -1}, {dot, 1, -1}, {99, 1, -1}, {line, -1, -1}, {-5, 1, -5}};
    for (const auto& r : refused) {
        CInstance none(30, 40, 100004, 0, false);
        none.Assign_Path(r.path, 4, r.scale, 0, false, PATH_END_STOP);
        EXPECT_EQ(none.i_path_index, r.expected) << r.path;
        EXPECT_FALSE(none.Adapt_Path());
        EXPECT_EQ(none.i_x, 30.0f);
    }
}

TEST_F(InstancePaths, EachEndAction)
{
    const int line = Line({{0, 0}, {100, 0}});
    // What one call of Adapt_Path must leave behind: the position on the path, the instance's x,
    // and the returned flag, which is true only on the step that meets an end.
    struct Step {
        float position, x;
        bool ended;
    };
    // The advance is speed / 100 a step. Restart wraps the position by 1: backwards from 0.2 by
    // 0.4 gives -0.2, then 0.8. Reverse reflects it: 0.8 + 0.4 = 1.2 becomes 0.8, so x stands
    // still on that step. Continue wraps too but moves the anchor by the path's length, so
    // position 0 is x 100. Stop leaves the position at 1 whichever way the instance ran, and an
    // unknown action ends the path likewise.
    struct {
        const char* what;
        int endAction;
        float speed;
        float start;  // negative: where the path starts
        std::vector<Step> steps;
        int pathAfter;
    } cases[] = {
        {"stop",
         PATH_END_STOP,
         25,
         -1,
         {{0.25f, 25, false}, {0.5f, 50, false}, {0.75f, 75, false}, {1, 100, true}},
         -1},
        {"stop backwards", PATH_END_STOP, -50, -1, {{0.5f, 50, false}, {1, 100, true}}, -1},
        {"restart", PATH_END_RESTART, 25, 0.5f, {{0.75f, 75, false}, {0, 0, true}, {0.25f, 25, false}}, line},
        {"restart backwards",
         PATH_END_RESTART,
         -40,
         -1,
         {{0.6f, 60, false}, {0.2f, 20, false}, {0.8f, 80, true}},
         line},
        {"continue", PATH_END_CONTINUE, 50, -1, {{0.5f, 50, false}, {0, 100, true}, {0.5f, 150, false}}, line},
        {"continue backwards", PATH_END_CONTINUE, -50, -1, {{0.5f, 50, false}, {1, 0, true}, {0.5f, -50, false}}, line},
        {"reverse",
         PATH_END_REVERSE,
         40,
         -1,
         {{0.4f, 40, false}, {0.8f, 80, false}, {0.8f, 80, true}, {0.4f, 40, false}},
         line},
        {"reverse at the start", PATH_END_REVERSE, -50, -1, {{0.5f, 50, false}, {0, 0, true}, {0.5f, 50, false}}, line},
        {"unknown", 7, 40, -1, {{0.4f, 40, false}, {0.8f, 80, false}, {1, 100, true}}, -1},
    };
    for (const auto& c : cases) {
        CInstance inst(0, 0, 100001, 0, false);
        inst.Assign_Path(line, c.speed, 1, 0, false, c.endAction);
        // Only the restart case sets its own start. Beginning at 0.5 brings the end within two
        // steps, which leaves a third to show that the path is followed again.
        if (c.start >= 0) inst.SetPathPosition(c.start);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const bool ended = inst.Adapt_Path();
            EXPECT_EQ(ended, c.steps[i].ended) << c.what << " step " << i;
            EXPECT_NEAR(inst.i_path_position, c.steps[i].position, 1e-5) << c.what << " step " << i;
            EXPECT_NEAR(inst.i_x, c.steps[i].x, 1e-3) << c.what << " step " << i;
            // The speeds end at 0 (a motion below the snapping distance may leave a trace).
            EXPECT_EQ(inst.i_speed, 0.0f);
            EXPECT_NEAR(inst.i_hspeed, 0, 1e-4);
            EXPECT_NEAR(inst.i_vspeed, 0, 1e-4);
        }
        // An index of -1 means the path was given up. The other actions must keep the instance on
        // the same path after the end was reported.
        EXPECT_EQ(inst.i_path_index, c.pathAfter) << c.what;
    }
}

TEST_F(InstancePaths, ReverseReflectsAtEitherEndAndFlipsTheSpeed)
{
    const int line = Line({{0, 0}, {100, 0}});
    CInstance inst(0, 0, 100001, 0, false);
    inst.Assign_Path(line, 2, 1, 0, false, PATH_END_REVERSE);
    // Here 1 + 0.02 = 1.02 is reflected to 2 - 1.02 = 0.98, and the speed changes sign so that the
    // next step leads away from the end.
    inst.SetPathPosition(1.0f);  // the next step passes the end by 0.02
    EXPECT_TRUE(inst.Adapt_Path());
    EXPECT_NEAR(inst.i_path_position, 0.98, 1e-6);
    EXPECT_EQ(inst.i_path_speed, -2.0f);
    // The speed is now -2, so 0.01 - 0.02 = -0.01, which is reflected to 0.01 with the speed
    // positive again.
    inst.SetPathPosition(0.01f);
    EXPECT_TRUE(inst.Adapt_Path());
    EXPECT_NEAR(inst.i_path_position, 0.01, 1e-6);
    EXPECT_EQ(inst.i_path_speed, 2.0f);
    // Reaching the start exactly while running backwards turns round as well.
    inst.i_path_speed = -2;
    inst.SetPathPosition(0.02f);
    EXPECT_TRUE(inst.Adapt_Path());
    EXPECT_NEAR(inst.i_path_position, 0, 1e-6);
    EXPECT_EQ(inst.i_path_speed, 2.0f);
}

TEST_F(InstancePaths, AStillInstanceAtTheEndKeepsFollowing)
{
    const int line = Line({{0, 0}, {100, 0}});
    CInstance inst(0, 0, 100001, 0, false);
    // With speed 0 the position can rest at 1 without having arrived there, so the stop action
    // must not fire. Otherwise an instance paused at the end would lose its path on the next step.
    inst.Assign_Path(line, 0, 1, 0, false, PATH_END_STOP);
    inst.SetPathPosition(1);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(inst.Adapt_Path());
    EXPECT_EQ(inst.i_path_index, line);
    EXPECT_EQ(inst.i_x, 100.0f);
    // Any other end action ends the path whatever the speed.
    inst.i_path_endaction = 9;
    EXPECT_FALSE(inst.Adapt_Path()) << "no speed: no end reported";
    EXPECT_EQ(inst.i_path_index, -1);
}

TEST_F(InstancePaths, SpeedScaleOrientationAndPointSpeeds)
{
    // 100 pixels at point speed 100 and path speed 4: 0.04 a step; the step that
    // reaches the end restarts at p - 1 and reports it.
    const int line = Line({{0, 0}, {100, 0}});
    CInstance steady(0, 0, 100001, 0, false);
    steady.Assign_Path(line, 4, 1, 0, false, PATH_END_RESTART);
    int steps = 0;
    float before = 0;
    bool ended = false;
    // The bound of 30 keeps a path that never reports its end from hanging the test. About 25
    // steps of 0.04 are expected.
    while (!ended && steps < 30) {
        before = steady.i_path_position;
        ended = steady.Adapt_Path();
        ++steps;
        if (!ended) {
            EXPECT_NEAR(steady.i_path_position - before, 0.04, 1e-6);
        }
    }
    EXPECT_TRUE(ended);
    // The sum of 25 single-precision steps of 0.04 can fall just short of 1, in which case one
    // more step is needed. Both counts are therefore accepted.
    EXPECT_GE(steps, 25);
    EXPECT_LE(steps, 26);
    EXPECT_NEAR(steady.i_path_position, before + 0.04f - 1, 1e-6);

    // Scale 2, relative: a quarter of the path at a time but 2 pixels for each of its pixels.
    CInstance scaled(50, 50, 100002, 0, false);
    // The speed counts room pixels, so the scale divides the advance: 50 / (100 * 2) = 0.25. The
    // offset is then multiplied by it: 0.25 * 100 * 2 = 50, which puts x at 50 + 50 = 100.
    scaled.Assign_Path(line, 50, 2, 0, true, PATH_END_STOP);
    scaled.Adapt_Path();
    EXPECT_NEAR(scaled.i_path_position, 0.25, 1e-6);
    EXPECT_NEAR(scaled.i_x, 100, 1e-4);
    EXPECT_NEAR(scaled.i_y, 50, 1e-4);
    EXPECT_EQ(scaled.i_direction, 0.0f) << "the direction shows the step's motion";

    // Turned by 90 degrees the path runs upwards from its anchor.
    CInstance turned(50, 50, 100003, 0, false);
    turned.Assign_Path(line, 25, 1, 90, true, PATH_END_CONTINUE);
    turned.Adapt_Path();
    EXPECT_NEAR(turned.i_x, 50, 1e-4);
    EXPECT_NEAR(turned.i_y, 25, 1e-4);
    EXPECT_EQ(turned.i_direction, 90.0f);
    // Together with the step above this makes four steps of 0.25, which reach the end. The anchor
    // then moves by the turned path's length, from y 50 to 50 - 100 = -50, and at position 0 the
    // instance stands on it.
    for (int i = 0; i < 3; ++i) turned.Adapt_Path();
    EXPECT_NEAR(turned.i_path_ystart, -50, 1e-3) << "continuing moves the anchor along the turned path";
    EXPECT_NEAR(turned.i_y, -50, 1e-3);

    // Points at half speed halve the advance.
    const int slow = Line({{0, 0}, {100, 0}}, 50);
    CInstance lazy(0, 0, 100004, 0, false);
    // The point speed is a percentage of the path speed: 20 * 50 / 100 = 10 pixels, which is 0.1
    // of the path.
    lazy.Assign_Path(slow, 20, 1, 0, false, PATH_END_STOP);
    lazy.Adapt_Path();
    EXPECT_NEAR(lazy.i_path_position, 0.1, 1e-6);
}

TEST_F(InstancePaths, ACopyFollowsTheSamePathFromTheSameAnchor)
{
    const int line = Line({{0, 0}, {100, 0}, {100, 100}});
    CInstance from(10, 20, 100001, 0, false);
    from.Assign_Path(line, 20, 1, 0, true, PATH_END_RESTART);
    // The path is 200 pixels long, so a step is 0.1. The copy is taken at 0.3, and five more steps
    // carry both past the corner at 0.5 to 0.8, short of the end.
    for (int i = 0; i < 3; ++i) from.Adapt_Path();
    CInstance copy(0, 0, 100002, 0, false);
    // The anchor has to be copied with the position. The copy was made at 0,0, and a relative path
    // laid from there would run 10,20 away from the original.
    copy.Assign(&from, false);
    for (int i = 0; i < 5; ++i) {
        from.Adapt_Path();
        copy.Adapt_Path();
        EXPECT_EQ(copy.i_x, from.i_x);
        EXPECT_EQ(copy.i_y, from.i_y);
    }
    EXPECT_EQ(copy.i_path_xstart, 10.0f);
    EXPECT_EQ(copy.i_path_ystart, 20.0f);
}
