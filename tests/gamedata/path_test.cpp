// Paths: the computed polyline, positions by length, transforms, and the table filled
// from a game file.
#include "gamedata/path.h"

#include "error_capture.h"
#include "support/game_loading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace {

// Builds paths point by point or from a packed game file and compares their computed polylines
// with values worked out by hand. Setters and point edits change the control points and settings;
// the internal points, the length and the positions read afterwards must already reflect them.
// Positions are asked for by a fraction of the whole length, with the speed blended along the way.
// The later tests use the global path table, which the load fills and which they empty again with
// Path_Reset.
struct Pt {
    float x, y, speed;
};

// The settings are made before the points are added. The default precision of 4 is also what a new
// CPath has.
CPath Make(int kind, bool closed, std::initializer_list<Pt> points, int precision = 4)
{
    CPath p;
    p.SetKind(kind);
    p.SetClosed(closed);
    p.SetPrecision(precision);
    for (const Pt& pt : points) p.AddPoint(pt.x, pt.y, pt.speed);
    return p;
}

// Holds its own copy of the path, so a row can also use a temporary such as CPath().
struct PositionCase {
    const char* what;
    CPath path;
    float t;
    float x, y, speed;
};

TEST(Path, PositionsByLength)
{
    // The speed falls from 100 to 50 along the leg, so a quarter of the way gives 100 - 0.25 * 50
    // = 87.5.
    const CPath open = Make(0, false, {{0, 0, 100}, {100, 0, 50}});
    // Closing adds the leg back, which makes the length 200. Three quarters is 150, or 50 into the
    // way back, so x is 50 again.
    const CPath closed = Make(0, true, {{0, 0, 100}, {100, 0, 100}});
    // The legs are 30 and 40 long, 70 together. Half is 35, which lies 5 into the second leg, at
    // (30, 5).
    const CPath corner = Make(0, false, {{0, 0, 100}, {30, 0, 100}, {30, 40, 100}});
    // Both points coincide, so the length is 0 and there is nothing to divide a position by.
    const CPath still = Make(0, false, {{5, 5, 70}, {5, 5, 70}});
    // Smooth, precision 1: P0, the piece's middle (87.5, 12.5) with speed 100, P2; two
    // legs of equal length.
    const CPath curve = Make(1, false, {{0, 0, 0}, {100, 0, 100}, {100, 100, 200}}, 1);
    // Smooth and closed, precision 1: the four middles (87.5, 12.5), (87.5, 87.5),
    // (12.5, 87.5), (12.5, 12.5) and the first again, a square of side 75.
    const CPath ring = Make(1, true, {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}, {0, 100, 100}}, 1);
    // Fractions outside 0 to 1 are held to the ends: -1 answers the first point and 2 the last. On
    // the ring an eighth of 300 is 37.5, half of a side of 75, which leads from (87.5, 12.5) to
    // (87.5, 50).
    const PositionCase cases[] = {
        {"open quarter", open, 0.25f, 25, 0, 87.5f},
        {"open half speed", open, 0.5f, 50, 0, 75},
        {"open before start", open, -1, 0, 0, 100},
        {"open past end", open, 2, 100, 0, 50},
        {"closed three quarters", closed, 0.75f, 50, 0, 100},
        {"closed end is start", closed, 1, 0, 0, 100},
        {"corner on second leg", corner, 0.5f, 30, 5, 100},
        {"corner at the joint", corner, 30.0f / 70.0f, 30, 0, 100},
        {"zero length answers the first point", still, 0.6f, 5, 5, 70},
        {"smooth halfway up the first leg", curve, 0.25f, 43.75f, 6.25f, 50},
        {"smooth at the piece's middle", curve, 0.5f, 87.5f, 12.5f, 100},
        {"smooth three quarters", curve, 0.75f, 93.75f, 56.25f, 150},
        {"smooth end is the last point", curve, 1, 100, 100, 200},
        {"smooth ring starts at the first middle", ring, 0, 87.5f, 12.5f, 100},
        {"smooth ring, an eighth", ring, 0.125f, 87.5f, 50, 100},
        {"smooth ring, half", ring, 0.5f, 12.5f, 87.5f, 100},
        {"smooth ring, seven eighths", ring, 0.875f, 50, 12.5f, 100},
        {"smooth ring end is its start", ring, 1, 87.5f, 12.5f, 100},
        {"no points", CPath(), 0.5f, 0, 0, 100},
    };
    for (const PositionCase& c : cases) {
        SCOPED_TRACE(c.what);
        float x, y, s;
        c.path.GetPosition(c.t, x, y, s);
        EXPECT_NEAR(x, c.x, 1e-4);
        EXPECT_NEAR(y, c.y, 1e-4);
        EXPECT_NEAR(s, c.speed, 1e-4);
        // Compared exactly, without a tolerance: the single getters must agree with GetPosition to
        // the last bit.
        EXPECT_EQ(c.path.XPosition(c.t), x);
        EXPECT_EQ(c.path.YPosition(c.t), y);
        EXPECT_EQ(c.path.Speed(c.t), s);
    }
    EXPECT_FLOAT_EQ(open.GetPathLength(), 100);
    EXPECT_FLOAT_EQ(closed.GetPathLength(), 200);
    // Two points and the first one repeated, which is how a closed path gets its last leg.
    EXPECT_EQ(closed.GetInternalCount(), 3);
    EXPECT_FLOAT_EQ(corner.GetPathLength(), 70);
    EXPECT_FLOAT_EQ(curve.GetPathLength(), float(2 * std::sqrt(87.5 * 87.5 + 12.5 * 12.5)));
    EXPECT_FLOAT_EQ(ring.GetPathLength(), 300);
    EXPECT_EQ(CPath().GetPathLength(), 0);
}

