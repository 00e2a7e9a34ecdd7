// 3D on the real device: the world transform and its stack, 3D mode and depth, the
// orthographic projection, lights, the primitive builder (pieces, colours, page entries),
// recordings, solids, models and their texture values after the textures went away.
#include "graphics/device_fixture.h"

#include "gamedata/texture_pages.h"
#include "graphics/draw_colour.h"
#include "graphics/graphics.h"
#include "graphics/graphics_3d.h"
#include "graphics/graphics_recorder.h"
#include "graphics/model_3d.h"
#include "graphics/platform/gl.h"
#include "graphics/prim_builder.h"
#include "graphics/render_device.h"
#include "graphics/render_states.h"
#include "graphics/solids_3d.h"
#include "graphics/surface.h"
#include "graphics/texture_handles.h"
#include "graphics/texture_table.h"

#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace {
using testgfx::RGBA;

using Point = std::array<float, 4>;

// Returns a copy, so a test can hold the matrix one call left and compare it with what a later
// call leaves in the same slot.
Matrix Current(eMatrix slot)
{
    Matrix m;
    Graphics::GetMatrix(slot, m.m);
    return m;
}

// p x M for a point (w = 1).
Point Transform(const Matrix& m, float x, float y, float z)
{
    // The point is a row vector multiplied from the left, so element k * 4 + c carries input k to
    // output c and the translation sits in elements 12 to 14. With a translation of 10 in x, the
    // point (1, 0, 0) gives 1 * 1 + 1 * 10 = 11. Nothing is divided by w; the tests here use
    // affine and orthographic matrices, which keep w at 1.
    Point out{};
    const float p[4] = {x, y, z, 1};
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 4; ++k) out[c] += p[k] * m.m[k * 4 + c];
    return out;
}

// Leaves w unchecked. The tolerance is needed because the cosine of 90 degrees in single precision
// is a tiny number, not exactly 0, and it gets multiplied by coordinates as large as 22.
void ExpectPoint(const Point& actual, float x, float y, float z, const char* what)
{
    EXPECT_NEAR(actual[0], x, 1e-4) << what;
    EXPECT_NEAR(actual[1], y, 1e-4) << what;
    EXPECT_NEAR(actual[2], z, 1e-4) << what;
}

// Compares element by element with a small tolerance, since the two matrices may come from
// different calculations, such as a turn about z and a turn about a given axis.
void ExpectSameMatrix(const Matrix& a, const Matrix& b, const char* what)
{
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], 1e-5) << what << " element " << i;
}

// The tests change global state of the builder, models, surfaces and drawing colour. What is put
// back here is put back before the base class ends the frame, so the next test starts from the
// same values.
class D3DTest : public DeviceTest {
protected:
    void TearDown() override
    {
        // Must happen even when a test stops early: the recorders are locals of the tests, and a
        // failed ASSERT returns while the builder still points at one. Without this line the next
        // primitive would be written to a dead object.
        g_PrimBuilder.g_pRecorder = nullptr;
        GR_3DM_Reset();
        GR_Surface_Reset();
        GR_Draw_Set_Color(0xFFFFFF);
        GR_Draw_Set_Alpha(1);
        DeviceTest::TearDown();
    }
    // Draws in a 2D view of the whole target: one unit a pixel, y down.
    void PixelView()
    {
        // The projection call takes the top left corner and the size, so a floor from 0 to 4
        // covers pixels 0 to 3. The test that draws over two frames calls this again in the second
        // one.
        GR_3D_Set_Mode(true);
        GR_3D_Projection_Ortho(0, 0, testgfx::kWidth, testgfx::kHeight, 0);
    }
};

