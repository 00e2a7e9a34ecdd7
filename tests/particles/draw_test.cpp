// Particles drawn into the real device and read back: the shapes at whole pixels,
// alpha, turning, additive blending switched per type, the drawing order, and the depths
// through which the room drawer reaches the systems.
#include "particle_fixture.h"

#include "graphics/render_device.h"
#include "support/graphics_device.h"

#include <limits>

namespace {

using testgfx::RGBA;

// Draws particles through the real device and judges them by the pixels read back. SetUp opens the
// device, makes the particle textures and begins a frame; a test then places particles, calls a
// draw function and probes single pixels or blocks. Shape builds types of fixed size and colour,
// so position, alpha, angle and blending are what make the pixels differ. The pixels of one test
// can hold several draws on top of each other, and some tests rely on that to see order or to
// count drawings.
class ParticleDrawing : public ParticleTest {
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        // A failed assertion here skips the test body, but TearDown still runs.
        ASSERT_TRUE(testgfx::OpenDevice()) << testgfx::Failure();
        Part_CreateTextures();
        testgfx::ResetSettings();
        testgfx::BeginFrame();
    }
    void TearDown() override
    {
        // Without a device no frame was begun, so there is none to end.
        if (testgfx::OpenDevice()) testgfx::EndFrame();
        ParticleTest::TearDown();
    }

    // A type of the shape and size that stands still.
    static int Shape(int shape, float size, uint32_t colour = 0xFFFFFF)
    {
        const int t = ParticleType_Create();
        ParticleType_Shape(t, shape);
        // Equal bounds and no change over time give each particle exactly this size.
        ParticleType_Size(t, size, size, 0, 0);
        ParticleType_Color1(t, colour);
        return t;
    }
};

// Bright enough to count as drawn in white.
bool Lit(uint32_t pixel) { return (pixel & 0xFF) > 200; }
// The mask leaves out the top byte, so only the three colour channels have to be zero.
bool Dark(uint32_t pixel) { return (pixel & 0xFFFFFF) == 0; }

TEST_F(ParticleDrawing, ADiskAtAFractionalPositionSitsOnWholePixels)
{
    const int ps = ParticleSystem_Create(), disk = Shape(PT_SHAPE_DISK, 1);
    Place(ps, disk, 100.7f, 80.3f);
    ParticleSystem_Draw(ps);
    // The 64-pixel quad runs from 100 - 32 to 100 + 32 and from 80 - 32 to 80 + 32; the
    // disk covers the 60 pixels in the middle of each.
    struct Probe {
        int x, y;
        bool lit;
    };
    // Columns 70 to 129 are lit and their neighbours 69 and 130 dark, which makes 60; rows 50 to
    // 109 work the same way. The last two probes lie 23 pixels off on both axes, inside the square
    // around the disk but about 32.5 from its centre, so they show that the shape is round.
    const Probe probes[] = {{70, 80, true},  {69, 80, false},  {129, 80, true},  {130, 80, false},
                            {100, 50, true}, {100, 49, false}, {100, 109, true}, {100, 110, false},
                            {100, 80, true}, {77, 57, false},  {123, 103, false}};
    for (const Probe& p : probes) {
        const uint32_t pixel = testgfx::Pixel(p.x, p.y);
        EXPECT_TRUE(p.lit ? Lit(pixel) : Dark(pixel)) << p.x << ", " << p.y << ": " << testgfx::Hex(pixel);
    }
    // The same particle at the whole position draws the same pixels.
    const std::vector<uint32_t> before = testgfx::Pixels(60, 40, 80, 80);
    testgfx::EndFrame();
    testgfx::BeginFrame();
    // Only the position is overwritten; everything else about the particle stays, so a difference
    // in the pixels could come only from the fraction.
    Particles(ps)[0].x = 100, Particles(ps)[0].y = 80;
    ParticleSystem_Draw(ps);
    EXPECT_EQ(testgfx::Pixels(60, 40, 80, 80), before);
}

