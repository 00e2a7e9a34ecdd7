// Read-backs, render targets, view port and the OpenGL error lines.
#include "graphics/device_fixture.h"
#include "graphics/image_fixtures.h"

#include "foundation/memory_manager.h"
#include "graphics/graphics.h"
#include "graphics/graphics_3d.h"
#include "graphics/matrix.h"
#include "graphics/platform/gl.h"
#include "graphics/render_device.h"
#include "graphics/texture.h"
#include "graphics/texture_table.h"
#include "shell/platform/game_view.h"

#include <cmath>

using testgfx::Hex;
using testgfx::Pixel;
using testgfx::RGBA;

namespace {
constexpr uint32_t kRed = RGBA(255, 0, 0), kGreen = RGBA(0, 255, 0), kBlue = RGBA(0, 0, 255);

// Copies the grabbed pixels and frees the block, so the caller must not use it again. The count
// has to equal width times height of the grab; a null block gives an empty vector.
std::vector<uint32_t> Take(uint32_t* block, int count)
{
    std::vector<uint32_t> result;
    if (block != nullptr) result.assign(block, block + count);
    MemoryManager::Free(block);
    return result;
}

// Draws the quadrant picture into a 4 x 4 surface and returns it.
Texture* QuadrantSurface()
{
    Texture* surface = Graphics::CreateTexture(4, 4, 1, eTextureFlags_RenderTarget, 6);
    std::vector<unsigned char> png = RGBA8PNG(4, 4, Quadrants());
    int picture = GR_Texture_Create(testgfx::ManagedCopy(png), static_cast<unsigned>(png.size()), false, false);
    // The target is set before the view port and view area, which are then sized to the surface so
    // that one picture pixel covers one surface pixel. After the draw the window's target, port
    // and area are put back, because the tests go on drawing and reading there. The caller frees
    // the returned surface.
    Graphics::SetRenderTarget(0, surface);
    GR_Device_Set_View_Port(0, 0, 4, 4);
    GR_Device_Set_View_Area(0, 0, 4, 4, 0);
    GR_Texture_Draw_Simple(picture, 0, 0);
    Graphics::RestoreRenderTarget();
    GR_Device_Set_View_Port(0, 0, testgfx::kWidth, testgfx::kHeight);
    GR_Device_Set_View_Area(0, 0, testgfx::kWidth, testgfx::kHeight, 0);
    return surface;
}
}  // namespace

class ReadbackTest : public DeviceTest {};

TEST_F(ReadbackTest, ScreenRowsComeBackTopFirstAndRedIsRed)
{
    int id = GR_Texture_Create(testgfx::ManagedCopy(RawRGBA(4, 4, Quadrants())), 80, false, false);
    GR_Texture_Draw_Stretched(id, 0, 0, 4, 4, 0xFFFFFF, 1);
    std::vector<uint32_t> rows = Take(Graphics::GrabScreenRect(0, 0, 0, 0, 4, 4), 16);
    // Pixel (x, y) is at y * 4 + x, so index 3 is the top right corner and 12 the bottom left.
    // Rows in OpenGL's own bottom-up order would put blue at index 0.
    EXPECT_EQ(Hex(rows[0]), Hex(kRed));
    EXPECT_EQ(Hex(rows[3]), Hex(kGreen));
    EXPECT_EQ(Hex(rows[12]), Hex(kBlue));
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(rows.data());
    EXPECT_EQ(bytes[0], 255) << "byte 0 of a red pixel is red";
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(GR_Device_GetPixel(0, 0), 0x0000FFu) << "a script colour with red in the low byte";
    // Row 3 is the bottom of the picture, so single pixel reads count y from the top as well. Blue
    // lands in bits 16 to 23, and the result carries no alpha.
    EXPECT_EQ(GR_Device_GetPixel(0, 3), 0xFF0000u);
}