TEST_F(D3DTest, RotationsAllTurnTheSameWay)
{
    // Each case makes the same quarter turn in two ways: the setter for one axis and the setter
    // for a free axis. The expected points follow one cyclic pattern, x to -y, y to -z and z to
    // -x, so a single axis with the wrong sign stands out.
    struct Case {
        const char* what;
        std::function<void()> set, axis;
        float x, y, z;     // the point
        float ex, ey, ez;  // where 90 degrees take it
    };
    // The axes (2, 0, 0) and (0, 5, 0) are deliberately not of length 1: the result has to equal
    // the plain turn, so the length of the axis must not scale the matrix.
    const Case cases[] = {
        {"z", [] { GR_3D_Transform_Set_Rotation_Z(90); }, [] { GR_3D_Transform_Set_Rotation_Axis(0, 0, 1, 90); }, 1, 0,
         0, 0, -1, 0},
        {"x", [] { GR_3D_Transform_Set_Rotation_X(90); }, [] { GR_3D_Transform_Set_Rotation_Axis(2, 0, 0, 90); }, 0, 1,
         0, 0, 0, -1},
        {"y", [] { GR_3D_Transform_Set_Rotation_Y(90); }, [] { GR_3D_Transform_Set_Rotation_Axis(0, 5, 0, 90); }, 0, 0,
         1, -1, 0, 0},
    };
    for (const Case& c : cases) {
        c.set();
        // Taken before the second setter runs, because that one overwrites the same world matrix.
        const Matrix set = Current(eMatrix_World);
        ExpectPoint(Transform(set, c.x, c.y, c.z), c.ex, c.ey, c.ez, c.what);
        c.axis();
        ExpectSameMatrix(Current(eMatrix_World), set, c.what);
    }
}

TEST_F(D3DTest, AddedTransformsComeAfterTheWorldMatrix)
{
    GR_3D_Transform_Set_Scaling(2, 2, 2);
    GR_3D_Transform_Add_Translation(10, 0, 0);
    // Order shows in the number: 1 * 2 + 10 = 12. Had the translation been applied first, the
    // result would be (1 + 10) * 2 = 22, which is what the next pair expects.
    ExpectPoint(Transform(Current(eMatrix_World), 1, 0, 0), 12, 0, 0, "scaled, then moved");
    GR_3D_Transform_Set_Translation(10, 0, 0);
    GR_3D_Transform_Add_Scaling(2, 2, 2);
    ExpectPoint(Transform(Current(eMatrix_World), 1, 0, 0), 22, 0, 0, "moved, then scaled");
    // The turn applies to the point already moved and scaled: (22, 0, 0) goes from +x to -y and
    // ends at (0, -22, 0).
    GR_3D_Transform_Add_Rotation_Z(90);
    ExpectPoint(Transform(Current(eMatrix_World), 1, 0, 0), 0, -22, 0, "then turned");
    GR_3D_Transform_Set_Identity();
    ExpectPoint(Transform(Current(eMatrix_World), 1, 2, 3), 1, 2, 3, "identity");
}

TEST_F(D3DTest, TheStackHoldsFiftyOneMatrices)
{
    // Each pushed matrix carries its index as its x translation, 0 to 50, so a transformed origin
    // tells which entry it came from.
    for (int i = 0; i < kTransformStackSize; ++i) {
        GR_3D_Transform_Set_Translation(static_cast<float>(i), 0, 0);
        ASSERT_TRUE(GR_3D_Transform_Stack_Push()) << "push " << i + 1;
    }
    // 99 is a value that no entry on the stack has. If the refused push had overwritten something,
    // it would show up in the checks below.
    GR_3D_Transform_Set_Translation(99, 0, 0);
    EXPECT_FALSE(GR_3D_Transform_Stack_Push()) << "the 52nd push";
    // The stack is as it was: the top is the 51st matrix.
    ASSERT_TRUE(GR_3D_Transform_Stack_Top());
    // Top copies the last entry into the world matrix, replacing the 99, and leaves the entry on
    // the stack. The count further down depends on that.
    ExpectPoint(Transform(Current(eMatrix_World), 0, 0, 0), 50, 0, 0, "top");
    // Two discards remove entries 50 and 49, so the later pop finds 48. The translation of 7 set
    // between them is there to show that the second discard does not write to the world matrix.
    ASSERT_TRUE(GR_3D_Transform_Stack_Discard());
    GR_3D_Transform_Set_Translation(7, 0, 0);
    ASSERT_TRUE(GR_3D_Transform_Stack_Discard());
    ExpectPoint(Transform(Current(eMatrix_World), 0, 0, 0), 7, 0, 0, "discard leaves the world matrix");
    ASSERT_TRUE(GR_3D_Transform_Stack_Pop());
    ExpectPoint(Transform(Current(eMatrix_World), 0, 0, 0), 48, 0, 0, "pop restores the pushed matrix");
    GR_3D_Transform_Stack_Clear();
    EXPECT_TRUE(GR_3D_Transform_Stack_Empty());
    // On an empty stack, popping, reading the top and discarding each report false instead of
    // reading below the first entry.
    EXPECT_FALSE(GR_3D_Transform_Stack_Pop());
    EXPECT_FALSE(GR_3D_Transform_Stack_Top());
    EXPECT_FALSE(GR_3D_Transform_Stack_Discard());
}

