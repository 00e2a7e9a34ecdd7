// Surfaces through game code and the real device: creation and its sizes, ids freed and
// reused, the drawing target and the view it keeps, reading pixels, copying, saving and
// capturing, and freeing a surface while something still draws into it.
#include "graphics/resource_draw_fixture.h"

#include "foundation/memory_manager.h"
#include "gamedata/sprite.h"
#include "graphics/builtin_calls.h"
#include "graphics/graphics.h"
#include "graphics/render_device.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "graphics/texture_table.h"

#include <string>
#include <vector>

namespace {
using namespace resdraw;
using testgfx::Hex;
using testgfx::Real;
using testgfx::Reported;

// 8 x 8: red top-left, green top-right, blue bottom-left, white bottom-right quarters.
const char* const kQuadrants =
    "var s; s = surface_create(8, 8); surface_set_target(s); draw_clear_alpha(c_black, 0);"
    "draw_sprite(spr_rgb, 0, 2, 2); draw_sprite(spr_rgb, 1, 6, 2); draw_sprite(spr_rgb, 2, 2, 6);"
    "draw_sprite(spr_white, 0, 4, 4); surface_reset_target();";

// The test programs are put together as text, so ids are pasted into them as numbers.
std::string Id(int id) { return std::to_string(id); }

// The surface's pixels (bytes R, G, B, A) as the device reads them back.
std::vector<uint32_t> SurfacePixels(int id, int x, int y, int w, int h)
{
    // The block returned belongs to the caller. A null result is turned into an empty vector,
    // which SurfacePixel takes as a failed read.
    uint32_t* block = GR_Surface_Read_Rect(id, x, y, w, h);
    std::vector<uint32_t> pixels;
    if (block != nullptr) pixels.assign(block, block + size_t(w) * size_t(h));
    // The block comes from the program's own memory manager and has to go back to it, not to free
    // or delete. The pixels have been copied by then.
    MemoryManager::Free(block);
    return pixels;
}
uint32_t SurfacePixel(int id, int x, int y)
{
    std::vector<uint32_t> p = SurfacePixels(id, x, y, 1, 1);
    // A failed read gives a value that equals none of the expected colours. Its alpha byte is not
    // zero either, so the tests for an empty pixel fail on it too.
    return p.empty() ? 0xDEADBEEF : p[0];
}

// The surfaces live in a global table, which is emptied before and after each test. That is why
// the tests can count on ids starting at 0.
class SurfaceTest : public ResourceDraw {
protected:
    void SetUp() override
    {
        ResourceDraw::SetUp();
        GR_Surface_Reset();
    }
    void TearDown() override
    {
        // The surfaces go first, while what the base class set up is still there, in the reverse
        // of the order in SetUp.
        GR_Surface_Reset();
        ResourceDraw::TearDown();
    }
    // Runs kQuadrants and answers the id of the surface. The script resets its target at the end,
    // so later draws go to the screen again. Frames of spr_rgb drawn at (2, 2) begin at (0, 0),
    // while spr_white drawn at (4, 4) begins right there.
    int Quadrants()
    {
        ScriptRun run = RunProgram(std::string(kQuadrants) + " return s;");
        EXPECT_TRUE(run.compiled) << run.error;
        return int(run.real);
    }
};

TEST_F(SurfaceTest, SizesAreRoundedAndInvalidOnesRefused)
{
    struct Case {
        const char* call;
        double id;      // what surface_create answers
        int w, h;       // the size made (-1: none)
        bool reported;  // "Invalid surface dimensions"
    };
    // There are two ways to fail. A side that rounds to less than 1 is reported and answers 0,
    // which is also the id of the first good surface, so the size of -1 is what tells them apart.
    // A size that the device cannot make answers -1 with no such report.
    const Case cases[] = {
        {"surface_create(64.4, 32.6)", 0, 64, 33, false},
        {"surface_create(1, 1)", 0, 1, 1, false},
        {"surface_create(0, 100)", 0, -1, -1, true},
        {"surface_create(100, -3)", 0, -1, -1, true},
        {"surface_create(0.4, 10)", 0, -1, -1, true},  // rounds to nothing
        {"surface_create(\"a\", 10)", 0, -1, -1, true},
        {"surface_create(100000, 10)", -1, -1, -1, false},  // beyond what the device makes
    };
    for (const Case& c : cases) {
        // Starts the ids at 0 again, so that the queries below can ask for surface 0 in each case.
        GR_Surface_Reset();
        ResetScriptState();
        ScriptRun run = RunProgram(std::string("return ") + c.call + ";");
        EXPECT_EQ(run.output.find("Invalid surface dimensions") != std::string::npos, c.reported)
            << c.call << run.output;
        EXPECT_EQ(run.real, c.id) << c.call;
        // A query for an id without a surface answers -1, so a refused case must not have left an
        // entry behind.
        EXPECT_EQ(GR_Surface_Get_Width(0), c.w) << c.call;
        EXPECT_EQ(GR_Surface_Get_Height(0), c.h) << c.call;
    }
    GR_Surface_Reset();
    const int s = int(Real("surface_create(20, 10)"));
    EXPECT_EQ(Real("surface_get_width(" + Id(s) + ")"), 20);
    EXPECT_EQ(Real("surface_get_height(" + Id(s) + ")"), 10);
    const int texture = int(Real("surface_get_texture(" + Id(s) + ")"));
    EXPECT_TRUE(GR_Texture_Exists(texture));
    // The texture is the surface's exact size: the picture fills it.
    EXPECT_FLOAT_EQ(GR_Texture_Get_Width(texture), 1.0f);
}

TEST_F(SurfaceTest, FreedIdsAreReusedAndAFreedSurfaceAnswersMinusOne)
{
    // The declarations run from left to right, so the ids come out as 0, 1 and 2.
    const int a = int(Real("surface_create(4, 4)")), b = int(Real("surface_create(4, 4)")),
              c = int(Real("surface_create(4, 4)"));
    EXPECT_EQ(std::vector<int>({a, b, c}), std::vector<int>({0, 1, 2}));
    // Asked before the free, since afterwards the query answers -1 and the texture could no longer
    // be looked up.
    const int texture = GR_Surface_Get_Texture(b);
    EXPECT_EQ(Reported("surface_free(1); surface_free(1);"), "");  // twice: the second does nothing
    EXPECT_FALSE(GR_Texture_Exists(texture));
    for (const char* query : {"surface_get_width(1)", "surface_get_height(1)", "surface_get_texture(1)"})
        EXPECT_EQ(Real(query), -1) << query;
    // 3 is the next id not yet given out, and the last number does not fit in 32 bits: cut down to
    // an int it could otherwise hit some existing id.
    for (const char* query :
         {"surface_exists(1)", "surface_exists(-1)", "surface_exists(3)", "surface_exists(1000000000000)"})
        EXPECT_EQ(Real(query), 0) << query;
    // Freeing 1 leaves its neighbours and their ids alone.
    EXPECT_EQ(Real("surface_exists(2)"), 1);
    // The gap at 1 is filled first. With no gap left, the next surface gets a new id at the end,
    // 3.
    EXPECT_EQ(Real("surface_create(6, 6)"), 1);
    EXPECT_EQ(Real("surface_get_width(1)"), 6);
    EXPECT_EQ(Real("surface_create(6, 6)"), 3);
}

TEST_F(SurfaceTest, ATargetIsDrawnIntoThenReadSavedAndDrawnAlikeInRGBAOrder)
{
    // One colour with three different channels: any exchange of bytes shows.
    const int s = int(Real("surface_create(6, 4)"));
    const std::string id = Id(s);
    EXPECT_EQ(Real("surface_set_target(" + id + ")"), 1);
    EXPECT_EQ(g_Surfaces.currenttarget, s);
    // A separate program: the target stays set from one run to the next until it is reset. The red
    // frame covers columns 0 to 3, so columns 4 and 5 keep the colour of the clear.
    RunProgram("draw_clear_alpha(make_color_rgb(10, 100, 200), 1); draw_sprite(spr_rgb, 0, 2, 2);");
    EXPECT_EQ(Real("surface_reset_target()"), 1);
    EXPECT_EQ(g_Surfaces.currenttarget, -1);

    const uint32_t colour = RGBA(10, 100, 200);
    // The mask drops the alpha, as surface_getpixel answers a 24-bit colour with red lowest: 10 +
    // 100 * 256 + 200 * 65536 = 13132810.
    EXPECT_EQ(Real("surface_getpixel(" + id + ", 5, 3)"), double(colour & 0xFFFFFF));
    EXPECT_EQ(Real("surface_getpixel(" + id + ", 1, 1)"), 255) << "pure red is 255";
    // (1.4, 0.6) is read as (1, 1), inside the red.
    EXPECT_EQ(Real("surface_getpixel(" + id + ", 1.4, 0.6)"), 255) << "positions are rounded";
    EXPECT_EQ(Real("surface_getpixel(" + id + ", 6, 0)"), 0) << "outside the surface";
    EXPECT_EQ(Real("surface_getpixel(" + id + ", -1, 0)"), 0);

    EXPECT_EQ(Reported("surface_save(" + id + ", \"whole.png\");"), "");
    PNGFile saved = ReadPNG(SavePath("whole.png"));
    ASSERT_TRUE(saved.ok);
    EXPECT_EQ(saved.width, 6);
    EXPECT_EQ(saved.height, 4);
    EXPECT_EQ(Hex(saved.At(5, 3)), Hex(colour));
    EXPECT_EQ(Hex(saved.At(0, 0)), Hex(kRed)) << "rows top-down";

    // Drawn at (20, 30), the surface's pixel (5, 3) lands on (25, 33). Column 26 is the first one
    // past its width of 6.
    ExpectProbes("drawn", "draw_surface(" + id + ", 20, 30);", {{25, 33, colour}, {20, 30, kRed}, {26, 30, kBlack}});
}

TEST_F(SurfaceTest, SettingATargetKeepsTheScreensViewAndSettingAnotherResetsFirst)
{
    const int a = int(Real("surface_create(8, 8)")), b = int(Real("surface_create(16, 16)"));
    // An offset that a surface's view does not have, so that it can be told below whether the
    // screen's own view came back.
    GR_Device_Set_View_Area(10, 20, float(testgfx::kWidth), float(testgfx::kHeight), 0);
    ASSERT_TRUE(GR_Surface_Set_Target(a));
    // Setting a target fits both the view area and the viewport to the surface.
    EXPECT_EQ(g_RenderView.g_ViewAreaW, 8);
    EXPECT_EQ(g_RenderView.g_ViewPortW, 8);
    // Saving again here would store the view of surface a in place of the screen's, and the reset
    // below would then bring back the wrong one.
    ASSERT_TRUE(GR_Surface_Set_Target(a)) << "the target again: true, nothing saved again";
    // Goes from one surface straight to another. The first is reset before the second is set, so
    // what is kept is still the screen's state and a single reset leads back to it.
    ASSERT_TRUE(GR_Surface_Set_Target(b));
    EXPECT_EQ(g_RenderView.g_ViewAreaW, 16);
    // Only ids 0 and 1 exist here. A refused id leaves the current target as it was.
    EXPECT_FALSE(GR_Surface_Set_Target(a + 5)) << "not a surface";
    EXPECT_EQ(g_Surfaces.currenttarget, b);
    ASSERT_TRUE(GR_Surface_Reset_Target());
    // Back on the screen with its view, not on surface a.
    EXPECT_EQ(g_RenderView.g_ViewAreaX, 10);
    EXPECT_EQ(g_RenderView.g_ViewAreaY, 20);
    EXPECT_EQ(g_RenderView.g_ViewPortW, testgfx::kWidth);
    EXPECT_EQ(g_Device.g_CurrentFrameBuffer, g_Device.g_defaultFramebuffer);
    // Takes the offset of (10, 20) away again, so that the sprite drawn at (40, 40) covers the
    // screen pixel read below.
    GR_Device_Set_View_Area(0, 0, float(testgfx::kWidth), float(testgfx::kHeight), 0);
    Sprite_Data(Sprite_Find("spr_white"))->DrawSimple(0, 40, 40);
    EXPECT_EQ(testgfx::Pixel(41, 41), kWhite);
    EXPECT_EQ(SurfacePixel(a, 1, 1) >> 24, 0u) << "nothing of it went into a";
}

TEST_F(SurfaceTest, ResettingWithNoTargetLeavesTheFramesOwnTargetBound)
{
    // The saved targets form a stack shared with the frame itself. A reset without a target must
    // not pop it, or it would take the entry that belongs to the frame. The second sprite, drawn
    // after the reset, has to land beside the first.
    const int before = topRenderBufferStack();
    const int bound = g_Device.g_CurrentFrameBuffer;
    ExpectProbes("reset without a target",
                 "draw_sprite(spr_white, 0, 10, 10);"
                 "if (surface_reset_target() != 1) show_debug_message(\"refused\");"
                 "draw_sprite(spr_white, 0, 20, 10);",
                 {{11, 11, kWhite}, {21, 11, kWhite}});
    EXPECT_EQ(topRenderBufferStack(), before);
    EXPECT_EQ(g_Device.g_CurrentFrameBuffer, bound);
}

TEST_F(SurfaceTest, FreeingTheTargetOrASurfaceTwiceLeavesNothingBehind)
{
    const int s = Quadrants();
    // Kept for comparing addresses after the free; it is not followed once the texture is gone.
    Texture* texture = GR_Texture_Get_Surface(GR_Surface_Get_Texture(s));
    ASSERT_NE(texture, nullptr);
    // Drawn but not yet flushed, then freed while it is the target: the pending draw
    // lands first, then the screen is the target again.
    const int other = int(Real("surface_create(8, 8)"));
    ASSERT_TRUE(GR_Surface_Set_Target(other));
    // Still waiting in the batch when its target is freed on the next line.
    GR_Surface_DrawSimple(s, 0, 0);
    GR_Surface_Free(other);
    EXPECT_EQ(g_Surfaces.currenttarget, -1);
    EXPECT_EQ(g_Device.g_CurrentFrameBuffer, g_Device.g_defaultFramebuffer);
    // This draw goes to the screen and needs the texture of s, which is freed before anything asks
    // for a flush. The free has to draw it first.
    GR_Surface_DrawSimple(s, 30, 30);
    GR_Surface_Free(s);
    GR_Surface_Free(s);
    // The batch and the texture binding remember textures by address. An address left behind could
    // match a texture made later, whose binding would then be skipped and the wrong picture drawn.
    EXPECT_NE(g_Batch.g_pLastTexture, texture);
    EXPECT_NE(g_TextureBinding.pLastTexture, texture);
    EXPECT_NE(g_TextureBinding.pLastActualTexture, texture);
    // Surface pixel (1, 1), in the red quarter, drawn from (30, 30).
    EXPECT_EQ(testgfx::Pixel(31, 31), kRed) << "the draw queued before the free";
    // Drawing a freed surface reports and draws nothing.
    EXPECT_NE(Reported("draw_surface(" + Id(s) + ", 50, 50);").find("Trying to use non-existing surface."),
              std::string::npos);
    EXPECT_EQ(testgfx::Pixel(51, 51), kBlack);
    // A new texture at the freed one's address is bound, not taken for the old one.
    const int again = int(Real("surface_create(8, 8)"));
    EXPECT_TRUE(GR_Surface_Set_Target(again));
    // A colour that the freed surface did not have at this place, so that an old binding would
    // show.
    RunProgram("draw_clear_alpha(c_lime, 1);");
    GR_Surface_Reset_Target();
    GR_Surface_DrawSimple(again, 60, 60);
    EXPECT_EQ(testgfx::Pixel(61, 61), kGreen);
}

TEST_F(SurfaceTest, FreeingTheSurfaceAViewDrawsIntoGivesTheScreenBack)
{
    const int s = int(Real("surface_create(8, 8)"));
    Texture* texture = GR_Texture_Get_Surface(GR_Surface_Get_Texture(s));
    // Before any switch the device names no framebuffer and draws into the primary one.
    const int screen =
        g_Device.g_CurrentFrameBuffer == -1 ? g_Device.g_defaultFramebuffer : g_Device.g_CurrentFrameBuffer;
    // As the room drawing does for a view with a surface.
    Graphics::SaveRenderTarget();
    // The texture is bound directly, without surface_set_target. The free therefore has to compare
    // with the framebuffer the device has bound, and not just with the surface set as target by a
    // script.
    Graphics::SetRenderTarget(0, texture);
    ASSERT_NE(g_Device.g_CurrentFrameBuffer, screen);
    // A draw event frees it.
    Reported("surface_free(" + Id(s) + ");");
    // The framebuffer went with the surface, so the screen is bound at once, before the view's own
    // restore runs.
    EXPECT_EQ(g_Device.g_CurrentFrameBuffer, screen);
    EXPECT_EQ(g_Device.g_RenderTargetActive, 1);
    // The save above still has its matching restore. After the free it must again end at the
    // screen and not at the surface that is gone.
    Graphics::RestoreRenderTarget();
    EXPECT_EQ(g_Device.g_CurrentFrameBuffer, screen);
    Sprite_Data(Sprite_Find("spr_white"))->DrawSimple(0, 40, 40);
    EXPECT_EQ(testgfx::Pixel(41, 41), kWhite);
}

TEST_F(SurfaceTest, ATargetSetWhileAViewDrawsIntoASurfaceGivesThatSurfaceBackUpright)
{
    const int view = int(Real("surface_create(8, 8)")), s = int(Real("surface_create(4, 4)"));
    // Stands in for a view that draws into a surface. The script's own target then nests inside
    // this one, and its reset has to lead back to the view's surface rather than to the screen.
    Graphics::SaveRenderTarget();
    Graphics::SetRenderTarget(0, GR_Texture_Get_Surface(GR_Surface_Get_Texture(view)));
    // View area and viewport are set by hand to the size of the surface, since the binding was
    // made without surface_set_target.
    GR_Device_Set_View_Area(0, 0, 8, 8, 0);
    GR_Device_Set_View_Port(0, 0, 8, 8);
    // The view's draw event draws into a surface of its own, then on into the view.
    RunProgram("surface_set_target(" + Id(s) +
               "); draw_clear_alpha(c_white, 1); surface_reset_target();"
               "draw_sprite(spr_rgb, 0, 2, 2);");
    Graphics::RestoreRenderTarget();
    GR_Device_Set_View_Area(0, 0, float(testgfx::kWidth), float(testgfx::kHeight), 0);
    GR_Device_Set_View_Port(0, 0, testgfx::kWidth, testgfx::kHeight);
    // The frame covers rows 0 to 3 of the 8. With the view brought back upside down it would fill
    // rows 4 to 7, so the top and the bottom are both looked at.
    EXPECT_EQ(Hex(SurfacePixel(view, 0, 0)), Hex(kRed)) << "the red frame at the view surface's top";
    EXPECT_EQ(SurfacePixel(view, 0, 7) >> 24, 0u) << "and nothing at its bottom";
    EXPECT_EQ(Hex(SurfacePixel(s, 3, 3)), Hex(kWhite));
}

TEST_F(SurfaceTest, CopiesTakeTheSourceRectangleEvenFromTheSameSurface)
{
    const int s = Quadrants();
    const int d = int(Real("surface_create(16, 8)"));
    // The whole surface goes to the right half of d, then the white quarter to its top-left
    // corner. For example d (12, 0) is s (4, 0), green, and d (15, 7) is s (7, 7), white.
    RunProgram("surface_copy(" + Id(d) + ", 8, 0, " + Id(s) + "); surface_copy_part(" + Id(d) + ", 0, 0, " + Id(s) +
               ", 4, 4, 4, 4);");
    struct Probe {
        int x, y;
        uint32_t expected;
    };
    for (const Probe& p : std::vector<Probe>{
             {8, 0, kRed}, {12, 0, kGreen}, {8, 4, kBlue}, {15, 7, kWhite}, {0, 0, kWhite}, {3, 3, kWhite}})
        EXPECT_EQ(Hex(SurfacePixel(d, p.x, p.y)), Hex(p.expected)) << p.x << ", " << p.y;
    // Column 4 lies between the two copies, which cover columns 0 to 3 and 8 to 15, and stays
    // empty.
    EXPECT_EQ(SurfacePixel(d, 4, 0) >> 24, 0u);
    // Onto itself, overlapping: the picture as it was before the copy.
    RunProgram("surface_copy_part(" + Id(s) + ", 2, 0, " + Id(s) + ", 0, 0, 6, 4);");
    EXPECT_EQ(Hex(SurfacePixel(s, 2, 0)), Hex(kRed));
    // Column 5 was green before the copy and now holds source column 3, so this pixel shows that
    // the copy took place.
    EXPECT_EQ(Hex(SurfacePixel(s, 5, 0)), Hex(kRed));
    // Takes source column 4, which was green. Copying in place from left to right would already
    // have overwritten that column with red, and red would arrive here.
    EXPECT_EQ(Hex(SurfacePixel(s, 6, 0)), Hex(kGreen));
    EXPECT_EQ(Hex(SurfacePixel(s, 1, 0)), Hex(kRed));
    const std::string missing = Reported("surface_copy(" + Id(d) + ", 0, 0, 99);");
    EXPECT_NE(missing.find("Trying to use non-existing surface."), std::string::npos);
}

TEST_F(SurfaceTest, PartsAreSavedCutToTheSurface)
{
    const int s = Quadrants();
    const std::string id = Id(s);
    struct Case {
        const char* what;
        std::string call;
        int w, h;          // the file's size; 0: no file
        uint32_t topLeft;  // its first pixel
    };
    // The rounded case turns (3.6, 3.5) into (4, 4), the first white pixel. The one cut at the
    // edges begins at (-2, 6) and keeps columns 0 to 7 and rows 6 and 7, so it is 8 by 2 and
    // starts in the blue quarter.
    const Case cases[] = {
        {"the right half", "surface_save_part(" + id + ", \"p.png\", 4, 0, 4, 8)", 4, 8, kGreen},
        {"rounded", "surface_save_part(" + id + ", \"p.png\", 3.6, 3.5, 2, 2)", 2, 2, kWhite},
        {"cut at the edges", "surface_save_part(" + id + ", \"p.png\", -2, 6, 100000, 100000)", 8, 2, kBlue},
        {"wholly outside", "surface_save_part(" + id + ", \"p.png\", 8, 0, 4, 4)", 0, 0, 0},
        {"empty", "surface_save_part(" + id + ", \"p.png\", 0, 0, 0, 4)", 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The cases share one file name. A file left over from the case before would make the ones
        // that save nothing look as if they had.
        std::remove(SavePath("p.png").c_str());
        EXPECT_EQ(Reported(c.call + ";"), "") << c.what;
        PNGFile file = ReadPNG(SavePath("p.png"));
        // A width of 0 in the table stands for no file, and then there is nothing further to
        // compare.
        EXPECT_EQ(file.ok, c.w > 0) << c.what;
        if (!file.ok) continue;
        EXPECT_EQ(file.width, c.w) << c.what;
        EXPECT_EQ(file.height, c.h) << c.what;
        EXPECT_EQ(Hex(file.At(0, 0)), Hex(c.topLeft)) << c.what;
    }
}

TEST_F(SurfaceTest, MissingSurfacesAndFileNamesAreReported)
{
    const int s = int(Real("surface_create(4, 4)"));
    const std::string id = Id(s);
    struct Case {
        std::string call;
        const char* message;
    };
    const char* kNoSurface = "Trying to use non-existing surface.";
    const char* kNoName = "Trying to save surface to empty image file name.";
    // 7 is an id that was not created. The copies are tried with the missing surface once as
    // destination and once as source. A number in place of the file name is treated like an empty
    // name.
    const Case cases[] = {
        {"draw_surface(7, 0, 0)", kNoSurface},
        {"draw_surface_ext(7, 0, 0, 1, 1, 0, c_white, 1)", kNoSurface},
        {"draw_surface_stretched(7, 0, 0, 4, 4)", kNoSurface},
        {"draw_surface_stretched_ext(7, 0, 0, 4, 4, c_white, 1)", kNoSurface},
        {"draw_surface_part(7, 0, 0, 4, 4, 0, 0)", kNoSurface},
        {"draw_surface_part_ext(7, 0, 0, 4, 4, 0, 0, 1, 1, c_white, 1)", kNoSurface},
        {"draw_surface_general(7, 0, 0, 4, 4, 0, 0, 1, 1, 0, c_white, c_white, c_white, c_white, 1)", kNoSurface},
        {"draw_surface_tiled(7, 0, 0)", kNoSurface},
        {"draw_surface_tiled_ext(7, 0, 0, 1, 1, c_white, 1)", kNoSurface},
        {"surface_save(7, \"a.png\")", kNoSurface},
        {"surface_save_part(7, \"a.png\", 0, 0, 1, 1)", kNoSurface},
        {"surface_getpixel(7, 0, 0)", kNoSurface},
        {"surface_copy(7, 0, 0, " + id + ")", kNoSurface},
        {"surface_copy_part(" + id + ", 0, 0, 7, 0, 0, 1, 1)", kNoSurface},
        {"surface_save(" + id + ", \"\")", kNoName},
        {"surface_save(" + id + ", 3)", kNoName},
        {"surface_save_part(" + id + ", \"\", 0, 0, 1, 1)", kNoName},
    };
    for (const Case& c : cases) {
        const std::string printed = Reported(c.call + ";");
        // What was printed is added to the failure, so that a different message can be read there.
        EXPECT_NE(printed.find(c.message), std::string::npos) << c.call << ": " << printed;
    }
    // The queries answer without a report.
    EXPECT_EQ(Reported("surface_free(7); surface_exists(7); surface_get_width(7); surface_set_target(7);"), "");
}

TEST_F(SurfaceTest, SpritesAndBackgroundsAreMadeFromASurface)
{
    const int s = Quadrants();
    // The right half of the picture: green above white, 4 wide and 8 high, with the origin at its
    // top-left corner. The background below takes the lower half, blue beside white.
    const int sprite = int(Real("sprite_create_from_surface(" + Id(s) + ", 4, 0, 4, 8, false, false, 0, 0)"));
    const int background = int(Real("background_create_from_surface(" + Id(s) + ", 0, 4, 8, 4, false, false)"));
    EXPECT_EQ(Real("sprite_get_width(" + Id(sprite) + ")"), 4);
    EXPECT_EQ(Real("background_get_height(" + Id(background) + ")"), 4);
    // Screen (13, 17) is the last pixel of the sprite, (3, 7), and (37, 13) the last of the
    // background, (7, 3). Column 14 is the first one past the sprite's width of 4.
    ExpectProbes("made from a surface",
                 "draw_sprite(" + Id(sprite) + ", 0, 10, 10); draw_background(" + Id(background) + ", 30, 10);",
                 {{10, 10, kGreen}, {13, 17, kWhite}, {30, 10, kBlue}, {37, 13, kWhite}, {14, 10, kBlack}});
}

}  // namespace
