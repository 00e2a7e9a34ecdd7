// 2D shapes drawn by the drawing built-ins from compiled source text, saved with
// screen_save and read back from the PNG file with libpng; and the vertices each shape
// hands the batch.
#include "graphics/screenshot_fixture.h"

#include "graphics/draw_colour.h"
#include "graphics/draw_primitive.h"
#include "graphics/graphics.h"
#include "graphics/shapes.h"

using testgfx::RGBA;

namespace {
// kGreen is what the scripts call c_lime. The three-argument RGBA gives an opaque colour; a fourth
// argument sets the alpha.
constexpr uint32_t kBlack = RGBA(0, 0, 0), kWhite = RGBA(255, 255, 255), kRed = RGBA(255, 0, 0),
                   kGreen = RGBA(0, 255, 0), kBlue = RGBA(0, 0, 255), kGrey = RGBA(128, 128, 128);

// The probes pair lit pixels at a shape's edges with black ones just outside, so that a shape
// moved or grown by a single pixel fails.
struct ShapeCase {
    // Goes into the failure message together with the probe's position.
    const char* name;
    const char* source;  // drawn in white on opaque black
    // A fourth value in a probe is its tolerance per channel. The coloured line from 10 to 110 is
    // moved to 11..111, so the centre of pixel 61 lies at (61.5 - 11) / 100 = 0.505 of its length.
    // That gives about 126 red and 129 blue, within 4 of the expected 128.
    std::vector<Probe> probes;
};

// Each shape lights the pixels its vertices cover under GL's rules: fills cover the
// pixels whose centres lie inside; lines light the pixels they leave through (a line
// along a pixel edge lights the pixels before it). The fix-ups move lines right and
// points down by one so that they land on the pixels a game names.
const std::vector<ShapeCase>& Cases()
{
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid. On the 191 in the alpha cases: an alpha of 0.5 is stored as 127, and white over
    // opaque black gives 127 per colour channel. The alpha channel is blended by the same rule,
    // 127 * 127 / 255 + 255 * 128 / 255, which is about 191, so the saved picture is no longer
    // opaque there.
    static const std::vector<ShapeCase> cases = {
        {"point",
         "draw_point(10, 10);",
         {{10, 10, kWhite}, {9, 10, kBlack}, {11, 10, kBlack}, {10, 9, kBlack}, {10, 11, kBlack}}},
        {"coloured point", "draw_point_color(12, 20, c_red);", {{12, 20, kRed}, {12, 21, kBlack}}},
        {"horizontal line",
         "draw_line(10, 10, 20, 10);",
         {{11, 10, kWhite},
          {15, 10, kWhite},
          {20, 10, kWhite},
          {10, 10, kBlack},
          {21, 10, kBlack},
          {15, 9, kBlack},
          {15, 11, kBlack}}},
        {"vertical line",
         "draw_line(10, 10, 10, 20);",
         {{10, 10, kWhite}, {10, 19, kWhite}, {10, 20, kBlack}, {9, 15, kBlack}, {11, 15, kBlack}}},
        {"diagonal line",
         "draw_line(10, 10, 20, 20);",
         {{11, 10, kWhite}, {15, 14, kWhite}, {20, 19, kWhite}, {14, 14, kBlack}, {16, 14, kBlack}}},
        {"line colours run from end to end",
         "draw_line_color(10, 30, 110, 30, c_red, c_blue);",
         {{12, 30, kRed, 8}, {61, 30, RGBA(128, 0, 128), 4}, {109, 30, kBlue, 8}}},
        {"wide line",
         "draw_line_width(10, 20, 40, 20, 6);",
         {{11, 17, kWhite}, {39, 22, kWhite}, {25, 20, kWhite}, {25, 16, kBlack}, {25, 23, kBlack}, {42, 20, kBlack}}},
        {"wide coloured line",
         "draw_line_width_color(10, 50, 110, 50, 4, c_red, c_lime);",
         {{12, 50, kRed, 8}, {109, 50, kGreen, 8}, {60, 47, kBlack}}},
        // The fill reaches one beyond both far edges: 10..20 lights pixels 10 to 20.
        {"filled rectangle",
         "draw_rectangle(10, 10, 20, 20, false);",
         {{10, 10, kWhite},
          {20, 20, kWhite},
          {20, 10, kWhite},
          {10, 20, kWhite},
          {9, 15, kBlack},
          {21, 15, kBlack},
          {15, 9, kBlack},
          {15, 21, kBlack}}},
        {"filled rectangle from swapped corners",
         "draw_rectangle(20, 20, 10, 10, 0);",
         {{10, 10, kWhite}, {20, 20, kWhite}, {21, 21, kBlack}}},
        {"rectangle outline",
         "draw_rectangle(10, 10, 20, 20, true);",
         {{10, 10, kWhite},
          {20, 10, kWhite},
          {10, 20, kWhite},
          {20, 20, kWhite},
          {15, 10, kWhite},
          {10, 15, kWhite},
          {20, 15, kWhite},
          {15, 20, kWhite},
          {15, 15, kBlack},
          {11, 11, kBlack},
          {21, 15, kBlack},
          {15, 21, kBlack}}},
        {"outline flag at one half", "draw_rectangle(10, 10, 20, 20, 0.5);", {{15, 15, kBlack}, {10, 10, kWhite}}},
        {"coloured rectangle corners",
         "draw_rectangle_color(10, 10, 110, 110, c_red, c_lime, c_blue, c_white, false);",
         {{10, 10, kRed, 8},
          {110, 10, kGreen, 8},
          {110, 110, kBlue, 8},
          {10, 110, kWhite, 8},
          {111, 60, kBlack},
          {60, 111, kBlack}}},
        {"coloured rectangle outline",
         "draw_rectangle_color(10, 10, 20, 20, c_white, c_white, c_white, c_white, 1);",
         {{15, 10, kWhite}, {21, 15, kWhite}, {15, 21, kWhite}, {15, 15, kBlack}}},
        {"filled triangle",
         "draw_triangle(10, 10, 30, 10, 10, 30, false);",
         {{10, 10, kWhite}, {28, 10, kWhite}, {10, 28, kWhite}, {15, 15, kWhite}, {25, 25, kBlack}, {10, 30, kBlack}}},
        {"triangle outline",
         "draw_triangle(10, 10, 30, 10, 10, 30, true);",
         {{20, 10, kWhite}, {20, 19, kWhite}, {15, 15, kBlack}}},
        {"triangle corner colours",
         "draw_triangle_color(10, 10, 110, 10, 10, 110, c_red, c_lime, c_blue, false);",
         {{11, 11, kRed, 8}, {107, 11, kGreen, 12}, {11, 107, kBlue, 12}}},
        {"filled circle",
         "draw_circle(20, 20, 8, false);",
         {{20, 20, kWhite},
          {12, 20, kWhite},
          {27, 20, kWhite},
          {20, 12, kWhite},
          {20, 27, kWhite},
          {11, 20, kBlack},
          {28, 20, kBlack},
          {20, 11, kBlack},
          {20, 28, kBlack},
          {13, 13, kBlack},
          {14, 14, kWhite}}},
        {"circle outline",
         "draw_circle(20, 20, 8, true);",
         {{12, 20, kWhite}, {27, 20, kWhite}, {20, 12, kWhite}, {20, 27, kWhite}, {20, 20, kBlack}, {14, 20, kBlack}}},
        {"circle at precision 4 is a diamond",
         "draw_set_circle_precision(4); draw_circle(20, 20, 8, false);",
         {{20, 20, kWhite}, {12, 20, kWhite}, {14, 14, kBlack}, {17, 14, kWhite}}},
        {"circle precision comes back",
         "draw_set_circle_precision(24); draw_circle(20, 20, 8, false);",
         {{14, 14, kWhite}}},
        {"circle colours from centre to rim",
         "draw_circle_color(60, 60, 40, c_red, c_blue, false);",
         {{60, 60, kRed, 12}, {40, 60, RGBA(128, 0, 128), 12}, {22, 60, kBlue, 16}}},
        {"filled ellipse",
         "draw_ellipse(10, 10, 50, 30, false);",
         {{30, 20, kWhite},
          {10, 20, kWhite},
          {49, 20, kWhite},
          {30, 10, kWhite},
          {30, 29, kWhite},
          {12, 11, kBlack},
          {30, 30, kBlack},
          {50, 20, kBlack}}},
        {"ellipse outline", "draw_ellipse(10, 10, 50, 30, true);", {{30, 20, kBlack}, {10, 20, kWhite}}},
        {"ellipse colours",
         "draw_ellipse_color(10, 10, 110, 60, c_lime, c_red, false);",
         {{60, 35, kGreen, 12}, {12, 35, kRed, 16}}},
        {"arrow",
         "draw_arrow(10, 20, 40, 20, 10);",
         {{11, 20, kWhite},
          {25, 20, kWhite},
          {33, 19, kWhite},
          {30, 17, kWhite},
          {30, 16, kBlack},
          {36, 18, kBlack},
          {42, 20, kBlack},
          {25, 19, kBlack}}},
        {"arrow of no length draws nothing", "draw_arrow(50, 50, 50, 50, 10);", {{50, 50, kBlack}, {49, 49, kBlack}}},
        // A head longer than the shaft is cut to the shaft's length.
        {"arrow head capped at the length",
         "draw_arrow(100, 100, 104, 100, 50);",
         {{103, 100, kWhite}, {101, 99, kWhite}, {96, 100, kBlack}, {99, 100, kBlack}}},
        {"filled round rectangle",
         "draw_roundrect(10, 10, 40, 30, false);",
         {{25, 20, kWhite},
          {10, 20, kWhite},
          {39, 20, kWhite},
          {25, 10, kWhite},
          {25, 29, kWhite},
          {10, 10, kBlack},
          {39, 29, kBlack},
          {40, 20, kBlack},
          {25, 30, kBlack}}},
        {"round rectangle outline",
         "draw_roundrect(10, 10, 40, 30, true);",
         {{25, 20, kBlack}, {25, 10, kWhite}, {9, 20, kWhite}}},
        {"round rectangle colours",
         "draw_roundrect_color(10, 10, 110, 110, c_red, c_blue, false);",
         {{60, 60, kRed, 12}, {60, 12, kBlue, 16}}},
        // Back in blue over 10..50, the bar to half in the mix of minimum and maximum, borders black.
        {"health bar at one half",
         "draw_healthbar(10, 10, 50, 20, 50, c_blue, c_red, c_lime, 0, true, true);",
         {{20, 15, RGBA(128, 128, 0)},
          {30, 15, RGBA(128, 128, 0)},
          {40, 15, kBlue},
          {50, 15, kBlue},
          {31, 15, kBlack},
          {20, 10, kBlack},
          {20, 21, kBlack},
          {51, 15, kBlack}}},
        {"health bar at three quarters",
         "draw_healthbar(10, 30, 110, 40, 75, c_black, c_red, c_lime, 0, false, false);",
         {{20, 35, RGBA(64, 191, 0), 1}, {84, 35, RGBA(64, 191, 0), 1}, {87, 35, kBlack}}},
        {"health bar from the right",
         "draw_healthbar(10, 50, 110, 60, 100, c_black, c_red, c_lime, 1, false, false);",
         {{10, 55, kGreen}, {110, 55, kGreen}}},
        {"health bar from the bottom",
         "draw_healthbar(10, 70, 20, 170, 10, c_blue, c_red, c_lime, 3, true, false);",
         {{15, 165, RGBA(230, 25, 0), 1}, {15, 100, kBlue}}},
        {"health bar at zero: back and border only",
         "draw_healthbar(10, 180, 50, 190, 0, c_blue, c_red, c_lime, 0, true, true);",
         {{20, 185, kBlue}, {20, 180, kBlack}}},
        {"button up",
         "draw_set_color(c_black); draw_button(10, 10, 40, 30, true);",
         {{10, 10, kWhite}, {11, 20, kWhite}, {39, 29, kGrey}, {39, 20, kGrey}, {25, 20, kBlack}}},
        {"button down",
         "draw_set_color(c_black); draw_button(10, 10, 40, 30, false);",
         {{10, 10, kGrey}, {39, 29, kWhite}, {25, 20, kBlack}}},
        {"free-form triangle list",
         "draw_primitive_begin(pr_trianglelist); draw_vertex_color(10, 10, c_red, 1); draw_vertex_color(110, 10, "
         "c_red, 1);"
         "draw_vertex_color(10, 110, c_red, 1); draw_primitive_end();",
         {{20, 20, kRed}, {100, 100, kBlack}}},
        {"free-form fan in the current colour",
         "draw_set_color(c_lime); draw_primitive_begin(pr_trianglefan); draw_vertex(10, 10); draw_vertex(50, 10);"
         "draw_vertex(50, 50); draw_vertex(10, 50); draw_primitive_end();",
         {{11, 11, kGreen}, {48, 48, kGreen}, {51, 30, kBlack}}},
        {"free-form line strip",
         "draw_primitive_begin(pr_linestrip); draw_vertex(10.5, 10.5); draw_vertex(40.5, 10.5);"
         "draw_vertex(40.5, 40.5); draw_primitive_end();",
         {{20, 10, kWhite}, {40, 30, kWhite}, {20, 20, kBlack}}},
        {"free-form points",
         "draw_primitive_begin(pr_pointlist); draw_vertex(10.5, 10.5); draw_vertex(30.5, 12.5);"
         "draw_primitive_end();",
         {{10, 10, kWhite}, {30, 12, kWhite}, {20, 11, kBlack}}},
        {"free-form vertex alpha",
         "draw_primitive_begin(pr_trianglestrip); draw_vertex_color(10, 10, c_white, 0.5);"
         "draw_vertex_color(50, 10, c_white, 0.5); draw_vertex_color(10, 50, c_white, 0.5);"
         "draw_vertex_color(50, 50, c_white, 0.5); draw_primitive_end();",
         {{30, 30, RGBA(127, 127, 127, 191), 1}}},
        {"kind outside the primitives draws nothing",
         "draw_primitive_begin(7); draw_vertex(10, 10); draw_vertex(50, 10); draw_vertex(10, 50); "
         "draw_primitive_end();",
         {{15, 15, kBlack}}},
        {"alpha blends every shape",
         "draw_set_alpha(0.5); draw_rectangle(10, 10, 50, 50, false); draw_set_alpha(1);",
         {{30, 30, RGBA(127, 127, 127, 191), 1}}},
        {"draw_clear_alpha clears to a transparent colour",
         "draw_clear_alpha(c_red, 0);",
         {{5, 5, RGBA(255, 0, 0, 0)}}},
        {"draw_clear clears opaque", "draw_clear(c_blue);", {{5, 5, kBlue}, {300, 200, kBlue}}},
    };
    return cases;
}

using ShapeScreenshot = ScreenshotTest;

// A worked case: the diagonal line from (10, 10) to (20, 20) reaches the device as (11, 10) to
// (21, 20). It therefore lights (11, 10), (15, 14) and (20, 19), and the pixel (14, 14) that the
// plain coordinates would suggest stays black.
TEST_F(ShapeScreenshot, TableOfShapes)
{
    // Shoot clears the screen and sets colour and alpha before each case, but not the circle
    // precision. The cases therefore depend on their order: the one that sets precision 4 must be
    // followed directly by the one that puts 24 back, or the later circles, ellipses and round
    // rectangles would be drawn with four steps.
    for (const ShapeCase& c : Cases()) ExpectProbes(c.name, c.source, c.probes);
}

// The vertices a shape hands the batch, read from the batch itself.
class ShapeVertices : public DeviceTest {
protected:
    // Colour, alpha and circle precision are global and outlive a test, so they are set here to
    // the values that the expected counts and colours below rest on.
    void SetUp() override
    {
        DeviceTest::SetUp();
        // With 24 steps a filled circle has 24 * 3 = 72 vertices and an outline 24 + 1 = 25.
        GR_Draw_Circle_Precision(24);
        GR_Draw_Set_Color(0xFFFFFF);
        GR_Draw_Set_Alpha(1);
        // Empties the batch, so that index 0 is the first vertex of the next shape drawn.
        Graphics::Flush();
    }
    // Valid for shapes with 24-byte vertices. Points and lines use 16-byte vertices and have to be
    // read as SVertexNoTex_Float. Read before the next Flush, while the shape is still in the
    // batch.
    const SVertex_Float* Vertices() const { return reinterpret_cast<const SVertex_Float*>(SrcVerts); }
};

TEST_F(ShapeVertices, KindsAndCounts)
{
    struct Expectation {
        const char* name;
        // A plain function pointer: the lambdas in the table capture nothing and so convert to it.
        void (*draw)();
        // Primitive kind, number of vertices and bytes per vertex of the batch that is open after
        // the draw.
        int kind, count, size;
    };
    // The closed figures repeat a vertex: the triangle outline is 3 corners plus the first again,
    // the coloured rectangle 4 plus 1. The plain filled rectangle is two separate triangles, hence
    // 6. The round rectangles have 6 vertices more than the circle has steps: 24 + 6 = 30 here,
    // and 8 + 6 = 14 in CirclePrecision.
    const Expectation cases[] = {
        {"point", [] { GR_Draw_Point(1, 1); }, ePrimType_PointList, 1, 16},
        {"line", [] { GR_Draw_Line(1, 1, 5, 5); }, ePrimType_LineList, 2, 16},
        {"wide line", [] { GR_Draw_Line_Width(1, 1, 5, 5, 3); }, ePrimType_TriangleFan, 4, 16},
        {"triangle", [] { GR_Draw_Triangle(1, 1, 5, 1, 1, 5, false); }, ePrimType_TriangleList, 3, 24},
        {"triangle outline", [] { GR_Draw_Triangle(1, 1, 5, 1, 1, 5, true); }, ePrimType_LineStrip, 4, 24},
        {"rectangle", [] { GR_Draw_Rectangle(1, 1, 5, 5, false); }, ePrimType_TriangleList, 6, 24},
        // The outline's strip goes first; its corner points follow in a batch of their own.
        {"rectangle outline", [] { GR_Draw_Rectangle(1, 1, 5, 5, true); }, ePrimType_PointList, 4, 24},
        {"coloured rectangle", [] { GR_Draw_Rectangle_Ext(1, 1, 5, 5, 0, 0, 0, 0, false); }, ePrimType_TriangleFan, 5,
         24},
        {"coloured outline", [] { GR_Draw_Rectangle_Ext(1, 1, 5, 5, 0, 0, 0, 0, true); }, ePrimType_LineStrip, 5, 24},
        {"filled circle", [] { GR_Draw_Circle(50, 50, 10, false); }, ePrimType_TriangleList, 72, 24},
        {"circle outline", [] { GR_Draw_Circle(50, 50, 10, true); }, ePrimType_LineStrip, 25, 24},
        {"filled ellipse", [] { GR_Draw_Ellipse(1, 1, 50, 20, false); }, ePrimType_TriangleList, 72, 24},
        {"round rectangle", [] { GR_Draw_RoundRect(1, 1, 50, 50, 10, 10, false); }, ePrimType_TriangleFan, 30, 24},
        {"round outline", [] { GR_Draw_RoundRect(1, 1, 50, 50, 10, 10, true); }, ePrimType_LineStrip, 30, 24},
    };
    for (const Expectation& c : cases) {
        // Without this a shape of the same kind and vertex size could join the previous one's
        // batch, and the count would cover both.
        Graphics::Flush();
        // Taken after the flush, so that the difference below comes from the draw alone.
        int batches = g_Batch.g_numVertexBatches;
        c.draw();
        // The fields are read with the batch still open. For a shape that uses two batches they
        // describe the second one.
        EXPECT_EQ(g_Batch.g_LastPrimType, c.kind) << c.name;
        EXPECT_EQ(g_Batch.g_CurrentVertexCount, c.count) << c.name;
        EXPECT_EQ(g_Batch.g_LastVertexSize, c.size) << c.name;
        // A plain shape carries no texture, even where its 24-byte vertices have room for u and v.
        EXPECT_EQ(g_Batch.g_pLastTexture, nullptr) << c.name;
        // Chosen by the text of the name, so renaming the case in the table would silently drop
        // this check. The std::string makes it a comparison of characters rather than of pointers.
        if (std::string(c.name) == "rectangle outline") {
            // The change from line strip to point list closes the strip's batch, which adds one to
            // the count. The four corner points are still open.
            EXPECT_EQ(g_Batch.g_numVertexBatches, batches + 1);
        }
    }
    Graphics::Flush();
}

TEST_F(ShapeVertices, CoordinateFixUps)
{
    GR_Draw_Point(10, 10);
    // Only y is moved: a point at row 10 is stored at 11. Points have the 16-byte layout, hence
    // the cast instead of Vertices().
    EXPECT_EQ(reinterpret_cast<const SVertexNoTex_Float*>(SrcVerts)[0].y, 11.0f);
    Graphics::Flush();
    GR_Draw_Line(10, 10, 20, 30);
    auto* line = reinterpret_cast<const SVertexNoTex_Float*>(SrcVerts);
    // Both ends move right by one, 10 to 11 and 20 to 21, while y stays as given. The length and
    // slope of the line do not change.
    EXPECT_EQ(line[0].x, 11.0f);
    EXPECT_EQ(line[0].y, 10.0f);
    EXPECT_EQ(line[1].x, 21.0f);
    Graphics::Flush();
    // A coloured rectangle whose far edges compute to whole numbers reaches 0.01 beyond.
    GR_Draw_Rectangle_Ext(10, 10, 20, 20, 0, 0, 0, 0, false);
    EXPECT_EQ(Vertices()[0].x, 10.0f);
    // 20 + 1 = 21 is a whole number, so 0.01 is added. The near edge stays at exactly 10.
    EXPECT_EQ(Vertices()[1].x, 21.01f);
    EXPECT_EQ(Vertices()[2].y, 21.01f);
    // The fifth vertex of the fan is the first corner again and closes the figure.
    EXPECT_EQ(Vertices()[4].x, Vertices()[0].x);
    Graphics::Flush();
    GR_Draw_Rectangle_Ext(10, 10, 20.5f, 20, 0, 0, 0, 0, false);
    // 20.5 + 1 = 21.5 is not whole, so nothing more is added.
    EXPECT_EQ(Vertices()[1].x, 21.5f);
    Graphics::Flush();
    GR_Draw_Rectangle(20, 20, 10, 10, false);
    // The corners were given far one first. They are put in order before the far edge is extended;
    // otherwise the one pixel would be added on the wrong side.
    EXPECT_EQ(Vertices()[0].x, 10.0f);
    // The plain rectangle reaches exactly 21, without the 0.01 of the coloured one. The pixel
    // centres from 10.5 to 20.5 lie inside, which lights pixels 10 to 20.
    EXPECT_EQ(Vertices()[2].x, 21.0f);
    EXPECT_EQ(Vertices()[2].y, 21.0f);
    Graphics::Flush();
}

TEST_F(ShapeVertices, ColoursTakeTheCurrentAlpha)
{
    // 0.5 * 255 = 127.5 is cut to 127, the 0x7F in the top byte of the colours below.
    GR_Draw_Set_Alpha(0.5f);
    // The last argument asks for the outline, a strip of four vertices; the filled triangle has
    // just three, and index 3 would not belong to it.
    GR_Draw_Triangle_Ext(0, 0, 1, 0, 0, 1, 0x0000FF, 0x00FF00, 0xFF0000, true);
    // The script's colour keeps its place in the low 24 bits and the alpha goes above it: 0x0000FF
    // becomes 0x7F0000FF.
    EXPECT_EQ(Vertices()[0].colour, 0x7F0000FFu);
    EXPECT_EQ(Vertices()[1].colour, 0x7F00FF00u);
    EXPECT_EQ(Vertices()[3].colour, 0x7F0000FFu) << "the closing vertex takes the first colour";
    Graphics::Flush();
    GR_Draw_Circle_Ext(50, 50, 10, 0x112233, 0x445566, false);
    // Vertex 0 is the centre of the first triangle and takes the first colour; vertex 1 lies on
    // the rim and takes the second. Three different bytes in each colour would show an exchange of
    // channels.
    EXPECT_EQ(Vertices()[0].colour, 0x7F112233u);
    EXPECT_EQ(Vertices()[1].colour, 0x7F445566u);
    Graphics::Flush();
    // The alpha is global, so it goes back to opaque before the test ends.
    GR_Draw_Set_Alpha(1);
}

TEST_F(ShapeVertices, CirclePrecision)
{
    // The number asked for is held to 4..64 and cut down to a multiple of 4: 30 gives 28 and 63
    // gives 60, while 100 ends at 64 and 0 or -8 at 4.
    struct {
        int asked, steps;
    } cases[] = {{5, 4}, {30, 28}, {100, 64}, {0, 4}, {-8, 4}, {4, 4}, {64, 64}, {63, 60}, {24, 24}};
    for (const auto& c : cases) {
        GR_Draw_Circle_Precision(c.asked);
        EXPECT_EQ(g_Shapes.g_circle_steps, c.steps) << c.asked;
        EXPECT_EQ(g_Shapes.g_circle_cos[0], 1.0f);
        // The tables hold one entry more than there are steps: the entry at index steps is the
        // full turn and meets the first. At 64 steps that means 65 entries, which is what the
        // arrays must have room for.
        EXPECT_NEAR(g_Shapes.g_circle_cos[c.steps], 1.0f, 1e-6);
        // A quarter turn falls exactly on an entry because the steps are a multiple of 4. With 28
        // steps it is entry 7.
        EXPECT_NEAR(g_Shapes.g_circle_sin[c.steps / 4], 1.0f, 1e-6);
    }
    GR_Draw_Circle_Precision(8);
    GR_Draw_RoundRect(0, 0, 100, 100, 10, 10, false);
    // 8 + 6 = 14, against 30 at 24 steps: the corners follow the circle precision as well.
    EXPECT_EQ(g_Batch.g_CurrentVertexCount, 14);
    Graphics::Flush();
    // The step count and its tables are global, so the 24 that the other shapes are measured with
    // is put back.
    GR_Draw_Circle_Precision(24);
}

// Here the middle colour is an argument, whereas the script's draw_healthbar in the table takes
// the minimum and maximum alone and uses their mix. Back and border are switched off in the three
// calls, so vertex 0 belongs to the bar itself.
TEST_F(ShapeVertices, HealthBarMiddleColourAtItsLimit)
{
    // At exactly 50 the bar is the middle colour, the end of the minimum-to-middle mix.
    GR_Draw_Healthbar(0, 0, 100, 10, 50, 0, 0x0000FF, 0x00FF00, 0xFF0000, 0, false, false);
    // The mask drops the alpha byte, leaving the bare colour for the comparison.
    EXPECT_EQ(Vertices()[0].colour & 0xFFFFFF, 0x00FF00u);
    Graphics::Flush();
    GR_Draw_Healthbar(0, 0, 100, 10, 150, 0, 0x0000FF, 0x00FF00, 0xFF0000, 2, false, false);
    EXPECT_EQ(Vertices()[0].colour & 0xFFFFFF, 0xFF0000u) << "amounts above 100 count as 100";
    // At the full 100 the bar ends at 10 + 1 = 11, a whole number, and so gets the 0.01 of a
    // coloured rectangle. An amount of 150 taken as given would reach beyond that.
    EXPECT_NEAR(Vertices()[2].y, 11.01f, 1e-5);
    Graphics::Flush();
    GR_Draw_Healthbar(0, 0, 100, 10, -5, 0, 0x0000FF, 0x00FF00, 0xFF0000, 0, false, false);
    // The flush above left the batch empty, so a count of 0 means that the call added no vertices.
    EXPECT_EQ(g_Batch.g_CurrentVertexCount, 0) << "nothing below 0";
}

TEST_F(ShapeVertices, PrimitiveLimitsAndReuse)
{
    // The -1 names no texture.
    GR_Draw_Primitive_Begin(ePrimType_PointList, -1);
    for (int i = 0; i < 1002; ++i) GR_Draw_Vertex(static_cast<float>(i), 0);
    // The loop offers x values 0 to 1001. Room is for 1001 vertices, so the last one kept has x =
    // 1000, and the one with 1001 is dropped without disturbing those before it.
    EXPECT_EQ(g_Primitive.g_NumPrims, 1001) << "the 1002nd vertex is ignored";
    GR_Draw_Primitive_End();
    EXPECT_EQ(g_Batch.g_CurrentVertexCount, 1001);
    EXPECT_EQ(Vertices()[1000].x, 1000.0f);
    // End again without a begin: the same vertices once more.
    GR_Draw_Primitive_End();
    // 1001 + 1001: End leaves the stored vertices in place, and the second set joins the open
    // batch because kind and texture are the same. It is Begin that empties the store, as the
    // count of 2 further down shows.
    EXPECT_EQ(g_Batch.g_CurrentVertexCount, 2002);
    Graphics::Flush();
    // 0 is no primitive kind. Begin and Vertex can still be called, but End then hands nothing to
    // the batch.
    GR_Draw_Primitive_Begin(0, -1);
    GR_Draw_Vertex(1, 1);
    GR_Draw_Primitive_End();
    EXPECT_EQ(g_Batch.g_CurrentVertexCount, 0);
    GR_Draw_Primitive_Begin(ePrimType_TriangleList, -1);
    GR_Draw_Vertex_Color(1, 2, 0x0000FF, 0.5f);
    GR_Draw_Vertex_Texture(3, 4, 0.25f, 0.75f);
    // The vertex from the refused kind is gone: the new Begin started counting from zero.
    EXPECT_EQ(g_Primitive.g_NumPrims, 2);
    // Two vertices do not make a triangle, yet End hands them over as they are, so both can be
    // looked at in the batch.
    GR_Draw_Primitive_End();
    EXPECT_EQ(Vertices()[0].colour, 0x7F0000FFu);
    EXPECT_EQ(Vertices()[1].u, 0.25f) << "without an entry u and v are stored as given";
    EXPECT_EQ(Vertices()[1].v, 0.75f);
    Graphics::Flush();
}

}  // namespace