TEST_F(D3DTest, ModeSwitchesTheWishesOnlyWhenItChangesAndDepthIsClampedIn3D)
{
    // Asked for before 3D mode starts: the request for 500 is stored as 0, not kept for later.
    GR_3D_Set_Depth(500);
    EXPECT_EQ(g_3D.GR_Depth, 0) << "2D mode draws at depth 0";
    EXPECT_TRUE(GR_3D_Set_Mode(true));
    EXPECT_TRUE(g_RenderSettings.set_perspective);
    EXPECT_EQ(g_States.Pending(eRS_ZEnable), 1u);
    // Perspective is switched off by hand while 3D mode is on. If the repeated mode call applied
    // its settings again, it would turn perspective back on and undo the caller's choice.
    GR_Device_Set_Perspective(false);
    EXPECT_TRUE(GR_3D_Set_Mode(true));
    EXPECT_FALSE(g_RenderSettings.set_perspective) << "the same mode again leaves the wishes alone";
    // The range is -16000 to 16000 with both ends reached by clamping, and 123.5 passes through
    // unchanged. That row has to stay last, because the check after the mode ends expects the
    // depth it left.
    const struct {
        float asked, stored;
    } depths[] = {{20000, 16000}, {-20000, -16000}, {123.5f, 123.5f}};
    for (const auto& d : depths) {
        GR_3D_Set_Depth(d.asked);
        EXPECT_EQ(g_3D.GR_Depth, d.stored) << d.asked;
    }
    EXPECT_TRUE(GR_3D_Set_Mode(false));
    EXPECT_EQ(g_3D.GR_Depth, 123.5f) << "depth keeps its value when the mode ends";
    EXPECT_EQ(g_States.Pending(eRS_ZEnable), 0u);
}

TEST_F(D3DTest, OrthographicProjectionFillsTheViewAndFlipsForSurfaces)
{
    for (int sign : {1, -1}) {
        // The sign is written directly, so the flip can be tested without creating a surface. With
        // 1 the corner (0, 0) lands at (-1, 1) in clip space, with -1 at (-1, -1).
        g_Device.g_RenderTargetActive = sign;
        GR_3D_Projection_Ortho(0, 0, 640, 480, 0);
        Matrix clip;
        // View first, then projection, which matches the row vector order of Transform.
        Matrix::Multiply(clip, Current(eMatrix_View), Current(eMatrix_Projection));
        const Point topLeft = Transform(clip, 0, 0, 0), bottomRight = Transform(clip, 640, 480, 0);
        EXPECT_NEAR(topLeft[0], -1, 1e-5);
        EXPECT_NEAR(topLeft[1], 1.0f * sign, 1e-5) << "window: the top; surface: the bottom";
        EXPECT_NEAR(bottomRight[0], 1, 1e-5);
        EXPECT_NEAR(bottomRight[1], -1.0f * sign, 1e-5);
    }
    // TearDown does not put this value back, so the test does it itself. The checks above are
    // EXPECTs, which do not return, so this line is reached even when one of them fails.
    g_Device.g_RenderTargetActive = 1;
}

TEST_F(D3DTest, LightsAreSentToGLUnderTheView)
{
    // The colour has red in its lowest byte, so 0x0000FF gives a diffuse red of 1 and a green of
    // 0.
    GR_3D_Light_Define_Direction(9, 0, 0, 1, 0x0000FF);  // 9 & 7: light 1
    float diffuse[4], position[4];
    glGetLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[0], 1);
    EXPECT_FLOAT_EQ(diffuse[1], 0);
    // The given direction (0, 0, 1) is where the light travels, while GL wants the vector towards
    // the light, so z is stored as -1. A fourth component of 0 is how GL tells a directional light
    // from a positioned one.
    EXPECT_FLOAT_EQ(g_3D.g_LightPos[1][2], -1) << "towards the light";
    EXPECT_FLOAT_EQ(g_3D.g_LightPos[1][3], 0);

    GR_3D_Light_Define_Point(0, 100, 0, 0, 50, 0xFFFFFF);
    float attenuation = 0;
    glGetLightfv(GL_LIGHT0, GL_LINEAR_ATTENUATION, &attenuation);
    // The linear attenuation is the reciprocal of the range: 1 / 50 = 0.02.
    EXPECT_FLOAT_EQ(attenuation, 0.02f);
    // Index 8 wraps round to light 0, just as 9 became light 1. The flags then hold bit 0 alone,
    // because light 1 was defined but not enabled.
    GR_3D_Light_Enable(8, true);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_EQ(g_3D.g_LightFlags, 1u);

    // GL keeps positions in eye space: a new view moves them along.
    Matrix view;
    Matrix::Identity(view);
    // Element 12 is the x translation of the view, so the light at x = 100 has to read back as 100
    // - 30 = 70. GL transforms a position at the moment it is given, so setting the view has to
    // send the lights again.
    view.m[12] = -30;
    Graphics::SetMatrix(eMatrix_View, view.m);
    glGetLightfv(GL_LIGHT0, GL_POSITION, position);
    EXPECT_FLOAT_EQ(position[0], 70);
    GR_3D_Light_Enable(0, false);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
}