TEST_F(ReadbackTest, TextureAndSurfaceReadBacksAgreeOnByteOrder)
{
    std::vector<uint32_t> picture = Quadrants();
    Texture* cpu = Graphics::CreateTextureFromData(reinterpret_cast<unsigned char*>(picture.data()), 4, 4, nullptr, 6);
    // This grab has to come before SetTexture, while the pixels are still held on the CPU side.
    // Taken later, it would go through the framebuffer and test the same path twice.
    std::vector<uint32_t> fromCPU = Take(Graphics::Texture_GrabRect(cpu, 0, 0, 4, 4), 16);
    Graphics::SetTexture(0, cpu);  // now it has a GL texture: read through a framebuffer
    std::vector<uint32_t> fromGL = Take(Graphics::Texture_GrabRect(cpu, 0, 0, 4, 4), 16);
    Texture* surface = QuadrantSurface();
    std::vector<uint32_t> fromSurface = Take(Graphics::Surface_GrabRect(surface, 0, 0, 4, 4), 16);
    // The same surface is read through both grab functions, which must agree.
    std::vector<uint32_t> fromSurfaceTexture = Take(Graphics::Texture_GrabRect(surface, 0, 0, 4, 4), 16);
    EXPECT_EQ(fromCPU, picture);
    EXPECT_EQ(fromGL, picture);
    EXPECT_EQ(fromSurface, picture) << "surfaces read back R, G, B, A like everything else";
    EXPECT_EQ(fromSurfaceTexture, picture);
    // Slot 0 still refers to the texture, so it is cleared before the texture is freed.
    Graphics::SetTexture(0, nullptr);
    Graphics::FreeTexture(cpu);
    Graphics::FreeTexture(surface);
}

TEST_F(ReadbackTest, CPUSideReadBacksOfBlobsAndRectanglesOutside)
{
    std::vector<unsigned char> png = RGBA8PNG(4, 4, Quadrants());
    Texture* t = Graphics::CreateTextureFromFile(testgfx::ManagedCopy(png), static_cast<unsigned>(png.size()), nullptr,
                                                 6, false);
    // The rectangle starts at x = 2 and is 4 wide, so it runs past the right edge of the 4 x 4
    // picture: entries 0 and 1 are columns 2 and 3, in the white quadrant, and entries 2 and 3 are
    // columns 4 and 5, outside.
    std::vector<uint32_t> part = Take(Graphics::Texture_GrabRect(t, 2, 2, 4, 1), 4);
    EXPECT_EQ(Hex(part[0]), Hex(RGBA(255, 255, 255)));
    EXPECT_EQ(part[2], 0u) << "outside the picture reads as 0";
    std::vector<unsigned char> raw = RawRGBA(4, 4, Quadrants());
    Texture* r = Graphics::CreateTextureFromFile(testgfx::ManagedCopy(raw), static_cast<unsigned>(raw.size()), nullptr,
                                                 6, false);
    // Row 2 is the first row of the lower half. Read upside down it would be row 1, which is red,
    // so this one pixel also checks the row order of the raw form.
    EXPECT_EQ(Hex(Take(Graphics::Texture_GrabRect(r, 0, 2, 1, 1), 1)[0]), Hex(kBlue));
    Graphics::FreeTexture(t);
    Graphics::FreeTexture(r);
}

TEST_F(ReadbackTest, SurfaceCopyTakesExactlyTheSourceRectangle)
{
    Texture* source = QuadrantSurface();
    Texture* destination = Graphics::CreateTexture(8, 8, 1, eTextureFlags_RenderTarget, 6);
    // The 2 x 2 block lands on (1, 1) to (2, 2) of the destination. The checks below take both
    // ends of that diagonal and the pixels just beyond them, (0, 0) and (3, 3), which must keep
    // the new surface's 0; a copy that is shifted or too large fails one of them.
    Graphics::SurfaceCopy(destination, 1, 1, source, 2, 0, 2, 2);  // the green quadrant
    std::vector<uint32_t> copied = Take(Graphics::Surface_GrabRect(destination, 0, 0, 4, 4), 16);
    EXPECT_EQ(copied[0], 0u);
    EXPECT_EQ(Hex(copied[1 * 4 + 1]), Hex(kGreen));
    EXPECT_EQ(Hex(copied[2 * 4 + 2]), Hex(kGreen));
    EXPECT_EQ(copied[3 * 4 + 3], 0u);
    Graphics::FreeTexture(source);
    Graphics::FreeTexture(destination);
}

