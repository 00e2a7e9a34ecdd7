// The game view: presenting the primary render target letterboxed in the window, saving
// it as a PNG, and the log lines of first uploads.
#include "graphics/device_fixture.h"
#include "graphics/image_fixtures.h"

#include "graphics/graphics.h"
#include "graphics/platform/gl.h"
#include "graphics/png_decode.h"
#include "graphics/render_device.h"
#include "graphics/texture.h"
#include "graphics/texture_table.h"
#include "shell/platform/game_view.h"
#include "shell/platform/gl_render_target.h"

#include <vector>

#include <cstdio>
#include <unistd.h>

using testgfx::Hex;
using testgfx::RGBA;

namespace {
uint32_t WindowPixel(int x, int y)
{
    uint32_t pixel = 0;
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    return pixel;
}

void FillTopRed()
{
    int id = GR_Texture_Create(testgfx::ManagedCopy(RawRGBA(4, 4, Solid(4, 4, RGBA(255, 0, 0)))), 80, false, false);
    GR_Texture_Draw_Stretched(id, 0, 0, testgfx::kWidth, testgfx::kHeight / 2, 0xFFFFFF, 1);
    Graphics::Flush();
}
}  // namespace

// The primary target's own tests draw their frame into it, not straight into the window.
class ViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testgfx::OpenDevice()) << testgfx::Failure();
        testgfx::ResetSettings();
        testgfx::View().framesIntoWindow = false;
        testgfx::BeginFrame();
        ASSERT_FALSE(testgfx::View().drawsIntoWindow());
    }
    void TearDown() override
    {
        if (!testgfx::OpenDevice()) return;
        testgfx::EndFrame();
        testgfx::View().framesIntoWindow = WindowCopy::FramesIntoWindow();
    }
};

// Frames of the window's own size go straight into the window where the renderer allows.
class WindowFramesTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        if (!testgfx::View().framesIntoWindow) GTEST_SKIP() << "frames go through the target on this renderer";
    }
    void TearDown() override
    {
        testgfx::View().framesIntoWindow = WindowCopy::FramesIntoWindow();
        DeviceTest::TearDown();
    }
    // Shows the frame under way and begins the next one, which draws nothing yet.
    static void PresentAndBeginAnother()
    {
        GR_D3D_Finish_Frame(true);
        testgfx::View().endRender(testgfx::kWidth, testgfx::kHeight, true);
        testgfx::View().beginRender(false);
        GR_D3D_Start_Frame();
    }
};

TEST_F(ViewTest, PresentingDrawsTheTargetIntoItsRectangleTopRowsAtTheTop)
{
    FillTopRed();
    KVGLView& view = testgfx::View();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, testgfx::kWidth, testgfx::kHeight);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Into (80, 60) 160 x 120 of the window, counted from its top left.
    view.renderRenderTarget(view.renderTarget(), {80, 60, 160, 120}, 0, 0);
    // GL counts window rows from the bottom: the picture covers rows 60..179.
    EXPECT_EQ(Hex(WindowPixel(10, 120)), Hex(RGBA(0, 0, 255))) << "left of the picture";
    EXPECT_EQ(Hex(WindowPixel(160, 150)), Hex(RGBA(255, 0, 0))) << "the top half of the picture is red";
    EXPECT_EQ(Hex(WindowPixel(160, 90)), Hex(RGBA(0, 0, 0))) << "its bottom half was cleared";
    EXPECT_EQ(Hex(WindowPixel(300, 120)), Hex(RGBA(0, 0, 255))) << "right of the picture";
    EXPECT_EQ(Hex(WindowPixel(160, 200)), Hex(RGBA(0, 0, 255))) << "above the picture";
    glEnable(GL_SCISSOR_TEST);
    view.renderTarget()->bindRenderTarget();
    Graphics::SetViewPort(0, 0, testgfx::kWidth, testgfx::kHeight);
}