// Vertex i of a primitive: at (i, 2i, 0), so that every vertex is told apart.
SVertexNormal_Float Numbered(int i, uint32_t colour)
{
    // The colour plays no part in the comparison of pieces below; x alone is enough to read the
    // order of vertices back from a recording.
    return SVertexNormal_Float{float(i), float(2 * i), 0, 0, 0, 0, colour, 0, 0};
}

// The counts are compared first, which keeps the loop inside both arrays. Colours are left out on
// purpose: vertices from the builder carry the drawing colour, while those from Numbered carry 0.
bool SameVertices(const RecordedGroup& a, const RecordedGroup& b)
{
    if (a.count != b.count) return false;
    for (int i = 0; i < a.count; ++i)
        if (a.vertices[i].x != b.vertices[i].x || a.vertices[i].y != b.vertices[i].y) return false;
    return true;
}

TEST_F(D3DTest, LongPrimitivesContinueSeamlesslyInPieces)
{
    struct Case {
        ePrimType kind;
        int n;
    };
    // Limits are 999 for a triangle list and 1000 for the others.
    const Case cases[] = {{ePrimType_TriangleList, 1500},  {ePrimType_TriangleStrip, 1001},
                          {ePrimType_TriangleStrip, 2500}, {ePrimType_LineStrip, 2500},
                          {ePrimType_TriangleFan, 1500},   {ePrimType_LineList, 2001},
                          {ePrimType_PointList, 2500}};
    // The same vertices go two ways: through the builder, which splits them at its limit, and in
    // one call to AddPrims. Both recordings hold unrolled triangles, lines and points, so they
    // must match exactly. A strip of 1001 gives 999 triangles, 2997 vertices; without vertices
    // carried over at the split, the triangles spanning the two pieces would be lost.
    for (const Case& c : cases) {
        GraphicsRecorder built(0, -1), whole(0, -1);
        std::vector<SVertexNormal_Float> all;
        g_PrimBuilder.g_pRecorder = &built;
        GR_3D_Primitive_Begin(c.kind, -1);
        for (int i = 0; i < c.n; ++i) {
            GR_3D_Vertex(float(i), float(2 * i), 0);
            all.push_back(Numbered(i, 0));
        }
        GR_3D_Primitive_End();
        g_PrimBuilder.g_pRecorder = nullptr;
        whole.AddPrims(c.kind, c.n, all.data());
        // All three lists are compared for each kind, so output that lands in the wrong list shows
        // up as a difference in counts.
        EXPECT_TRUE(SameVertices(built.Triangles(), whole.Triangles())) << "kind " << c.kind << ", " << c.n;
        EXPECT_TRUE(SameVertices(built.Lines(), whole.Lines())) << "kind " << c.kind << ", " << c.n;
        EXPECT_TRUE(SameVertices(built.Points(), whole.Points())) << "kind " << c.kind << ", " << c.n;
    }
    // The pieces as the batch gets them: a triangle list of 1500 is 999 and then 501.
    Graphics::Flush();
    // No recorder is set now, so full pieces go to the batch, which was just flushed and counts
    // from 0.
    GR_3D_Primitive_Begin(ePrimType_TriangleList, -1);
    for (int i = 0; i < 1500; ++i) GR_3D_Vertex(0, 0, 0);
    // Read while the primitive is still open: the first 999 vertices have moved on and the other
    // 501 wait in the builder. 999 is a multiple of three, so the split cuts no triangle in two.
    EXPECT_EQ(g_Batch.g_CurrentVertexCount, 999);
    EXPECT_EQ(g_PrimBuilder.prim_numb, 501);
}

