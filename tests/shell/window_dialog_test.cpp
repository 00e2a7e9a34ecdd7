// The box drawn in the game window, on the test display, answered as a person would:
// xdotool moves the pointer, clicks and types while the box blocks the test's thread.
#include "shell/window_dialog.h"

#include "runtime/run_state.h"
#include "support/graphics_device.h"
#include "support/private_display.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>

#include <chrono>
#include <string>
#include <thread>

namespace {

// The test's own window, as X knows it.
std::string OurWindow()
{
    const std::string found =
        ShellOutput("xdotool search --sync --onlyvisible --pid " + std::to_string(getpid()) + " 2>/dev/null");
    return found.substr(0, found.find('\n'));
}

// Runs the person's actions once the box has drawn a few frames. Should the box still be
// up long after, the window is closed, so a fault fails the test instead of hanging it.
class Person {
public:
    explicit Person(std::string actions)
        : m_Thread([this, actions = std::move(actions)] {
              std::this_thread::sleep_for(std::chrono::milliseconds(400));
              const std::string window = OurWindow();
              std::string command = actions;
              for (size_t at; (at = command.find("WINDOW")) != std::string::npos;) command.replace(at, 6, window);
              ShellOutput(command);
              for (int waited = 0; waited < 100 && !m_Done; ++waited)
                  std::this_thread::sleep_for(std::chrono::milliseconds(100));
              if (!m_Done) {
                  SDL_Event quit{};
                  quit.type = SDL_QUIT;
                  SDL_PushEvent(&quit);
              }
          })
    {}
    ~Person()
    {
        m_Done = true;
        m_Thread.join();
    }

private:
    std::atomic<bool> m_Done{false};
    std::thread m_Thread;
};

class WindowDialogOnScreen : public testing::Test {
protected:
    void SetUp() override
    {
        if (ShellOutput("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
        // Typed text other than ASCII arrives as UTF-8 only under a UTF-8 locale, which the
        // display connection takes when it opens.
        setenv("LC_ALL", "C.UTF-8", 1);
        // Run on a display of its own unless this program opened the device already.
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
            static PrivateDisplay display;
            if (!display.Name().empty()) setenv("DISPLAY", display.Name().c_str(), 1);
        }
        ASSERT_TRUE(testgfx::OpenDevice()) << testgfx::Failure();
        testgfx::BeginFrame();
        testgfx::EndFrame();
    }
};

uint32_t Grey(int v) { return testgfx::RGBA(v, v, v); }

TEST_F(WindowDialogOnScreen, AClickOnAButtonAnswersThatButtonAndTheLayoutIsAsDrawn)
{
    for (const bool paused : {false, true}) {
        Run_Paused = paused;
        WindowDialog box;
        box.message = "Pick";
        box.buttons = {"A", "B", "C"};
        // 320 x 240: the box covers (80, 60)-(240, 180); three buttons, centres 40 apart,
        // their tops at 140. The second one's centre is (160, 150).
        int chosen;
        {
            Person person("xdotool mousemove --window WINDOW 160 150 click 1");
            chosen = RunWindowDialog(box, &testgfx::View());
        }
        EXPECT_EQ(chosen, 1);
        EXPECT_EQ(Run_Paused, paused) << "the pause state is put back";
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

TEST_F(WindowDialogOnScreen, TypingFillsTheFieldWithUtf8AndReturnAnswersIt)
{
    WindowDialog entry;
    entry.message = "Name?";
    entry.fields = {{"xy", false}};
    entry.buttons = {"OK", "Cancel"};
    int chosen;
    {
        Person person("xdotool mousemove --window WINDOW 10 10 && xdotool windowfocus --sync WINDOW && "
                      "xdotool key --delay 30 BackSpace && xdotool type --delay 250 'héllo wörld' && "
                      "xdotool key Return");
        chosen = RunWindowDialog(entry, &testgfx::View());
    }
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(entry.fields[0].text, "xhéllo wörld");
}

TEST_F(WindowDialogOnScreen, EscapeLeavesByTheLastButton)
{
    WindowDialog entry;
    entry.fields = {{"keep", false}};
    entry.buttons = {"OK", "Cancel"};
    int chosen;
    {
        Person person("xdotool windowfocus --sync WINDOW && xdotool key Escape");
        chosen = RunWindowDialog(entry, &testgfx::View());
    }
    EXPECT_EQ(chosen, 1);
}

}  // namespace