TEST_F(ParticleDrawing, AlphaIsClampedAndTheAngleTurnsTheShape)
{
    const int ps = ParticleSystem_Create(), square = Shape(PT_SHAPE_SQUARE, 0.5f);
    const int line = Shape(PT_SHAPE_LINE, 1);
    // The reference is used before the next Place, which may grow the system's vector and move its
    // particles.
    RParticle& bright = Place(ps, square, 40, 40);
    bright.alpha = 1.2f;
    Place(ps, square, 80, 40).alpha = -0.1f;
    Place(ps, square, 120, 40).alpha = 0.5f;
    Place(ps, line, 200, 60).angle = 90;  // turned counter-clockwise: a vertical bar
    // The same line without a turn, for comparison: it is lit 20 pixels to the side and dark 20
    // pixels below, the reverse of the turned one.
    Place(ps, line, 200, 160);
    ParticleSystem_Draw(ps);
    EXPECT_EQ(testgfx::Pixel(40, 40), RGBA(255, 255, 255));
    EXPECT_EQ(testgfx::Pixel(80, 40), RGBA(0, 0, 0));
    // Half of 255 is 127.5 over the black background, so rounding may go either way.
    EXPECT_NEAR(static_cast<int>(testgfx::Pixel(120, 40) & 0xFF), 127, 1);
    EXPECT_TRUE(Lit(testgfx::Pixel(200, 60 + 20)));
    EXPECT_TRUE(Lit(testgfx::Pixel(200, 60 - 20)));
    EXPECT_TRUE(Dark(testgfx::Pixel(200 + 20, 60)));
    EXPECT_TRUE(Lit(testgfx::Pixel(200 + 20, 160)));
    EXPECT_TRUE(Dark(testgfx::Pixel(200, 160 + 20)));
}

TEST_F(ParticleDrawing, AdditiveBlendingIsSwitchedPerType)
{
    const int ps = ParticleSystem_Create();
    // The grey square has 50 in each channel and lies under all the others. Adding a red of 100
    // gives 150, 50, 50, while the normal green replaces the grey and leaves 0, 100, 0.
    const int grey = Shape(PT_SHAPE_SQUARE, 2.5f, 0x323232);
    const int added = Shape(PT_SHAPE_SQUARE, 0.5f, 0x000064), normal = Shape(PT_SHAPE_SQUARE, 0.5f, 0x006400);
    ParticleType_Blend(added, true);
    Place(ps, grey, 160, 120);
    // The types alternate as added, normal, added, so one draw has to switch the blending on, off
    // and on again. A switch made once per system would spoil at least one of the three.
    Place(ps, added, 110, 100);
    Place(ps, normal, 160, 100);
    Place(ps, added, 210, 100);
    ParticleSystem_Draw(ps);
    EXPECT_EQ(testgfx::Pixel(110, 100), RGBA(150, 50, 50));
    EXPECT_EQ(testgfx::Pixel(160, 100), RGBA(0, 100, 0));
    EXPECT_EQ(testgfx::Pixel(210, 100), RGBA(150, 50, 50));
    EXPECT_EQ(testgfx::Pixel(160, 150), RGBA(50, 50, 50));
    EXPECT_EQ(g_RenderSettings.set_sblend, 5) << "normal blending after the system";
    EXPECT_EQ(g_RenderSettings.set_dblend, 6);
}

TEST_F(ParticleDrawing, TheDrawingOrder)
{
    const int ps = ParticleSystem_Create();
    Place(ps, Shape(PT_SHAPE_SQUARE, 0.5f, 0x0000FF), 100, 100);
    Place(ps, Shape(PT_SHAPE_SQUARE, 0.5f, 0xFF0000), 100, 100);
    ParticleSystem_Draw(ps);
    EXPECT_EQ(testgfx::Pixel(100, 100), RGBA(0, 0, 255)) << "old to new: the newest on top";
    ParticleSystem_DrawOrder(ps, false);
    // The second draw goes over the first in the same frame. The squares are opaque, so nothing of
    // the earlier picture shows through.
    ParticleSystem_Draw(ps);
    EXPECT_EQ(testgfx::Pixel(100, 100), RGBA(255, 0, 0)) << "new to old: the oldest on top";
}