TEST_F(D3DTest, VerticesMarkWhetherTheyFollowTheDrawingColour)
{
    GR_Draw_Set_Color(0x0000FF);
    GR_3D_Primitive_Begin(ePrimType_PointList, -1);
    // The lowest bit of the colour is given up as a mark. An own colour of 0x0000FE becomes
    // 0x0000FF, and the drawing colour 0x0000FF becomes 0x0000FE, one step of red that cannot be
    // seen.
    GR_3D_Vertex_Color(0, 0, 0, 0x0000FE, 1);
    GR_3D_Vertex(0, 0, 0);
    GR_3D_Vertex_N_Texture_Color(0, 0, 0, 0, 0, 1, 0, 0, 0x00FF00, 0.5f);
    EXPECT_EQ(g_PrimBuilder.g_prim_v[0].colour, 0xFF0000FFu) << "own colour: bit 0 set";
    EXPECT_EQ(g_PrimBuilder.g_prim_v[1].colour, 0xFF0000FEu) << "drawing colour: bit 0 clear";
    // Alpha is cut, not rounded: 0.5 * 255 = 127.5 becomes 0x7F. The own colour 0x00FF00 gains the
    // mark and ends in 01.
    EXPECT_EQ(g_PrimBuilder.g_prim_v[2].colour, 0x7F00FF01u);
}

TEST_F(D3DTest, RecordingUnrollsStripsAndFans)
{
    std::vector<SVertexNormal_Float> v;
    for (int i = 0; i < 5; ++i) v.push_back(Numbered(i, 0));
    GraphicsRecorder r(0, -1);
    r.AddPrims(ePrimType_TriangleStrip, 5, v.data());
    // Five strip vertices make three triangles. The middle one is written backwards, 3 2 1 instead
    // of 1 2 3, so that all three face the same way once they are separate.
    const int order[] = {0, 1, 2, 3, 2, 1, 2, 3, 4};
    ASSERT_EQ(r.Triangles().count, 9);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(r.Triangles().vertices[i].x, order[i]) << i;
    // One vertex makes no line and two make no triangle, so neither call may add anything; the
    // counts stay at 0 and 9.
    r.AddPrims(ePrimType_LineStrip, 1, v.data());
    r.AddPrims(ePrimType_TriangleFan, 2, v.data());
    EXPECT_EQ(r.Lines().count, 0);
    EXPECT_EQ(r.Triangles().count, 9);
    r.AddPrims(ePrimType_TriangleFan, 4, v.data());
    const int fan[] = {0, 1, 2, 0, 2, 3};
    // The fan is appended after the nine strip vertices, and each of its two triangles starts at
    // vertex 0 again.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(r.Triangles().vertices[9 + i].x, fan[i]) << i;
}

TEST_F(D3DTest, RecolouringChangesOnlyTheVerticesOfTheDrawingColour)
{
    GR_Draw_Set_Color(0x0000FF);
    // The recorder is given the drawing colour in its marked form, the same value that the plain
    // vertices below receive.
    GraphicsRecorder r(GR_3D_Drawing_Colour(), -1);
    g_PrimBuilder.g_pRecorder = &r;
    GR_3D_Primitive_Begin(ePrimType_TriangleList, -1);
    GR_3D_Vertex(0, 0, 0);
    GR_3D_Vertex_Color(1, 0, 0, 0xFF0000, 1);
    GR_3D_Vertex(2, 0, 0);
    GR_3D_Primitive_End();
    g_PrimBuilder.g_pRecorder = nullptr;
    // Vertices 0 and 2 took the drawing colour and change. Vertex 1 was given its own colour,
    // stored as 0xFFFF0001 with bit 0 set, and has to stay. The recorder's colour mark moves to
    // the new colour as well.
    r.ChangeColour(0xFF00FF00);
    EXPECT_EQ(r.Triangles().vertices[0].colour, 0xFF00FF00u);
    EXPECT_EQ(r.Triangles().vertices[1].colour, 0xFFFF0001u);
    EXPECT_EQ(r.Triangles().vertices[2].colour, 0xFF00FF00u);
    EXPECT_EQ(r.ColourMark(), 0xFF00FF00u);
}

