// The window and display built-ins, the view table and the conversions between window
// and room positions.
#include "graphics/device_fixture.h"

#include "graphics/builtin_calls.h"
#include "graphics/window.h"

#include "gamedata/options.h"
#include "runtime/input.h"
#include "runtime/live_room.h"
#include "runtime/run_state.h"
#include "runtime/view_mapping.h"
#include "script/engine_state.h"
#include "script/function_registry.h"
#include "script/rvalue.h"
#include "shell/platform/window.h"
#include "support/script_harness.h"

#include <SDL.h>

#include <string>
#include <vector>

namespace {

using testgfx::Real;

// A running room with views, and the globals the conversions read, put back afterwards.
class ViewMapping : public ::testing::Test {
protected:
    // These conversions are plain arithmetic on the room, the view table and a few globals, so the
    // fixture opens no device. A scale of 1 lets window positions through unchanged until a test
    // sets another.
    void SetUp() override
    {
        m_room.enable_views = true;
        g_Run.Run_Room = &m_room;
        g_Run.g_DisplayScaleX = g_Run.g_DisplayScaleY = 1;
    }
    void TearDown() override
    {
        // The global points into this fixture object, which is destroyed after the test, so it may
        // not outlive TearDown.
        g_Run.Run_Room = nullptr;
        g_Run.g_DisplayScaleX = g_Run.g_DisplayScaleY = 1;
        g_IO.mouseX = g_IO.mouseY = 0;
        for (int d = 0; d < kPointerDevices; ++d) g_IO.mousePosX[d] = g_IO.mousePosY[d] = 0;
        // The view table is global too; views defined by one test would change the counts another
        // expects.
        GR_View_Undefine_All();
    }

    // Fills a view slot the room already has and returns a pointer into the room, valid as long as
    // m_room. The index is not checked. The view rectangle, in room units, comes before the port
    // rectangle, in window units.
    CViewTS* AddView(int index, int xview, int yview, int wview, int hview, int xport, int yport, int wport, int hport,
                     float angle = 0)
    {
        CViewTS& view = *m_room.views[index];
        // Starts from a default view, so nothing set by an earlier call for the same slot carries
        // over.
        view = CViewTS{};
        view.visible = true;
        view.xview = xview, view.yview = yview, view.wview = wview, view.hview = hview;
        view.xport = xport, view.yport = yport, view.wport = wport, view.hport = hport;
        view.angle = angle;
        return &view;
    }