TEST_F(ReadbackTest, ViewPortIsFlippedForTheWindowOnly)
{
    GLint viewport[4];
    Graphics::SetViewPort(0, 0, 100, 50);
    glGetIntegerv(GL_VIEWPORT, viewport);
    // OpenGL measures the view port from the bottom left, so a port 50 high at the top of the
    // window starts at the window's height less 50.
    EXPECT_EQ(viewport[1], testgfx::kHeight - 50);
    Texture* surface = Graphics::CreateTexture(100, 100, 1, eTextureFlags_RenderTarget, 6);
    Graphics::SetRenderTarget(0, surface);
    // The flag reads -1 while a surface is the target and 1 once the window's target is back. With
    // a surface set, the same request leaves y at 0, with no flip.
    EXPECT_EQ(g_Device.g_RenderTargetActive, -1);
    Graphics::SetViewPort(0, 0, 100, 50);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[1], 0);
    Graphics::RestoreRenderTarget();
    EXPECT_EQ(g_Device.g_RenderTargetActive, 1);
    EXPECT_EQ(g_Device.g_CurrentFrameBuffer, g_Device.g_defaultFramebuffer);
    // The window's full view port is put back before the surface goes, since the small one set
    // above would otherwise stay in force.
    Graphics::SetViewPort(0, 0, testgfx::kWidth, testgfx::kHeight);
    Graphics::FreeTexture(surface);
}

TEST_F(ReadbackTest, TheRenderBufferStackNeverOverflowsOrUnderflows)
{
    // The game view has pushed 0 and its target for this tick.
    int top = topRenderBufferStack();
    // Of the 100 pushes 98 fit on top of the two entries already there, and the last two are
    // refused with one line each.
    std::string log = ConsoleOutput([] {
        for (int i = 0; i < 100; ++i) pushRenderBufferStack(1000 + i);
    });
    EXPECT_EQ(log, "Attempt to push too many render buffers\nAttempt to push too many render buffers\n");
    // Exactly the 98 accepted pushes are undone. Had a refused push changed the depth, the top
    // would not match the value saved at the start.
    for (int i = 0; i < 98; ++i) popRenderBufferStack();
    EXPECT_EQ(topRenderBufferStack(), top);
}

TEST_F(ReadbackTest, OrthographicProjectionMapsTheRoomToTheView)
{
    GR_3D_Projection_Ortho(0, 0, 640, 480, 0);
    float view[16], projection[16];
    Graphics::GetMatrix(eMatrix_View, view);
    Graphics::GetMatrix(eMatrix_Projection, projection);
    // Takes a room point through view and projection as a row vector, with element k * 4 + j in
    // row k and column j, then divides by w. The result is in OpenGL's -1 to 1 range, where y
    // points up, so room point (0, 0) must give (-1, 1).
    auto clip = [&](float x, float y) {
        float p[4] = {x, y, 0, 1}, v[4] = {}, c[4] = {};
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) v[j] += p[k] * view[k * 4 + j];
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) c[j] += v[k] * projection[k * 4 + j];
        return std::make_pair(c[0] / c[3], c[1] / c[3]);
    };
    EXPECT_NEAR(clip(0, 0).first, -1, 1e-5);
    EXPECT_NEAR(clip(0, 0).second, 1, 1e-5) << "the room's top is the view's top";
    EXPECT_NEAR(clip(640, 480).first, 1, 1e-5);
    EXPECT_NEAR(clip(640, 480).second, -1, 1e-5);
    // The orthographic projection replaced the one the window was using, so the view area is set
    // again.
    GR_Device_Set_View_Area(0, 0, testgfx::kWidth, testgfx::kHeight, 0);
}