TEST_F(ParticleDrawing, TheRoomDrawerReachesSystemsThroughTheirDepths)
{
    // With no systems the answer is -1e9, the same value NextDepth gives after the last depth.
    EXPECT_EQ(ParticleSystem_LargestDepth(), -1e9f);
    const int half = Shape(PT_SHAPE_SQUARE, 0.5f);
    // Half alpha makes a pixel count its drawings: white over black gives about 127 after one and
    // 191 after two.
    ParticleType_Alpha1(half, 0.5f);
    struct System {
        float depth, x;
        bool automaticDraw;
    };
    // The first two depths are only 0.005 apart, close enough to be taken for each other. The
    // third is a valid step of the walk although nothing is drawn there, and the fourth has the
    // largest depth but automatic drawing off, so LargestDepth passes over it.
    const System systems[] = {{5, 40, true}, {5.005f, 100, true}, {-2e8f, 160, true}, {50, 220, false}};
    for (const System& s : systems) {
        const int ps = ParticleSystem_Create();
        ParticleSystem_Depth(ps, s.depth);
        ParticleSystem_AutomaticDraw(ps, s.automaticDraw);
        Place(ps, half, s.x, 100);
    }
    EXPECT_EQ(ParticleSystem_LargestDepth(), 5.005f);
    EXPECT_EQ(ParticleSystem_NextDepth(5.005f), 5);
    EXPECT_EQ(ParticleSystem_NextDepth(5), -2e8f);
    EXPECT_EQ(ParticleSystem_NextDepth(-2e8f), -1e9f);
    // The room drawer's walk: each of the two close systems is drawn at both depths.
    for (float depth = ParticleSystem_LargestDepth(); depth > PARTICLE_NO_DEPTH;
         depth = ParticleSystem_NextDepth(depth))
        ParticleSystem_DrawDepth(depth);
    const uint32_t twice = testgfx::Pixel(40, 100) & 0xFF;
    // The second drawing covers half of what was still missing: 127.5 + 0.5 * 127.5 is about 191.
    EXPECT_NEAR(static_cast<int>(twice), 191, 2);
    EXPECT_EQ(testgfx::Pixel(100, 100) & 0xFF, twice);
    EXPECT_EQ(testgfx::Pixel(160, 100), RGBA(0, 0, 0)) << "too deep for the room drawer";
    EXPECT_EQ(testgfx::Pixel(220, 100), RGBA(0, 0, 0)) << "automatic drawing off";
    // 2 is the index of the third system in the table. A direct call draws it whatever its depth.
    ParticleSystem_Draw(2);
    EXPECT_NEAR(static_cast<int>(testgfx::Pixel(160, 100) & 0xFF), 127, 1) << "drawn when asked";
}

// Settings far outside what games use (infinities, NaN, the ends of the integers) step
// and draw without a fault.
TEST_F(ParticleDrawing, ExtremeSettingsStepAndDraw)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const int ps = ParticleSystem_Create();
    // One type for each group of settings, so that odd speeds, sizes and colours each reach the
    // update and the drawing.
    const int types[] = {Shape(PT_SHAPE_DISK, 1), Shape(PT_SHAPE_STAR, 1), Shape(PT_SHAPE_SNOW, 1)};
    ParticleType_Life(types[0], INT32_MAX, INT32_MAX);
    ParticleType_Speed(types[0], nan, nan, inf, nan);
    ParticleType_Gravity(types[0], inf, nan);
    ParticleType_Color_RGB(types[1], INT32_MIN, INT32_MAX, -5, 300, 0, 0);
    ParticleType_Size(types[1], 1e30f, inf, -inf, nan);
    ParticleType_Orientation(types[1], -inf, inf, nan, 1e30f, true);
    ParticleType_Life(types[2], 1, INT32_MAX);
    ParticleType_Color_HSV(types[2], INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, 0, 0);
    ParticleType_Alpha3(types[2], nan, inf, -inf);
    const int at = ParticleSystem_Attractor_Create(ps);
    ParticleSystem_Attractor_Force(ps, at, inf, inf, PS_FORCE_QUADRATIC, true);
    for (int t : types) {
        ParticleSystem_Particles_Create(ps, 100, 100, t, 3);
        // Positions at the far ends and at NaN go through the same steps as ordinary ones.
        ParticleSystem_Particles_Create(ps, 1e30f, -inf, t, 1);
        ParticleSystem_Particles_Create(ps, nan, nan, t, 1);
    }
    // Several steps let values that have become infinite or NaN feed into the next step's
    // calculations.
    for (int i = 0; i < 3; ++i) ParticleSystem_Update(ps);
    ParticleSystem_Draw(ps);
    // There is no result to compare: reaching this line is the test.
    SUCCEED();
}

}  // namespace