TEST_F(D3DTest, PageEntriesMapTextureCoordinatesUntilTheirHandleGoes)
{
    const int page = GR_Texture_Create_Empty(256, 256, false);
    KVTPageEntry entry{64, 32, 32, 32, 0, 0, 32, 32, 32, 32, static_cast<int16_t>(page)};
    const int64_t handle = TextureHandle_FromEntry(&entry);
    GR_3D_Primitive_Begin(ePrimType_TriangleList, handle);
    EXPECT_EQ(g_PrimBuilder.prim_tex, page);
    GR_3D_Vertex_Texture(0, 0, 0, 1, 1);
    // Coordinates from 0 to 1 are mapped into the entry's rectangle on the 256 x 256 page: u = (64
    // + 1 * 32) / 256 = 0.375 and v = (32 + 1 * 32) / 256 = 0.25.
    EXPECT_FLOAT_EQ(g_PrimBuilder.g_prim_v[0].u, 0.375f);
    EXPECT_FLOAT_EQ(g_PrimBuilder.g_prim_v[0].v, 0.25f);
    // As when the sprite of the entry is deleted: the rest is untextured.
    TextureHandle_Forget(&entry);
    GR_3D_Vertex_Texture(0, 0, 0, 1, 1);
    // The primitive is still open when its handle goes. The next vertex keeps its coordinates as
    // given, and the builder's texture falls back to -1.
    EXPECT_FLOAT_EQ(g_PrimBuilder.g_prim_v[1].u, 1);
    EXPECT_EQ(g_PrimBuilder.prim_tex, -1);
    GR_3D_Primitive_End();
    GR_Texture_Free(page);
}

TEST_F(D3DTest, ARecordingIsDrawnMovedAndLeavesTheWorldMatrix)
{
    PixelView();
    GR_Draw_Set_Color(0x00FF00);
    GraphicsRecorder r(GR_3D_Drawing_Colour(), -1);
    g_PrimBuilder.g_pRecorder = &r;
    GR_3D_Draw_Floor(0, 0, 0, 4, 4, 0, -1, 1, 1);
    g_PrimBuilder.g_pRecorder = nullptr;
    // A floor is one quad, recorded as two triangles. It went into the recording, so the green
    // seen below comes from the two draws.
    EXPECT_EQ(r.Triangles().count, 6);
    for (int twice = 0; twice < 2; ++twice) r.Draw(10, 0, 0);  // the second draw from the GL buffers
    // The offset of 10 must be gone after each draw. If it stayed in the world matrix, the second
    // draw would land at x = 20, which the pixel checks alone would not notice.
    ExpectSameMatrix(Current(eMatrix_World), Matrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}, "world");
    EXPECT_EQ(testgfx::Pixel(12, 2), RGBA(0, 255, 0)) << testgfx::Hex(testgfx::Pixel(12, 2));
    // This is where the floor would be without the offset.
    EXPECT_EQ(testgfx::Pixel(2, 2), RGBA(0, 0, 0));
}

TEST_F(D3DTest, TheBlockHasThirtySixVerticesWithItsRepeats)
{
    GraphicsRecorder r(0, -1);
    g_PrimBuilder.g_pRecorder = &r;
    GR_3D_Draw_Block(0, 0, 0, 10, 20, 30, -1, 2, 3);
    g_PrimBuilder.g_pRecorder = nullptr;
    // Six faces of two triangles with three vertices each.
    ASSERT_EQ(r.Triangles().count, 36);
    // The top face, sixth to twelfth vertex: corners c0 c1 c2 c2 c3 c0.
    const float top[6][4] = {{0, 0, 0, 0}, {10, 0, 2, 0}, {10, 20, 2, 3}, {10, 20, 2, 3}, {0, 20, 0, 3}, {0, 0, 0, 0}};
    // Vertices 6 to 11 lie at the block's upper z of 30 with a normal pointing up. The texture
    // repeats of 2 and 3 are reached at the far corner: (10, 20) carries (2, 3).
    for (int i = 0; i < 6; ++i) {
        const SVertexNormal_Float& v = r.Triangles().vertices[6 + i];
        EXPECT_EQ(v.x, top[i][0]) << i;
        EXPECT_EQ(v.y, top[i][1]) << i;
        EXPECT_EQ(v.z, 30) << i;
        EXPECT_EQ(v.u, top[i][2]) << i;
        EXPECT_EQ(v.v, top[i][3]) << i;
        EXPECT_EQ(v.nz, 1) << i;
    }
}

