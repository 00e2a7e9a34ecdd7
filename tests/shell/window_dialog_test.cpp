// The box drawn in the game window, on the test display, answered as a person would:
// xdotool moves the pointer, clicks and types while the box blocks the test's thread.
#include "shell/window_dialog.h"

#include "gamedata/text.h"
#include "runtime/run_state.h"
#include "shell/platform/input_capture.h"
#include "xdotool_person.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

class WindowDialogOnScreen : public testing::Test {
protected:
    void SetUp() override
    {
        if (!xperson::HaveXdotool()) GTEST_SKIP() << "xdotool is not installed";
        ASSERT_TRUE(xperson::OpenDevice()) << testgfx::Failure();
    }
};

uint32_t Grey(int v) { return testgfx::RGBA(v, v, v); }

TEST_F(WindowDialogOnScreen, AClickOnAButtonAnswersThatButtonAndTheLayoutIsAsDrawn)
{
    for (const bool paused : {false, true}) {
        g_Run.Run_Paused = paused;
        WindowDialog box;
        box.message = "Pick";
        box.buttons = {"A", "B", "C"};
        // 320 x 240: the box covers (80, 60)-(240, 180); three buttons, centres 40 apart,
        // their tops at 140. The second one's centre is (160, 150).
        int chosen;
        {
            xperson::Person person("xdotool mousemove --window WINDOW 160 150 click 1");
            chosen = RunWindowDialog(box, &testgfx::View());
        }
        EXPECT_EQ(chosen, 1);
        EXPECT_EQ(g_Run.Run_Paused, paused) << "the pause state is put back";
    }
    const WindowDialogLayout layout = LayoutWindowDialog(testgfx::kWidth, testgfx::kHeight, 3, 0, 8, 0, 0);
    const DialogRect& first = layout.buttons[0];
    const DialogRect& second = layout.buttons[1];
    const std::pair<std::pair<int, int>, uint32_t> expected[] = {
        {{82, 62}, Grey(128)},                                         // inside the box
        {{78, 62}, Grey(0)},                                           // outside it: the frame beneath
        {{first.x + 2, first.y + 3}, Grey(64)},                        // a button away from the mouse
        {{second.x + 2, second.y + 3}, testgfx::RGBA(192, 192, 255)},  // the one under it
    };
    // A button's outline: black along its edges.
    bool outlined = false;
    for (int x = first.x - 1; x <= first.x + 1; ++x) outlined |= testgfx::Pixel(x, first.y + 5) == Grey(0);
    EXPECT_TRUE(outlined);
    for (const auto& [at, colour] : expected)
        EXPECT_EQ(testgfx::Hex(testgfx::Pixel(at.first, at.second)), testgfx::Hex(colour))
            << "at " << at.first << "," << at.second;
}

// The default text starts selected: the first key typed replaces it, and BackSpace then
// takes the last character.
TEST_F(WindowDialogOnScreen, TypingReplacesTheDefaultThenFillsTheFieldWithUtf8AndReturnAnswersIt)
{
    WindowDialog entry;
    entry.message = "Name?";
    entry.fields = {{"xy", false}};
    entry.buttons = {"OK", "Cancel"};
    int chosen;
    {
        xperson::Person person("xdotool mousemove --window WINDOW 10 10 && xdotool windowfocus --sync WINDOW && "
                               "xdotool type --delay 250 'h' && "
                               // A character without a key is typed on a key code mapped for it
                               // and unmapped half the delay later: a long delay leaves a loaded
                               // client the time to read it.
                               "xdotool type --delay 2000 'é' && xdotool type --delay 250 'llo w' && "
                               "xdotool type --delay 2000 'ö' && xdotool type --delay 250 'rldd' && "
                               "xdotool key --delay 30 BackSpace && xdotool key Return");
        chosen = RunWindowDialog(entry, &testgfx::View());
    }
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(entry.fields[0].text, "héllo wörld");
}

// A text longer than its field shows its end, where typing goes on, inside the field.
TEST_F(WindowDialogOnScreen, ATextLongerThanItsFieldStaysInsideIt)
{
    WindowDialog entry;
    entry.message = "Name?";
    const std::string text(80, 'w');
    entry.fields = {{text, false}};
    entry.buttons = {"OK", "Cancel"};
    {
        xperson::Person person("xdotool windowfocus --sync WINDOW && xdotool key Return");
        EXPECT_EQ(RunWindowDialog(entry, &testgfx::View()), 0);
    }
    EXPECT_EQ(entry.fields[0].text, text) << "all of it answered";
    GR_Text_Set_Font(-1);
    const int widest = std::max(GR_Text_Width("OK", 10, -1), GR_Text_Width("Cancel", 10, -1));
    const WindowDialogLayout layout = LayoutWindowDialog(testgfx::kWidth, testgfx::kHeight, 2, 1, widest, 0, 0,
                                                         [](int wrap) { return GR_Text_Height("Name?", 20, wrap); });
    const DialogRect& field = layout.fields[0];
    const DialogRect& box = layout.box;
    // Right of the field to the box's edge, on its middle row: the box's grey only.
    const int y = field.y + field.h / 2;
    for (int x = field.x + field.w + 1; x < box.x + box.w - 1; ++x)
        ASSERT_EQ(testgfx::Hex(testgfx::Pixel(x, y)), testgfx::Hex(Grey(128))) << "at " << x << "," << y;
}

TEST_F(WindowDialogOnScreen, EscapeLeavesByTheLastButton)
{
    WindowDialog entry;
    entry.fields = {{"keep", false}};
    entry.buttons = {"OK", "Cancel"};
    int chosen;
    {
        xperson::Person person("xdotool windowfocus --sync WINDOW && xdotool key Escape");
        chosen = RunWindowDialog(entry, &testgfx::View());
    }
    EXPECT_EQ(chosen, 1);
}

TEST_F(WindowDialogOnScreen, AKeyHeldWhenTheBoxOpensIsNotHeldForTheGameAfterIt)
{
    // The key went down before the box, through the window's capture; its release comes
    // while the box reads the events, so the capture never sees it.
    InputCapture_Reset();
    g_InputCapture.keysDown['A'] = g_InputCapture.keysDownEdge['A'] = 1;
    WindowDialog box;
    box.buttons = {"OK"};
    {
        xperson::Person person("xdotool windowfocus --sync WINDOW && xdotool key Return");
        EXPECT_EQ(RunWindowDialog(box, &testgfx::View()), 0);
    }
    EXPECT_FALSE(g_InputCapture.keysDown['A']) << "the key would stay held until pressed again";
    EXPECT_FALSE(g_InputCapture.keysDownEdge['A']);
    InputCapture_Reset();
}

}  // namespace