TEST(Path, SmoothPolylines)
{
    // Precision 0: the pieces emit nothing, only the ends.
    CPath p = Make(1, false, {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}}, 0);
    ASSERT_EQ(p.GetInternalCount(), 2);
    EXPECT_EQ(p.GetInternalPoint(1).x, 100);
    EXPECT_EQ(p.GetInternalPoint(1).y, 100);

    // One piece (start (50,0), control (100,0), end (100,50)), precision 1: its middle only.
    p.SetPrecision(1);
    ASSERT_EQ(p.GetInternalCount(), 3);
    // The middle of the piece weighs start, control and end as 1, 2, 1: (50 + 200 + 100) / 4 =
    // 87.5 for x and (0 + 0 + 50) / 4 = 12.5 for y.
    EXPECT_FLOAT_EQ(p.GetInternalPoint(1).x, 87.5f);
    EXPECT_FLOAT_EQ(p.GetInternalPoint(1).y, 12.5f);

    // Precision 2 halves each long leg once more: P0, three points of the piece, P2.
    p.SetPrecision(2);
    EXPECT_EQ(p.GetInternalCount(), 5);
    float x, y, s;
    p.GetPosition(0, x, y, s);
    // Although the smooth line cuts the corner at (100, 0), an open path still begins and ends
    // exactly on its first and last points.
    EXPECT_EQ(x, 0);
    p.GetPosition(1, x, y, s);
    EXPECT_EQ(y, 100);

    // Legs of 4 pixels or less are not split: each piece gives only its middle.
    CPath small = Make(1, false, {{0, 0, 100}, {4, 0, 100}, {4, 4, 100}, {8, 4, 100}}, 8);
    // Four points have two inner ones, so two pieces with one middle each, plus both ends.
    // Precision 8 would allow far more if the legs were longer.
    EXPECT_EQ(small.GetInternalCount(), 2 + 2);

    // A closed smooth path of n points has n pieces and ends where it began.
    CPath ring = Make(1, true, {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}, {0, 100, 100}}, 1);
    ASSERT_EQ(ring.GetInternalCount(), 4 + 1);
    const RPathInternalPoint& first = ring.GetInternalPoint(0);
    const RPathInternalPoint& last = ring.GetInternalPoint(4);
    EXPECT_EQ(first.x, last.x);
    EXPECT_EQ(first.y, last.y);
    EXPECT_FLOAT_EQ(first.x, 87.5f);
    EXPECT_FLOAT_EQ(first.y, 12.5f);

    // Speeds travel with the points.
    CPath speeds = Make(1, false, {{0, 0, 0}, {100, 0, 100}, {100, 100, 200}}, 1);
    // The speed takes the same weights as the position: the piece runs from 50 to 150 with 100 at
    // its control point, so (50 + 200 + 150) / 4 = 100.
    EXPECT_FLOAT_EQ(speeds.GetInternalPoint(1).speed, 100);
}