// A picture at the target's own size is copied into the window: by every method it is
// the quad's picture, pixel for pixel, wherever it lies (partly outside the window too).
TEST_F(ViewTest, AnUnscaledPictureIsTheQuadsPictureByEveryCopyMethod)
{
    KVGLView& view = testgfx::View();
    const WindowCopy::Method chosen = view.windowCopyMethod;
    GLRenderTarget target(160, 120);
    ASSERT_TRUE(target.isOk());
    target.bindRenderTarget();
    glViewport(0, 0, 160, 120);
    glEnable(GL_SCISSOR_TEST);
    // Rows 0..89 from the bottom green, the top 30 red with a white pixel at the top left:
    // turning the picture over or moving it by a pixel shows.
    const struct {
        int x, y, w, h;
        float r, g, b;
    } fills[] = {{0, 0, 160, 90, 0, 1, 0}, {0, 90, 160, 30, 1, 0, 0}, {0, 119, 1, 1, 1, 1, 1}};
    for (const auto& f : fills) {
        glScissor(f.x, f.y, f.w, f.h);
        glClearColor(f.r, f.g, f.b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    std::vector<uint32_t> window(static_cast<size_t>(testgfx::kWidth) * testgfx::kHeight);
    auto present = [&](WindowCopy::Method method, const KVRectF& to) {
        view.windowCopyMethod = method;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, testgfx::kWidth, testgfx::kHeight);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        view.renderRenderTarget(&target, to, 160, 120);
        glReadPixels(0, 0, testgfx::kWidth, testgfx::kHeight, GL_RGBA, GL_UNSIGNED_BYTE, window.data());
        return window;
    };
    const KVRectF placements[] = {{0, 0, 160, 120}, {40, 60, 160, 120}, {200, 150, 160, 120}};
    for (const KVRectF& to : placements) {
        const std::vector<uint32_t> quad = present(WindowCopy::kQuad, to);
        // The white pixel at the picture's top left, counted in GL's way from the bottom.
        const int x = static_cast<int>(to.x), y = testgfx::kHeight - 1 - static_cast<int>(to.y);
        EXPECT_EQ(Hex(quad[static_cast<size_t>(y) * testgfx::kWidth + x]), Hex(RGBA(255, 255, 255))) << to.x;
        EXPECT_EQ(Hex(quad[static_cast<size_t>(y - 1) * testgfx::kWidth + x]), Hex(RGBA(255, 0, 0))) << to.x;
        for (WindowCopy::Method method : {WindowCopy::kBlit, WindowCopy::kThroughMemory})
            EXPECT_TRUE(present(method, to) == quad) << "method " << method << " at " << to.x << "," << to.y;
    }
    view.windowCopyMethod = chosen;
    glEnable(GL_SCISSOR_TEST);
    view.renderTarget()->bindRenderTarget();
    Graphics::SetViewPort(0, 0, testgfx::kWidth, testgfx::kHeight);
}

TEST_F(ViewTest, TheTargetSavesAsAPNGTopRowFirst)
{
    FillTopRed();
    char path[] = "/tmp/runner-view-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_TRUE(testgfx::View().renderTarget()->saveToPNGNamed(path));
    FILE* file = std::fopen(path, "rb");
    std::vector<unsigned char> png(1 << 20);
    png.resize(std::fread(png.data(), 1, png.size(), file));
    std::fclose(file);
    std::remove(path);
    int w = 0, h = 0;
    auto* pixels = reinterpret_cast<uint32_t*>(ReadPNGFile(png.data(), static_cast<int>(png.size()), &w, &h, false));
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, testgfx::kWidth);
    EXPECT_EQ(Hex(pixels[0]), Hex(RGBA(255, 0, 0)));
    EXPECT_EQ(Hex(pixels[(h - 1) * w]), Hex(RGBA(0, 0, 0)));
    FreePNGFile();
}

// The window keeps a presented frame as the target would: a room that draws no background
// draws over its last frame.
TEST_F(WindowFramesTest, AFrameIsDrawnIntoTheWindowWhichKeepsItAcrossTheSwap)
{
    ASSERT_TRUE(testgfx::View().drawsIntoWindow());
    FillTopRed();
    EXPECT_EQ(Hex(WindowPixel(160, 200)), Hex(RGBA(255, 0, 0))) << "the window holds the frame before it is shown";
    PresentAndBeginAnother();
    EXPECT_EQ(Hex(testgfx::Pixel(160, 40)), Hex(RGBA(255, 0, 0))) << "the top half, read back as the screen";
    EXPECT_EQ(Hex(testgfx::Pixel(160, 200)), Hex(RGBA(0, 0, 0)));
}

// Frames that start or stop going straight into the window find the last frame where they
// now draw.
TEST_F(WindowFramesTest, TheLastFrameMovesBetweenTheWindowAndTheTargetWhenTheWayChanges)
{
    KVGLView& view = testgfx::View();
    FillTopRed();
    for (bool intoWindow : {false, true}) {
        view.framesIntoWindow = intoWindow;
        PresentAndBeginAnother();
        EXPECT_EQ(view.drawsIntoWindow(), intoWindow);
        EXPECT_EQ(Hex(testgfx::Pixel(160, 40)), Hex(RGBA(255, 0, 0))) << intoWindow;
        EXPECT_EQ(Hex(testgfx::Pixel(160, 200)), Hex(RGBA(0, 0, 0))) << intoWindow;
    }
    GLint bound = -1;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0) << "the window is drawn into";
    EXPECT_EQ(g_defaultFramebuffer, 0) << "and stands for the screen";
}

TEST_F(ViewTest, FirstUploadsLogTheirKind)
{
    Texture* cpu = Graphics::CreateTexture(4, 4, 1, 0, 6);
    EXPECT_EQ(ConsoleOutput([&] { Graphics::SetTexture(0, cpu); }), "Texture #1 64,64\nTexture #2 64,64\n");
    std::vector<unsigned char> png = RGBA8PNG(4, 2, Solid(4, 2, 0));
    Texture* fromPNG = Graphics::CreateTextureFromFile(testgfx::ManagedCopy(png), static_cast<unsigned>(png.size()),
                                                       nullptr, 6, false);
    EXPECT_EQ(ConsoleOutput([&] { Graphics::SetTexture(0, fromPNG); }), "Texture #3 4,2\n");
    EXPECT_NE(fromPNG->glTexture, kNoGLName);
    Texture* mipmapped = Graphics::CreateTextureFromFile(testgfx::ManagedCopy(png), static_cast<unsigned>(png.size()),
                                                         nullptr, 6, false);
    int name = -1;
    EXPECT_EQ(ConsoleOutput([&] { name = loadTexture(mipmapped); }),
              "width=4, height=2, stride=16 bit_depth=8, color_type=6\n");
    EXPECT_GT(name, 0);
    Graphics::SetTexture(0, nullptr);
    Graphics::FreeTexture(cpu);
    Graphics::FreeTexture(fromPNG);
    Graphics::FreeTexture(mipmapped);
}
