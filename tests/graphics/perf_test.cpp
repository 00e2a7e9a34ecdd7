// The performance overlay on the real device: frame rates without a division by zero,
// the block limit, the statistics and their log, the glyph printer's tabs and the tap
// sequences.
#include "graphics/device_fixture.h"

#include "graphics/graphics.h"
#include "graphics/graphics_perf.h"
#include "graphics/window.h"

#include <string>

namespace {

// The counters live in the global g_Perf, so they are reset on both sides of each test, while the
// device is up.
class PerfTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        GraphicsPerf::Reset();
    }
    void TearDown() override
    {
        GraphicsPerf::Reset();
        DeviceTest::TearDown();
    }
};

TEST_F(PerfTest, FramesPerSecondNeverDivideByZero)
{
    // The division truncates: 1000000 / 16667 is 59.99 and gives 59. A time of 0 counts as 1
    // microsecond.
    const struct {
        uint64_t microseconds;
        int fps;
    } cases[] = {{16667, 59}, {16666, 60}, {1000000, 1}, {1000001, 0}, {1, 1000000}, {0, 1000000}};
    for (const auto& c : cases) EXPECT_EQ(GraphicsPerf::FramesPerSecond(c.microseconds), c.fps) << c.microseconds;
}

TEST_F(PerfTest, BlocksPastTheLimitAreIgnoredAndTheirPopClosesTheEnclosingOne)
{
    GraphicsPerf::BeginFrame();  // "Total" is block 0
    GraphicsPerf::Push(1, "outer");
    // Blocks 0 and 1 are taken, so starting at 2 uses up exactly the rest. Each is popped at once,
    // which leaves only "Total" and "outer" open.
    for (int i = 2; i < kPerfBlocks; ++i) {
        GraphicsPerf::Push(2, "inner");
        GraphicsPerf::Pop();
    }
    ASSERT_EQ(g_Perf.g_PerfCurrentBlock, kPerfBlocks);
    // Past the limit a push adds no stack entry either, so the next pop reaches "outer".
    GraphicsPerf::Push(3, "one too many");
    EXPECT_EQ(g_Perf.g_PerfCurrentBlock, kPerfBlocks);
    EXPECT_EQ(g_Perf.blocks[1].end, 0u);
    GraphicsPerf::Pop();
    EXPECT_NE(g_Perf.blocks[1].end, 0u) << "the pop closed \"outer\"";
    EXPECT_EQ(g_Perf.SP, 1);
    // Twenty open at once at most.
    GraphicsPerf::BeginFrame();
    // More pushes than the stack holds, with "Total" already on it, so the depth must stop at the
    // limit.
    for (int i = 0; i < 30; ++i) GraphicsPerf::Push(4, "deep");
    EXPECT_EQ(g_Perf.SP, kPerfStackDepth);
    GraphicsPerf::EndFrame();
    EXPECT_GE(g_Perf.blocks[0].end, g_Perf.blocks[0].start) << "the root closes even with blocks left open";
}

TEST_F(PerfTest, StatisticsStartAfterAHundredFramesAndAreLogged)
{
    // After 101 frames the minimum, maximum and average still have their starting values; frame
    // 102 is the first to count.
    for (int frame = 0; frame < 101; ++frame) {
        GraphicsPerf::BeginFrame();
        GraphicsPerf::EndFrame();
    }
    EXPECT_EQ(g_Perf.ms_minFPS, 2147483647);
    EXPECT_EQ(g_Perf.ms_maxFPS, -2147483647 - 1);
    EXPECT_EQ(g_Perf.ms_avgFPS, 30);
    GraphicsPerf::BeginFrame();
    // Whatever time the frame really takes, two seconds more keeps it at 0 fps, so the average
    // becomes (30 + 0) / 2 = 15.
    g_Perf.ms_TimingOverflow = 2000000;  // a frame of two seconds: 0 fps
    GraphicsPerf::EndFrame();
    g_Perf.ms_TimingOverflow = 0;
    EXPECT_EQ(g_Perf.ms_minFPS, 0);
    EXPECT_EQ(g_Perf.ms_maxFPS, 0);
    EXPECT_EQ(g_Perf.ms_avgFPS, 15);
    const std::string dashes(63, '-');
    EXPECT_EQ(ConsoleOutput([] { GraphicsPerf::Quit(); }),
              dashes + "\nminFPS, maxFPS, avgFPS\n0, 0, 15\n" + dashes + "\n");
}

TEST_F(PerfTest, TheGlyphPrinterTabsToMultiplesOf64)
{
    // Empties the batch so that the count below belongs to this text alone: two glyphs of six
    // vertices.
    Graphics::Flush();
    GraphicsPerf::Print(10, 5, 1, 1, 0xFFFFFFFF, "a\tb", 100);
    ASSERT_EQ(g_Batch.g_CurrentVertexCount, 12) << "the tab draws nothing and gives its vertices back";
    const auto* v = reinterpret_cast<const SVertex_Float*>(SrcVerts);
    EXPECT_EQ(v[0].x, 10);
    EXPECT_EQ(v[1].x, 10 + GraphicsPerf::strwidth("a", 1));
    EXPECT_EQ(v[6].x, 64) << "\"b\" starts at the next multiple of 64";
    EXPECT_EQ(v[0].y, 5);
    EXPECT_EQ(v[0].z, 0.7f);
    GraphicsPerf::oprintf(0, 0, 0xFF000000, 0xFFFFFFFF, nullptr);
    EXPECT_EQ(g_Batch.g_CurrentVertexCount, 12) << "a null format draws nothing";
    // Drops the vertices, which were only meant to be inspected.
    Graphics::ResetVBuffers();
}

TEST_F(PerfTest, TapSequencesRestartOnAWrongCellAndIgnoreTapsOffTheGrid)
{
    const int w = GR_Window_Get_Region_Width(), h = GR_Window_Get_Region_Height();
    // Puts the tap one pixel inside a cell of the 10 x 10 grid: with a width of 640, cell 9 gives
    // x = 577.
    auto tap = [&](int cellX, int cellY) {
        g_Perf.g_PerfPosX = cellX * w / 10 + 1;
        g_Perf.g_PerfPosY = cellY * h / 10 + 1;
    };
    // A step packs the column in the low byte, the row in the next and the tolerance from bit 16
    // up.
    const int table[3] = {0 | 0 << 8, 9 | 0 << 8, 9 | 9 << 8 | 1 << 16};
    int progress = 0;
    tap(0, 0);
    EXPECT_FALSE(CheckSequence(&progress, table, 3));
    tap(9, 0);
    EXPECT_FALSE(CheckSequence(&progress, table, 3));
    g_Perf.g_PerfPosX = -5;  // off the grid: neither counts nor interrupts
    EXPECT_FALSE(CheckSequence(&progress, table, 3));
    EXPECT_EQ(progress, 2);
    tap(8, 8);  // within the tolerance of 1
    EXPECT_TRUE(CheckSequence(&progress, table, 3));
    // A finished sequence starts over, ready to be tapped again.
    EXPECT_EQ(progress, 0);

    tap(0, 0);
    // Moves to step 1 first; otherwise progress would be 0 already and the wrong tap would prove
    // nothing.
    CheckSequence(&progress, table, 3);
    tap(5, 5);  // a wrong cell: back to the first step
    EXPECT_FALSE(CheckSequence(&progress, table, 3));
    EXPECT_EQ(progress, 0);
}

}  // namespace