TEST(Path, SettersClampAndPointEditsRecompute)
{
    CPath p;
    EXPECT_EQ(p.GetKind(), 0);
    EXPECT_TRUE(p.GetClosed());
    EXPECT_EQ(p.GetPrecision(), 4);
    p.SetPrecision(20);
    EXPECT_EQ(p.GetPrecision(), 8);
    p.SetPrecision(-3);
    EXPECT_EQ(p.GetPrecision(), 0);
    p.SetKind(5);
    EXPECT_EQ(p.GetKind(), 0);
    // An index outside the points gives a default point instead of failing. Its speed is 1, while
    // GetPosition on a path without points answers a speed of 100.
    EXPECT_EQ(p.GetPoint(-1).speed, 1);
    EXPECT_EQ(p.GetPoint(0).x, 0);

    // Opens the path so that the lengths below hold no leg back to the start. It also differs from
    // the default, which gives the check after Clear its meaning.
    p.SetClosed(false);
    EXPECT_EQ(p.AddPoint(0, 0, 100), 0);
    EXPECT_EQ(p.AddPoint(10, 0, 100), 1);
    // Inserting at 1 moves (10, 0) up to index 2.
    p.InsertPoint(1, 5, 5, 100);
    p.InsertPoint(4, 99, 99, 100);  // beyond count: nothing
    ASSERT_EQ(p.GetCount(), 3);
    EXPECT_EQ(p.GetPoint(1).y, 5);
    p.InsertPoint(3, 20, 0, 100);  // count appends
    EXPECT_EQ(p.GetPoint(3).x, 20);
    p.ChangePoint(3, 30, 0, 100);
    // The points are now (0, 0), (5, 5), (10, 0) and (30, 0): two slanted legs of the root of 50
    // and one of 20. Deleting (5, 5) next straightens this to 10 + 20 = 30.
    EXPECT_FLOAT_EQ(p.GetPathLength(), float(2 * std::sqrt(50.0) + 20));
    p.DeletePoint(1);
    EXPECT_FLOAT_EQ(p.GetPathLength(), 30);
    // An index past the end deletes nothing, so the count stays 3.
    p.DeletePoint(7);
    EXPECT_EQ(p.GetCount(), 3);
    p.Clear();
    EXPECT_EQ(p.GetCount(), 0);
    EXPECT_EQ(p.GetPathLength(), 0);
    EXPECT_FALSE(p.GetClosed()) << "Clear keeps kind, closed and precision";
}

struct TransformCase {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*apply)(CPath&);
    Pt first, second;
};

TEST(Path, TransformsAboutTheCentre)
{
    // Points (0, 0) and (100, 50): the centre is (50, 25).
    const TransformCase cases[] = {
        {"shift", [](CPath& p) { p.Shift(10, -5); }, {10, -5, 100}, {110, 45, 50}},
        {"mirror", [](CPath& p) { p.Mirror(); }, {100, 0, 100}, {0, 50, 50}},
        {"flip", [](CPath& p) { p.Flip(); }, {0, 50, 100}, {100, 0, 50}},
        {"scale", [](CPath& p) { p.Scale(2, 0.5f); }, {-50, 12.5f, 100}, {150, 37.5f, 50}},
        // A quarter turn counter-clockwise on a screen whose y grows downwards.
        {"rotate", [](CPath& p) { p.Rotate(90); }, {25, 75, 100}, {75, -25, 50}},
        {"reverse", [](CPath& p) { p.Reverse(); }, {100, 50, 50}, {0, 0, 100}},
    };
    for (const TransformCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new path for each row keeps one transform from building on another. For scale, x goes
        // from 0 to 50 - 50 * 2 = -50 and y to 25 - 25 * 0.5 = 12.5.
        CPath p = Make(0, false, {{0, 0, 100}, {100, 50, 50}});
        c.apply(p);
        EXPECT_NEAR(p.GetPoint(0).x, c.first.x, 1e-3);
        EXPECT_NEAR(p.GetPoint(0).y, c.first.y, 1e-3);
        // Speeds are compared exactly, as moving the points leaves them alone; only reverse
        // exchanges them, along with the points.
        EXPECT_EQ(p.GetPoint(0).speed, c.first.speed);
        EXPECT_NEAR(p.GetPoint(1).x, c.second.x, 1e-3);
        EXPECT_NEAR(p.GetPoint(1).y, c.second.y, 1e-3);
        EXPECT_EQ(p.GetPoint(1).speed, c.second.speed);
        // The polyline follows the new points.
        EXPECT_NEAR(p.XPosition(1), c.second.x, 1e-3);
    }
    float cx, cy;
    CPath().Center(cx, cy);
    EXPECT_EQ(cx, 0);
    EXPECT_EQ(cy, 0);

    CPath a = Make(1, false, {{0, 0, 100}, {10, 0, 100}}, 3);
    CPath b = Make(0, true, {{20, 0, 100}});
    a.Append(&b);
    EXPECT_EQ(a.GetCount(), 3);
    EXPECT_EQ(a.GetKind(), 1) << "append keeps the settings";
    // Appending a path to itself must add just the points it had at the start: 3 become 6.
    a.Append(&a);
    EXPECT_EQ(a.GetCount(), 6);
    b.Assign(&a);
    EXPECT_EQ(b.GetCount(), 6);
    EXPECT_EQ(b.GetKind(), 1);
    // Assign takes over the settings too, unlike Append: b was closed and of kind 0 before.
    EXPECT_FALSE(b.GetClosed());
    EXPECT_EQ(b.GetPrecision(), 3);
    EXPECT_EQ(b.GetPathLength(), a.GetPathLength());
}