TEST_F(ReadbackTest, MatrixRotationsTurnTheSameWay)
{
    Matrix z, axis, scale, translate, product;
    Matrix::SetZRotation(z, 90);
    Vector3 zAxis{0, 0, 2};
    // The angle is the negative of the one given to SetZRotation, yet both matrices must turn a
    // point the same way: the two functions count angles in opposite directions. The axis has
    // length 2 on purpose, to show that it is scaled to 1.
    Matrix::CreateRotationAxis(axis, zAxis, -90);
    EXPECT_FLOAT_EQ(zAxis.z, 1) << "the axis is normalised in place";
    // Multiplies a row vector with w = 1, so the translation is read from elements 12 to 14.
    auto apply = [](const Matrix& m, float x, float y, float zc) {
        return Vector3{x * m.m[0] + y * m.m[4] + zc * m.m[8] + m.m[12], x * m.m[1] + y * m.m[5] + zc * m.m[9] + m.m[13],
                       x * m.m[2] + y * m.m[6] + zc * m.m[10] + m.m[14]};
    };
    Vector3 p = apply(z, 1, 0, 0), q = apply(axis, 1, 0, 0);
    EXPECT_NEAR(p.x, 0, 1e-6);
    // A quarter turn takes (1, 0) to (0, -1), which is upwards where y grows downwards.
    EXPECT_NEAR(p.y, -1, 1e-6);
    EXPECT_NEAR(q.x, p.x, 1e-6);
    EXPECT_NEAR(q.y, p.y, 1e-6);
    Matrix::Identity(scale);
    scale.m[0] = scale.m[5] = scale.m[10] = 2;
    Matrix::Identity(translate);
    translate.m[12] = 10;
    // The left factor is applied first. Scaling and then moving gives 1 * 2 + 10 = 12, while
    // moving and then scaling gives (1 + 10) * 2 = 22.
    Matrix::Multiply(product, scale, translate);
    EXPECT_FLOAT_EQ(apply(product, 1, 0, 0).x, 12);
    Matrix::Multiply(product, translate, scale);
    EXPECT_FLOAT_EQ(apply(product, 1, 0, 0).x, 22);
}

TEST_F(ReadbackTest, GLErrorsAreLoggedWithTheirLabelsAndDrawingGoesOn)
{
    glEnable(0x1234);  // invalid enum
    EXPECT_EQ(ConsoleOutput([] { GLError("test step"); }), "OpenGL Error: test step  -  0x0500\n");
    // Reading an OpenGL error also clears it, so a second check right after the first logs
    // nothing.
    EXPECT_EQ(ConsoleOutput([] { GLError("quiet step"); }), "");
    int id = GR_Texture_Create(testgfx::ManagedCopy(RawRGBA(4, 4, Quadrants())), 80, false, false);
    GR_Texture_Draw_Stretched(id, 0, 0, 4, 4, 0xFFFFFF, 1);
    // The error is raised after the draw is queued and before the flush, so it is the flush that
    // finds and logs it. The pixel read below shows that the queued draw still reached the target.
    glEnable(0x1234);
    EXPECT_EQ(ConsoleOutput([] { Graphics::Flush(); }), "OpenGL Error: Graphics::Flush(1): 0x0500\n");
    EXPECT_EQ(Hex(Pixel(0, 0)), Hex(kRed)) << "the batch was still drawn";
    glEnable(0x1234);
    EXPECT_EQ(ConsoleOutput([] { GLErrorCheck("CreateTexture"); }), "OpenGL Error Check: CreateTexture: 0x0500\n");
}

TEST_F(ReadbackTest, OpeningAndFramingTheDeviceRaisesNoGLError)
{
    std::string log = ConsoleOutput([] {
        GR_Device_Settings_Init();
        Graphics::Clear(0, 1, 0, 7);
        GLErrorCheck("after");
    });
    // Opening may log other lines, so the text is searched for an error instead of being compared
    // with an empty string. The check at the end of the captured block picks up an error that the
    // clear left unreported.
    EXPECT_EQ(log.find("OpenGL Error"), std::string::npos) << log;
}