TEST_F(D3DTest, CurvedSolidsClampTheirStepsAndAddTheirCaps)
{
    struct Case {
        const char* what;
        std::function<void()> draw;
        int triangleVertices;
    };
    // A strip or fan of n vertices gives n - 2 triangles. The wall of a cylinder with 24 steps is
    // a strip of 2 * 25 = 50 vertices, so 48 triangles; a cap is a fan of the centre and 25 rim
    // points, so 24. Steps are held between 3 and 128. The ellipsoid has half as many strips as
    // steps, rounded up: 24 gives 12 and 3 gives 2.
    const Case cases[] = {
        {"closed cylinder of 24: fan 26, strip 50, fan 26",
         [] { GR_3D_Draw_Cylinder(0, 0, 0, 1, 1, 1, -1, 1, 1, true, 24); }, 3 * (24 + 48 + 24)},
        {"open cylinder: the strip", [] { GR_3D_Draw_Cylinder(0, 0, 0, 1, 1, 1, -1, 1, 1, false, 24); }, 3 * 48},
        {"2 steps are 3", [] { GR_3D_Draw_Cylinder(0, 0, 0, 1, 1, 1, -1, 1, 1, false, 2); }, 3 * 6},
        {"500 steps are 128", [] { GR_3D_Draw_Cylinder(0, 0, 0, 1, 1, 1, -1, 1, 1, false, 500); }, 3 * 256},
        {"ellipsoid of 24: 12 strips of 50", [] { GR_3D_Draw_Ellipsoid(0, 0, 0, 1, 1, 1, -1, 1, 1, 24); }, 12 * 3 * 48},
        {"ellipsoid of 3: 2 strips of 8", [] { GR_3D_Draw_Ellipsoid(0, 0, 0, 1, 1, 1, -1, 1, 1, 3); }, 2 * 3 * 6},
        {"open cone: no cap", [] { GR_3D_Draw_Cone(0, 0, 0, 1, 1, 1, -1, 1, 1, false, 24); }, 3 * 48},
        {"closed cone: the bottom cap", [] { GR_3D_Draw_Cone(0, 0, 0, 1, 1, 1, -1, 1, 1, true, 24); }, 3 * (48 + 24)},
    };
    for (const Case& c : cases) {
        // A new recorder for each case, so its count starts at 0.
        GraphicsRecorder r(0, -1);
        g_PrimBuilder.g_pRecorder = &r;
        c.draw();
        g_PrimBuilder.g_pRecorder = nullptr;
        EXPECT_EQ(r.Triangles().count, c.triangleVertices) << c.what;
    }
}

TEST_F(D3DTest, SolidNormalsAndTextureRepeat)
{
    GraphicsRecorder r(0, -1);
    g_PrimBuilder.g_pRecorder = &r;
    GR_3D_Draw_Cone(0, 0, 0, 2, 2, 2, -1, 1, 1, false, 3);
    EXPECT_EQ(r.Triangles().vertices[0].nz, 1) << "the apex";
    // A second recorder takes over, so that vertex 0 belongs to the wall and not to the cone.
    GraphicsRecorder wall(0, -1);
    g_PrimBuilder.g_pRecorder = &wall;
    GR_3D_Draw_Wall(0, 0, 0, 10, 0, 5, -1, 1, 1);
    ASSERT_EQ(wall.Triangles().count, 6);
    // The wall runs along +x from (0, 0) to (10, 0), and its normal points to -y. Swapping the
    // ends would turn it round.
    EXPECT_EQ(wall.Triangles().vertices[0].ny, -1);
    EXPECT_EQ(wall.Triangles().vertices[0].nx, 0);
    // Start and end coincide, so there is no direction to take a normal from. The count stays at
    // the six vertices of the first wall.
    GR_3D_Draw_Wall(5, 5, 0, 5, 5, 5, -1, 1, 1);
    EXPECT_EQ(wall.Triangles().count, 6) << "a wall without length draws nothing";
    g_PrimBuilder.g_pRecorder = nullptr;
    // Drawing a solid must leave the caller's repeat setting as it was, whether on or off. The
    // wall without length is included because it draws nothing and still has to keep the setting.
    for (bool repeat : {false, true}) {
        GR_Device_Set_Texture_Repeat(repeat);
        GR_3D_Draw_Floor(0, 0, 0, 1, 1, 0, -1, 1, 1);
        GR_3D_Draw_Wall(5, 5, 0, 5, 5, 5, -1, 1, 1);
        EXPECT_EQ(GR_Device_Get_Texture_Repeat(), repeat);
    }
    GR_Device_Set_Texture_Repeat(false);
}

