// The game view: presenting the primary render target letterboxed in the window, saving
// it as a PNG, and the log lines of first uploads.
#include "graphics/device_fixture.h"
#include "graphics/image_fixtures.h"

#include "graphics/graphics.h"
#include "graphics/platform/gl.h"
#include "graphics/png_decode.h"
#include "graphics/texture.h"
#include "graphics/texture_table.h"
#include "shell/platform/game_view.h"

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

class ViewTest : public DeviceTest {};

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
