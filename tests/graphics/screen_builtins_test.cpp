// Saving the screen, or a part of it, as PNG files, and reading single pixels; one byte
// order from the CPU image through the texture and the screen to the file.
#include "graphics/screenshot_fixture.h"

#include "graphics/bitmap32.h"
#include "graphics/texture_table.h"
#include "graphics/window.h"
#include "runtime/run_state.h"

#include <filesystem>

using testgfx::RGBA;

namespace {
constexpr uint32_t kRed = RGBA(255, 0, 0), kBlue = RGBA(0, 0, 255), kGreen = RGBA(0, 255, 0);

// Each test draws a picture, saves it under a name of its own and reads the file back. Unlike
// Shoot, Run leaves the saved file in place, so that Exists and ReadPNG can look at it afterwards.
class ScreenSave : public ScreenshotTest {
protected:
    // The picture has red in the first ten rows and columns, blue in the last ten and black
    // between. With the rows upside down, both (0, 0) and (319, 239) would come out black. The
    // source must end in a semicolon, as the return is appended straight after it.
    ScriptRun Run(const std::string& source)
    {
        ScriptRun run =
            RunProgram("draw_clear(c_black); draw_rectangle_color(0, 0, 9, 9, c_red, c_red, c_red, c_red, 0);"
                       "draw_rectangle_color(310, 230, 319, 239, c_blue, c_blue, c_blue, c_blue, 0);" +
                       source + " return 0;");
        // EXPECT, not ASSERT: gtest's ASSERT macros return without a value and cannot stand in a
        // function that returns one.
        EXPECT_TRUE(run.compiled) << run.error;
        return run;
    }
    static bool Exists(const char* name) { return std::filesystem::exists(SavePath(name)); }
};

TEST_F(ScreenSave, ARedScreenSavesAsARedPicture)
{
    PNGFile file = Shoot("draw_clear(c_red);");
    // Shoot goes on after a failed read, so the test has to stop here before At looks into an
    // empty picture.
    ASSERT_FALSE(file.pixels.empty());
    EXPECT_EQ(file.At(0, 0), kRed);
    EXPECT_EQ(file.At(319, 239), kRed);
    EXPECT_EQ(file.At(160, 120), kRed);
}

TEST_F(ScreenSave, RowsTopFirstAndTheRegionsSize)
{
    Run("screen_save('whole.png');");
    PNGFile file = ReadPNG(SavePath("whole.png"));
    ASSERT_TRUE(file.ok);
    EXPECT_EQ(file.width, g_Window.wind_regionwidth);
    EXPECT_EQ(file.height, g_Window.wind_regionheight);
    EXPECT_EQ(file.At(0, 0), kRed);
    EXPECT_EQ(file.At(9, 9), kRed);
    // The red rectangle ends at 9 inclusive, so this is the first pixel past its corner.
    EXPECT_EQ(file.At(10, 10), RGBA(0, 0, 0));
    EXPECT_EQ(file.At(319, 239), kBlue);
}

TEST_F(ScreenSave, PartsAreCutToTheRegion)
{
    // Starting left of the screen: 90 columns from column 0.
    Run("screen_save_part('left.png', -10, 0, 100, 50);");
    PNGFile left = ReadPNG(SavePath("left.png"));
    ASSERT_TRUE(left.ok);
    // -10 + 100 = 90: the columns left of the screen are dropped, not filled in.
    EXPECT_EQ(left.width, 90);
    EXPECT_EQ(left.height, 50);
    EXPECT_EQ(left.At(0, 0), kRed);
    // File column 10 is screen column 10, just past the red. Had the picture kept its offset of
    // -10, red would begin here.
    EXPECT_EQ(left.At(10, 0), RGBA(0, 0, 0));
    // Running past the right and bottom edges.
    Run("screen_save_part('corner.png', 300, 220, 100, 100);");
    PNGFile corner = ReadPNG(SavePath("corner.png"));
    ASSERT_TRUE(corner.ok);
    // 320 - 300 = 20 columns and 240 - 220 = 20 rows are left.
    EXPECT_EQ(corner.width, 20);
    EXPECT_EQ(corner.height, 20);
    // File (19, 19) is screen (319, 239), while file (0, 0) is screen (300, 220), short of the
    // blue that starts at (310, 230).
    EXPECT_EQ(corner.At(19, 19), kBlue);
    EXPECT_EQ(corner.At(0, 0), RGBA(0, 0, 0));
    // From the double: 2.5 rounds to even 2.
    Run("screen_save_part('rounded.png', 0, 0, 2.5, 3.5);");
    PNGFile rounded = ReadPNG(SavePath("rounded.png"));
    EXPECT_EQ(rounded.width, 2);
    // 3.5 goes to the even 4. The two sizes together rule out cutting off (2 and 3) and rounding
    // halves up (3 and 4).
    EXPECT_EQ(rounded.height, 4);
    // Wholly outside: nothing saved, nothing said.
    ScriptRun outside =
        Run("screen_save_part('outside.png', 400, 0, 10, 10); screen_save_part('none.png', 0, 0, 0, 10);");
    EXPECT_FALSE(Exists("outside.png"));
    EXPECT_FALSE(Exists("none.png"));
    EXPECT_EQ(outside.output, "");
}

TEST_F(ScreenSave, AnEmptyFileNameIsReported)
{
    ResetScriptState();
    ScriptRun run = Run("screen_save(''); screen_save_part('', 0, 0, 10, 10); screen_save(3);");
    EXPECT_NE(run.output.find("Trying to save screen to empty image file name."), std::string::npos) << run.output;
    EXPECT_FALSE(Exists(""));
    ResetScriptState();
    // g_Run outlives the test, so a room change still pending here would carry over into the next
    // one.
    g_Run.New_Room = ROOM_CHANGE_NONE;
}

TEST_F(ScreenSave, GetPixelReadsThroughTheViewBeingDrawn)
{
    // The points lie (100, 50) apart, which is exactly the offset of the view defined below. The
    // same room position therefore reads red through the view and lime without it.
    ScriptRun run =
        RunProgram("draw_clear(c_black); draw_point_color(20, 30, c_red); draw_point_color(120, 80, c_lime);"
                   "return draw_getpixel(20, 30);");
    // The answer is a 24-bit colour with red in the low byte and no alpha.
    EXPECT_EQ(run.real, 255);
    EXPECT_EQ(RunExpression("draw_getpixel(21, 30)").real, 0);
    EXPECT_EQ(RunExpression("draw_getpixel(-5, 30)").real, 0) << "outside the screen";
    // A view showing the room from (100, 50) at the window's top-left.
    GR_Window_View_Define(1, 0, 0, 320, 240, 100, 50, 320, 240, 0, -1);
    g_Window.Current_View = 1;
    EXPECT_EQ(RunExpression("draw_getpixel(120, 80)").real, 255) << "room (120, 80) is window (20, 30)";
    // The current view goes back to 0 before the views are undefined, so that it does not name one
    // that is gone.
    g_Window.Current_View = 0;
    GR_View_Undefine_All();
    EXPECT_EQ(RunExpression("draw_getpixel(120, 80)").real, 0xFF00);
}

TEST_F(ScreenSave, TheCPUImageTheTextureAndTheFileAgree)
{
    // A red image made on the CPU, uploaded as a texture, drawn and saved comes back red.
    CBitmap32 image(8, 8, 0x0000FF);
    // The pixels are handed over as raw bytes with their length in bytes, so a texture with
    // another channel order would come back blue.
    int id = GR_Texture_Create_And_Fill(8, 8, reinterpret_cast<unsigned char*>(image.GetData()->pixels),
                                        static_cast<unsigned>(image.GetData()->length));
    ASSERT_TRUE(GR_Texture_Exists(id));
    // The picture covers the fraction texture_get_width of its texture.
    const std::string t = std::to_string(id);
    PNGFile file = Shoot("var u, v; u = texture_get_width(" + t + "); v = texture_get_height(" + t +
                         ");"
                         "draw_primitive_begin_texture(pr_trianglefan, " +
                         t +
                         "); draw_vertex_texture(0, 0, 0, 0);"
                         "draw_vertex_texture(40, 0, u, 0); draw_vertex_texture(40, 40, u, v);"
                         "draw_vertex_texture(0, 40, 0, v); draw_primitive_end();");
    ASSERT_FALSE(file.pixels.empty());
    EXPECT_EQ(file.At(20, 20), kRed);
    GR_Texture_Free(id);
    CBitmap32 green(1, 1, 0x00FF00);
    // The colour was given without alpha, yet the stored pixel is opaque.
    EXPECT_EQ(green.Pixels()[0], kGreen);
}

}  // namespace