TEST_F(D3DTest, ModelHandlesAndRecordingsPerTexture)
{
    const int a = GR_3DM_Create(), b = GR_3DM_Create();
    GR_3DM_Destroy(a);
    // Ids are slots that get used again, so an id kept after its model was destroyed can name a
    // different model later.
    EXPECT_EQ(GR_3DM_Create(), a) << "the emptied slot comes first";
    EXPECT_EQ(b, 1);
    GR_3DM_Block(99, 0, 0, 0, 1, 1, 1, 1, 1);  // no such model: nothing happens
    EXPECT_FALSE(GR_3DM_SaveToFile(99, "/tmp/never"));

    PixelView();
    const int page = GR_Texture_Create_Empty(4, 4, false);
    GR_3DM_Floor(a, 0, 0, 0, 4, 4, 0, 1, 1);
    C3D_Model* model = GR_3DM_Model(a);
    GR_3DM_Draw(a, 0, 0, 0, -1);
    GR_3DM_Draw(a, 0, 0, 0, page);
    GR_3DM_Draw(a, 0, 0, 0, -1);
    // Recordings are kept by texture value: -1 and the page make two, and the third draw finds the
    // first again.
    EXPECT_EQ(model->RecordingCount(), 2) << "-1 again reuses its recording";
    // A command added later shows only in recordings made afterwards.
    GR_3DM_Floor(a, 10, 10, 0, 14, 14, 0, 1, 1);
    GR_3DM_Draw(a, 0, 0, 0, -1);
    // Six vertices are the first floor alone; with the second floor there would be twelve. The
    // draw just before used the existing recording.
    EXPECT_EQ(model->Recording(-1)->Triangles().count, 6);
    // Clearing the model drops its recordings too, so the next draw cannot show commands that are
    // gone.
    GR_3DM_Clear(a);
    EXPECT_EQ(model->RecordingCount(), 0);
    GR_Texture_Free(page);
}

// The texture value of a recording is looked up at every draw: the texture it named
// may have gone (a surface freed, a display reset, a sprite deleted).
TEST_F(D3DTest, RecordingsDrawUntexturedOnceTheirTextureIsGone)
{
    struct Case {
        const char* what;
        std::function<void(int surface)> free;
    };
    const Case cases[] = {
        {"surface_free", [](int s) { GR_Surface_Free(s); }},
        {"a display reset", [](int) { GR_Device_Reset(); }},
    };
    for (const Case& c : cases) {
        const int s = GR_Surface_Create(8, 8);
        ASSERT_GE(s, 0);
        // Fills the surface with red, then returns to the normal target before the view is set up,
        // since the orthographic projection flips for surfaces.
        GR_Surface_Set_Target(s);
        GR_Draw_Clear_Alpha(0x0000FF, 1);
        GR_Surface_Reset_Target();
        const int model = GR_3DM_Create();
        GR_3DM_Floor(model, 0, 0, 0, 8, 8, 0, 1, 1);
        PixelView();
        GR_Draw_Set_Color(0xFFFFFF);
        // A plain number that is kept past the life of the surface and used again for the second
        // draw.
        const int texture = GR_Surface_Get_Texture(s);
        GR_3DM_Draw(model, 0, 0, 0, texture);
        // Red is 254 because the drawing colour follows the marking rule: white loses its lowest
        // bit, which lies in the red byte, and is then multiplied by the texture.
        EXPECT_EQ(testgfx::Pixel(4, 4), RGBA(254, 0, 0)) << c.what << ": the surface's red in the drawing colour";
        c.free(s);
        testgfx::EndFrame();
        testgfx::BeginFrame();
        PixelView();
        // The model already has a recording for this value, so the draw must check the texture
        // again and not rely on what was found before.
        GR_3DM_Draw(model, 0, 0, 0, texture);
        EXPECT_EQ(testgfx::Pixel(4, 4), RGBA(254, 255, 255)) << c.what << ": the drawing colour";
        GR_3DM_Destroy(model);
    }

    // A page entry whose handle was forgotten, as a deleted sprite's are, and whose page went.
    const int page = GR_Texture_Create_Empty(8, 8, false);
    // The entry covers the whole 8 x 8 page. The first draw makes a recording under its handle,
    // and the second repeats it after both handle and page have gone.
    KVTPageEntry entry{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, static_cast<int16_t>(page)};
    const int64_t handle = TextureHandle_FromEntry(&entry);
    const int model = GR_3DM_Create();
    GR_3DM_Floor(model, 0, 0, 0, 8, 8, 0, 1, 1);
    GR_3DM_Draw(model, 0, 0, 0, handle);
    TextureHandle_Forget(&entry);
    GR_Texture_Free(page);
    GR_3DM_Draw(model, 0, 0, 0, handle);
    EXPECT_EQ(testgfx::Pixel(4, 4), RGBA(254, 255, 255));
}

}  // namespace