TEST(Path, TableFromTheGameFile)
{
    gamepack::Project p;
    p.name = "paths";
    gamepack::Path straight;
    straight.name = "pth_line";
    straight.closed = false;
    straight.points = {{0, 0, 100}, {100, 0, 50}};
    // closed is not set here, and the path comes out closed. The internal count of 10 below
    // depends on that, since an open path of three points would have a single piece.
    gamepack::Path smooth;
    smooth.name = "pth_curve";
    smooth.kind = 1;
    smooth.precision = 2;
    smooth.points = {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}};
    p.paths = {straight, smooth};
    ASSERT_TRUE(LoadGameBytes(PackGame(p), false).walk);

    ASSERT_EQ(Path_Number(), 2);
    EXPECT_EQ(Path_Find("pth_curve"), 1);
    EXPECT_EQ(Path_Find("PTH_CURVE"), -1);
    CPath* line = Path_Data(0);
    ASSERT_TRUE(line);
    EXPECT_FALSE(line->GetClosed());
    EXPECT_FLOAT_EQ(line->Speed(0.5f), 75);
    EXPECT_EQ(Path_Data(1)->GetKind(), 1);
    EXPECT_EQ(Path_Data(1)->GetPrecision(), 2);
    EXPECT_EQ(Path_Data(1)->GetInternalCount(), 10) << "closed: three pieces of three points, then the first again";

    EXPECT_EQ(Path_Add(), 2);
    EXPECT_STREQ(Path_Name(2), "__newpath2");
    EXPECT_EQ(Path_Duplicate(0), 3);
    EXPECT_EQ(Path_Data(3)->GetCount(), 2);
    // A failed duplicate takes up no index, which is why the next Path_Add answers 4.
    EXPECT_EQ(Path_Duplicate(9), -1);
    EXPECT_TRUE(Path_Delete(0));
    EXPECT_FALSE(Path_Delete(0));
    EXPECT_FALSE(Path_Exists(0));
    EXPECT_STREQ(Path_Name(0), "<undefined>");
    EXPECT_EQ(Path_Find("pth_line"), -1);
    EXPECT_EQ(Path_Add(), 4) << "a deleted slot is not reused";
    EXPECT_TRUE(Path_Assign(0, 1)) << "assigning into an empty slot makes a path there";
    EXPECT_EQ(Path_Data(0)->GetKind(), 1);
    EXPECT_FALSE(Path_Assign(7, 1));
    EXPECT_FALSE(Path_Assign(2, 8));

    {
        ErrorCapture errors;
        // Path 2 exists, so the refusal comes from source and target being the same. It is
        // reported as an error that does not abort the game.
        EXPECT_FALSE(Path_Assign(2, 2));
        EXPECT_NE(errors.Message().find("ERROR: Can not assign a path to itself!"), std::string::npos);
        EXPECT_FALSE(errors.Aborted());
    }
    Path_Reset();
}

TEST(Path, ADamagedPrecisionIsHeldToItsRange)
{
    // A huge split depth on long legs would make points without end.
    gamepack::Project p;
    p.name = "paths";
    gamepack::Path far;
    far.name = "pth_far";
    far.kind = 1;
    far.precision = 1000;
    far.points = {{0, 0, 100}, {1e30f, 0, 100}, {1e30f, 1e30f, 100}};
    p.paths = {far};
    ASSERT_TRUE(LoadGameBytes(PackGame(p), false).walk);
    ASSERT_TRUE(Path_Data(0));
    // A piece gives one point at precision 1 and three at 2, about doubling with each step, so
    // 1000 could never finish. At 8 a piece stays at 255 points or fewer.
    EXPECT_EQ(Path_Data(0)->GetPrecision(), 8);
    const CPath same = Make(1, true, {{0, 0, 100}, {1e30f, 0, 100}, {1e30f, 1e30f, 100}}, 8);
    EXPECT_EQ(Path_Data(0)->GetInternalCount(), same.GetInternalCount());
    Path_Reset();
}

}  // namespace
