// Drawing paths into the real device: the whole of a long path, and its placement.
#include "gamedata/path.h"
#include "graphics/device_fixture.h"
#include "graphics/draw_colour.h"

#include <gtest/gtest.h>

namespace {

using testgfx::Pixel;

class PathDraw : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        GR_Draw_Set_Alpha(1);
        GR_Draw_Set_Color(0xFFFFFF);
    }
    static bool Lit(int x, int y) { return (Pixel(x, y) & 0xFFFFFF) != 0; }
};

TEST_F(PathDraw, ALongPathIsDrawnToItsEnd)
{
    // 30 rows of 300 pixels joined by steps of 8: over 9,000 pixels, about 2,300
    // vertices, more than one primitive holds.
    CPath path;
    path.SetClosed(false);
    for (int row = 0; row < 30; ++row) {
        const float y = 4.5f + 8 * row;
        const bool right = row % 2 == 0;
        path.AddPoint(right ? 10.5f : 310.5f, y, 100);
        path.AddPoint(right ? 310.5f : 10.5f, y, 100);
    }
    ASSERT_GT(path.GetPathLength(), 9000);
    path.Draw(0, 0, true);
    for (int row : {0, 12, 13, 20, 29}) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(Lit(160, 4 + 8 * row));
        EXPECT_TRUE(Lit(30, 4 + 8 * row));
        EXPECT_TRUE(Lit(290, 4 + 8 * row));
    }
    EXPECT_FALSE(Lit(160, 8)) << "nothing between the rows";
}

TEST_F(PathDraw, RelativeDrawingMovesTheStartToThePoint)
{
    CPath path;
    path.SetClosed(false);
    path.AddPoint(100.5f, 100.5f, 100);
    path.AddPoint(200.5f, 100.5f, 100);
    path.Draw(20, 30, false);
    EXPECT_TRUE(Lit(60, 30));
    EXPECT_FALSE(Lit(150, 100));
    CPath shortPath;
    shortPath.AddPoint(5, 5, 100);
    shortPath.AddPoint(6, 5, 100);  // under 2 pixels: no vertices at all
    shortPath.SetClosed(false);
    shortPath.Draw(0, 0, true);
    EXPECT_FALSE(Lit(5, 5));
}

}  // namespace