    CRunRoom m_room;
};

TEST_F(ViewMapping, WindowToRoomThroughOneView)
{
    // The view is twice the size of its port, so each window pixel spans two room units: 160 / 320
    // * 640 + 100 = 420 and 120 / 240 * 480 + 50 = 290.
    CViewTS* view = AddView(0, 100, 50, 640, 480, 0, 0, 320, 240);
    int rx = 0, ry = 0;
    GR_Window_View_Convert(view, 160, 120, rx, ry);
    EXPECT_EQ(rx, 420);
    EXPECT_EQ(ry, 290);
    // The display scale divides first, truncating.
    g_Run.g_DisplayScaleX = g_Run.g_DisplayScaleY = 2;
    // 321 / 2 and 241 / 2 are cut to 160 and 120, giving the same room position as before. Keeping
    // the half would give 421 for x.
    GR_Window_View_Convert(view, 321, 241, rx, ry);
    EXPECT_EQ(rx, 420);
    EXPECT_EQ(ry, 290);
    g_Run.g_DisplayScaleX = g_Run.g_DisplayScaleY = 1;
    // A half turn about the view's centre.
    CViewTS* turned = AddView(1, 0, 0, 100, 100, 0, 0, 100, 100, 180);
    // Seen from the centre (50, 50) the point lies at (-40, -30). Turned by 180 degrees that is
    // (40, 30), hence (90, 80).
    GR_Window_View_Convert(turned, 10, 20, rx, ry);
    EXPECT_EQ(rx, 90);
    EXPECT_EQ(ry, 80);
    // A quarter turn: window right is room down.
    turned->angle = 90;
    // The offset (10, 0) becomes (0, 10), which fixes the direction of rotation; a half turn alone
    // could not tell the two directions apart.
    GR_Window_View_Convert(turned, 60, 50, rx, ry);
    EXPECT_EQ(rx, 50);
    EXPECT_EQ(ry, 60);
    // A port of no size leaves the scaled window position.
    CViewTS* flat = AddView(2, 500, 500, 10, 10, 0, 0, 0, 10);
    // The port width would be the divisor here, so a width of 0 has to skip the view altogether,
    // including its offset of 500.
    GR_Window_View_Convert(flat, 7, 8, rx, ry);
    EXPECT_EQ(rx, 7);
    EXPECT_EQ(ry, 8);
    g_Run.g_DisplayScaleX = 0;
    GR_Window_View_Convert(flat, 7, 8, rx, ry);  // no crash on a zero scale
}

// Both views have the same port, so the point lies in both and only their order decides. View 3
// gives 1000 + 10; once it is hidden, view 0 gives plain 10.
TEST_F(ViewMapping, ThroughTheRoomsViewsTheHighestWins)
{
    AddView(0, 0, 0, 320, 240, 0, 0, 320, 240);
    AddView(3, 1000, 1000, 320, 240, 0, 0, 320, 240);
    int rx = 0, ry = 0;
    GR_Window_Views_Convert(10, 20, rx, ry);
    EXPECT_EQ(rx, 1010);
    EXPECT_EQ(ry, 1020);
    m_room.views[3]->visible = false;
    GR_Window_Views_Convert(10, 20, rx, ry);
    EXPECT_EQ(rx, 10);
    // Outside every view: the window position over the display scale.
    g_Run.g_DisplayScaleX = 2, g_Run.g_DisplayScaleY = 4;
    // The two scales differ to show that each axis is divided by its own: 500 / 2 = 250 and 400 /
    // 4 = 100.
    GR_Window_Views_Convert(500, 400, rx, ry);
    EXPECT_EQ(rx, 250);
    EXPECT_EQ(ry, 100);
    // Views switched off in the room: no view converts.
    m_room.enable_views = false;
    GR_Window_Views_Convert(10, 20, rx, ry);
    EXPECT_EQ(rx, 5);
    EXPECT_EQ(ry, 5);
}

TEST_F(ViewMapping, MouseBuiltinsConvertThroughTheViews)
{
    AddView(0, 100, 50, 640, 480, 0, 0, 320, 240);
    // The pointer is held twice, once as a single position and once per device. Both are set alike
    // for device 0, so the test does not depend on which one a built-in reads.
    g_IO.mouseX = 160, g_IO.mouseY = 120;
    g_IO.mousePosX[0] = 160, g_IO.mousePosY[0] = 120;
    g_IO.mousePosX[2] = 2, g_IO.mousePosY[2] = 3;
    EXPECT_EQ(Real("window_mouse_get_x()"), 160);
    EXPECT_EQ(Real("window_mouse_get_y()"), 120);
    EXPECT_EQ(Real("window_view_mouse_get_x(0)"), 420);
    EXPECT_EQ(Real("window_view_mouse_get_y(0)"), 290);
    EXPECT_EQ(Real("window_view_mouse_get_x(8)"), 160) << "no such view: the raw pointer";
    EXPECT_EQ(Real("window_view_mouse_get_x(1)"), 160) << "a view the room does not have";
    // Asking for one view by number converts through it even when it is hidden, unlike the search
    // through all views, which passes hidden ones over. It is made visible again before that
    // search is tried.
    m_room.views[0]->visible = false;
    EXPECT_EQ(Real("window_view_mouse_get_x(0)"), 420) << "enabled or not";
    m_room.views[0]->visible = true;
    EXPECT_EQ(Real("window_views_mouse_get_x()"), 420);
    EXPECT_EQ(Real("window_views_mouse_get_y()"), 290);
    // The script calls above name no device, so other devices are tried through the function
    // itself. Device 2 is at x = 2, which gives 2 * 2 + 100 = 104.
    EXPECT_EQ(GR_Window_Views_Mouse_Get_X(2), 104);
    EXPECT_EQ(GR_Window_Views_Mouse_Get_X(5), 0) << "no such device";
    g_Run.Run_Room = nullptr;
    EXPECT_EQ(Real("window_views_mouse_get_x()"), 160) << "without a room: raw";
    EXPECT_EQ(Real("window_view_mouse_get_y(0)"), 120);
}

// The way back from room to window reads the table in g_Window and not the room's views, so views
// must be defined there first.
TEST_F(ViewMapping, RoomToWindowThroughTheViewTable)
{
    int wx = 0, wy = 0;
    GR_Window_View_Convert_World(0, 10.6f, 20.4f, wx, wy);
    EXPECT_EQ(wx, 11) << "no view defined: rounded";
    EXPECT_EQ(wy, 20);
    // The port rectangle comes first here and the view rectangle second, the reverse of AddView.
    // The numbers are those of the first window-to-room test, so (420, 290) must lead back to
    // (160, 120).
    GR_Window_View_Define(0, 0, 0, 320, 240, 100, 50, 640, 480, 0, -1);
    EXPECT_EQ(g_Window._views_count, 1);
    GR_Window_View_Convert_World(0, 420, 290, wx, wy);
    EXPECT_EQ(wx, 160);
    EXPECT_EQ(wy, 120);
    GR_Window_View_Define(0, 0, 0, 100, 100, 0, 0, 100, 100, 180, -1);
    EXPECT_EQ(g_Window._views_count, 1) << "redefining does not count again";
    GR_Window_View_Convert_World(0, 90, 80, wx, wy);
    EXPECT_EQ(wx, 10);
    EXPECT_EQ(wy, 20);
    // Index 31 is the last slot of the table. The view's width is 0 and would be the divisor in
    // this direction.
    GR_Window_View_Define(31, 0, 0, 1, 1, 0, 0, 0, 1, 0, -1);
    EXPECT_EQ(g_Window._views_count, 2);
    GR_Window_View_Convert_World(31, 5, 6, wx, wy);
    EXPECT_EQ(wx, 5) << "a view of no width converts nothing";
    GR_Window_View_Define(32, 0, 0, 1, 1, 0, 0, 1, 1, 0, -1);
    GR_Window_View_Define(-1, 0, 0, 1, 1, 0, 0, 1, 1, 0, -1);
    EXPECT_EQ(g_Window._views_count, 2) << "indices outside 0..31 are ignored";
    GR_Window_View_UnDefine(0);
    // Undefining a view that is already undefined must not lower the count a second time.
    GR_Window_View_UnDefine(0);
    EXPECT_EQ(g_Window._views_count, 1);
    GR_View_Undefine_All();
    EXPECT_EQ(g_Window._views_count, 0);
    EXPECT_FALSE(g_Window._views[31].defined);
}

// Needs no device: the answers are constants or sizes read from g_Display. The client size is
// replaced by known numbers for the two display size calls and put back at the end.
TEST(WindowBuiltins, FixedAnswers)
{
    const int savedWidth = g_Display.g_ClientWidth, savedHeight = g_Display.g_ClientHeight;
    g_Display.g_ClientWidth = 1280, g_Display.g_ClientHeight = 800;
    struct {
        const char* expression;
        double expected;
    } cases[] = {
        {"display_get_width()", 1280},
        {"display_get_height()", 800},
        {"display_get_colordepth()", 32},
        {"display_get_frequency()", 60},
        {"display_get_orientation()", 0},
        {"display_test_all(1, 2, 3, 4)", 1},
        {"display_mouse_get_x()", 0},
        {"display_mouse_get_y()", 0},
        {"window_get_showborder()", 0},
        {"window_get_showicons()", 0},
        {"window_get_stayontop()", 0},
        {"window_get_sizeable()", 0},
        {"window_get_x()", 0},
        {"window_get_y()", 0},
        {"window_get_width()", static_cast<double>(g_Display.g_DeviceWidth)},
        {"window_get_height()", static_cast<double>(g_Display.g_DeviceHeight)},
        {"display_mouse_set(5, 5)", 0},
        {"window_set_position(5, 5)", 0},
        {"window_set_rectangle(1, 2, 3, 4)", 0},
        {"window_center()", 0},
        {"window_default()", 0},
        {"window_set_showborder(1)", 0},
        {"window_set_visible(0)", 0},
        {"window_view_mouse_set(0, 1, 2)", 0},
        {"window_views_mouse_set(1, 2)", 0},
    };
    // A failed EXPECT does not leave the test, so the client size is restored even when a row is
    // wrong.
    for (const auto& c : cases) EXPECT_EQ(Real(c.expression), c.expected) << c.expression;
    // The caption is a string, which the table of numbers cannot hold, so it is checked apart
    // through the full script result.
    ScriptRun caption = RunExpression("window_get_caption()");
    EXPECT_TRUE(caption.isString);
    EXPECT_EQ(caption.text, "");
    g_Display.g_ClientWidth = savedWidth, g_Display.g_ClientHeight = savedHeight;
}

TEST(WindowBuiltins, ColourCursorAndFullScreen)
{
    // The setter answers 0, so the sum is just what the getter returns, and both run in one
    // script. 4235519 is 0x40A0FF; the getter leaves out the opaque alpha that is stored with it.
    EXPECT_EQ(Real("window_set_color(c_orange) + window_get_color()"), 4235519);
    EXPECT_EQ(g_Window.g_OutsideViewColour, 0xFF40A0FFu) << "stored opaque";
    // All bits of -1 are set, and the getter returns the lower 24 of them.
    EXPECT_EQ(Real("window_set_color(-1) + window_get_color()"), 0xFFFFFF);

    struct {
        const char* kind;
        int cursor;
        bool showCursor;
    } cursors[] = {{"cr_none", -1, false}, {"-5", -5, true}, {"0", 0, true}, {"cr_arrow", -2, true}};
    for (const auto& c : cursors) {
        // The option is first set to the opposite of what is expected, so a setter that leaves it
        // alone is caught. Only cr_none turns the cursor off among these; other negative numbers
        // still show one.
        g_Options.option_showcursor = !c.showCursor;
        EXPECT_EQ(Real(std::string("window_set_cursor(") + c.kind + ") + window_get_cursor()"), c.cursor);
        EXPECT_EQ(g_Window.gMainWindowCursor, c.cursor);
        EXPECT_EQ(g_Options.option_showcursor, c.showCursor) << c.kind;
    }
    RunExpression("window_set_cursor(cr_default)");

    // Cleared first, so that the flag seen below was raised by the call. It is cleared again at
    // the end to leave no reset pending for later tests.
    g_Window.g_DoReset = false;
    EXPECT_EQ(Real("window_set_fullscreen(1) + window_get_fullscreen()"), 1);
    EXPECT_TRUE(g_Window.wind_fullscreen);
    EXPECT_TRUE(g_Window.g_DoReset) << "the wish takes effect at the next reset";
    // 0.4 counts as false. The draw event switch in the next test takes 0.5 as true.
    EXPECT_EQ(Real("window_set_fullscreen(0.4) + window_get_fullscreen()"), 0);
    g_Window.g_DoReset = false;
}

TEST(WindowBuiltins, DrawEventSwitchAndItsErrors)
{
    g_Run.Draw_Automatic = true;
    EXPECT_EQ(Real("draw_enable_drawevent(0)"), 0);
    EXPECT_FALSE(g_Run.Draw_Automatic);
    RunExpression("draw_enable_drawevent(0.5)");
    EXPECT_TRUE(g_Run.Draw_Automatic);
    ResetScriptState();  // errors are reported without a window
    // A string argument is reported as an error and the switch keeps its earlier value.
    ScriptRun typed = RunProgram("draw_enable_drawevent('no'); return 0;");
    EXPECT_NE(typed.output.find("Illegal argument type"), std::string::npos) << typed.output;
    EXPECT_TRUE(g_Run.Draw_Automatic);
    // Code from a game file may pass another count than the registered one.
    int index = -1;
    // The index is used to reach into the function table below, so the test must stop if the name
    // is not found.
    ASSERT_TRUE(Code_Function_Find("draw_enable_drawevent", &index));
    RValue result, args[2] = {RValue(0.0), RValue(0.0)};
    ResetScriptState();
    ConsoleCapture capture;
    // Calls the registered routine directly with a count of 2. The array really holds two values,
    // so the routine may look at both before it rejects the count.
    g_ScriptEngine.functions.the_functions[index].f_routine(result, nullptr, nullptr, 2, args);
    EXPECT_NE(capture.Text().find("Illegal argument count"), std::string::npos) << capture.Text();
    EXPECT_TRUE(g_Run.Draw_Automatic);
    ResetScriptState();
    // Leaves no room change pending after the reported errors for the tests that follow.
    g_Run.New_Room = ROOM_CHANGE_NONE;
}

// The built-in only raises a flag and answers 0; nothing is reset during the call, which is why no
// device is needed.
TEST(WindowBuiltins, DisplayResetAsksForAResetAtTheNextFrame)
{
    g_Window.g_DoReset = false;
    EXPECT_EQ(Real("display_reset(4)"), 0);
    EXPECT_TRUE(g_Window.g_DoReset);
    g_Window.g_DoReset = false;
}

// The built-ins that reach the SDL window.
class WindowDevice : public DeviceTest {};

// Unlike display_reset, these calls reset the device at once, and the line about freed surfaces in
// the output shows it. Both the result and the output are needed, hence RunExpression and not
// Real.
TEST_F(WindowDevice, DisplayModeChangesAnswerTrueAndResetTheDevice)
{
    const int regionWidth = g_Window.wind_regionwidth;
    for (const char* call : {"display_set_size(800, 600)", "display_set_colordepth(16)", "display_set_frequency(75)",
                             "display_set_all(800, 600, 32, 60)"}) {
        ScriptRun run = RunExpression(call);
        EXPECT_EQ(run.real, 1) << call;
        EXPECT_NE(run.output.find("Free all surfaces"), std::string::npos) << call << ": " << run.output;
    }
    EXPECT_EQ(g_Window.wind_regionwidth, regionWidth) << "the window size does not change";
    // The device was reset four times, so the settings are put back to what other tests start
    // from.
    testgfx::ResetSettings();
}

TEST_F(WindowDevice, CaptionSizeAndMouse)
{
    SDL_Window* window = DesktopWindow();
    // The SDL calls below all need a window, so the test cannot go on without one.
    ASSERT_NE(window, nullptr);
    SDL_SetWindowTitle(window, "before");
    g_Window.g_IDE_Version = 0;
    RunExpression("window_set_caption('ignored')");
    EXPECT_STREQ(SDL_GetWindowTitle(window), "before") << "only games of IDE versions 2 and 3 set the caption";
    g_Window.g_IDE_Version = 2;
    // An opening quote makes the setter drop the first and the last character. The last one is not
    // examined, which is why the half-quoted caption below loses its final d.
    RunExpression("window_set_caption('\"Quoted Game\"')");
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Quoted Game");
    RunExpression("window_set_caption('\"Half quoted')");
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Half quote");
    g_Window.g_IDE_Version = 3;
    RunExpression("window_set_caption('Plain')");
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Plain");
    GR_Window_Set_Caption("Forced", true);
    g_Window.g_IDE_Version = 0;
    GR_Window_Set_Caption("Forced", true);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Forced");
    // The getter returns null even after a caption has been set, so C++ callers must not read
    // through the result.
    EXPECT_EQ(GR_Window_Get_Caption(), nullptr);

    RunExpression("window_set_size(400, 300)");
    EXPECT_EQ(g_Window.wind_regionwidth, 400);
    EXPECT_EQ(g_Window.wind_regionheight, 300);
    EXPECT_EQ(g_Display.g_WindowWidth, 400);
    // Lets SDL take in the window system's resize events before the size is read back.
    SDL_PumpEvents();
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 300);
    // Back to the 320 x 240 region that other device tests rely on for their pixel positions.
    RunExpression("window_set_size(320, 240)");
    EXPECT_EQ(g_Window.wind_regionwidth, 320);

    // The pointer only moves while the window has the input focus; either way nothing breaks.
    RunExpression("window_mouse_set(10, 20)");
}

}  // namespace
