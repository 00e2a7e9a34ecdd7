// The About panel and the debug window of a packed game (tests/games/panels, ten steps a
// second), opened, used and closed as a person would with xdotool, on an X server of the
// test's own; the game packed as bytecode and as source text.
#include "support/game_run.h"
#include "support/private_display.h"

#include "x_probe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using gamerun::WindowInput;

namespace {

// The debug window's buttons in the 320-pixel-wide window: Run, Pause, Step, Stop and OK
// across the top, 63 pixels apart.
const char* const kRun = "33";
const char* const kPause = "96";
const char* const kStep = "159";
const char* const kStop = "222";
const char* const kOK = "285";
const char* const kButtonRow = "32";

WindowInput Click(const std::string& after, int delayMs, const char* x, const char* y = kButtonRow)
{
    return {after, delayMs, {"mousemove", "--window", "%WINDOW%", x, y, "click", "1"}, {}};
}

WindowInput Keys(const std::string& after, int delayMs, const char* keys)
{
    return {after, delayMs, {"key", "--window", "%WINDOW%", keys}, {}};
}

class PanelsGame : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        if (ShellOutput("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
        ASSERT_FALSE(m_Display.Name().empty()) << "no X server of the test's own";
        m_Game = m_Folder.Path() + "/game.ios";
        ASSERT_EQ(gamerun::Pack(gamerun::GameProject("panels"), m_Game,
                                GetParam() ? std::vector<std::string>{"--source"} : std::vector<std::string>{}),
                  "");
        std::ofstream(m_Folder.Path() + "/options.ini")
            << "[Mac]\nDisplayName=Panels\nCopyright=(c) The Testers\nMajorVersion=1\nMinorVersion=2\nBuildVersion=3\n";
    }
    gamerun::Run Play(std::vector<WindowInput> input, bool unattended)
    {
        gamerun::RunOptions options;
        options.environment = {unattended ? "RUNNER_UNATTENDED=1" : "RUNNER_UNATTENDED=0"};
        options.input = std::move(input);
        options.timeoutSeconds = 60;
        return gamerun::Play(m_Game, options);
    }
    PrivateDisplay m_Display;
    gamerun::TempFolder m_Folder;
    std::string m_Game;
};

// With nobody there the panel answers by itself, printing what it showed.
TEST_P(PanelsGame, TheAboutPanelShowsTheGamesNameVersionAndCopyright)
{
    const gamerun::Run run = Play({Keys("| step 3 ", 50, "ctrl+shift+F1"), Keys("| step 5 ", 50, "ctrl+shift+F12"),
                                   Click("| step 7 ", 50, kStop)},
                                  true);
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    EXPECT_NE(run.output.find("Dialog about: Panels\nVersion 1.2.3\n(c) The Testers\n  answered: OK\n"),
              std::string::npos)
        << run.output;
}

// The debug window: paused, the game takes no steps but the two it is stepped, shows its
// last frame under the window, and runs on when told; closed, the game's picture is its own
// again. The About panel holds the game until it is closed. While a box drawn in the window
// is up, pause and step are ignored; stop ends the game at once, its end event run.
TEST_P(PanelsGame, TheDebugWindowPausesStepsRunsAndStops)
{
    uint32_t barWhilePaused = 0, gameWhilePaused = 0, barClosed = 0;
    unsigned long aboutWindow = 0;
    auto look = [](const std::string& after, int delayMs, std::function<void(unsigned long)> probe) {
        return WindowInput{after, delayMs, {}, std::move(probe)};
    };
    const gamerun::Run run = Play(
        {
            Keys("| step 3 ", 50, "ctrl+shift+F12"),
            Click("| step 5 ", 50, kPause),
            Click("| step 5 ", 1000, kStep),
            Click("| step 5 ", 2000, kStep),
            look("| step 5 ", 2500,
                 [&](unsigned long window) {
                     barWhilePaused = xprobe::PixelOf(window, 160, 10);
                     gameWhilePaused = xprobe::PixelOf(window, 160, 120);
                 }),
            Click("| step 5 ", 3000, kRun),
            Click("| step 14 ", 50, kOK),
            // A few frames after the runner took the click, however late a loaded machine delivers it.
            look("Debug window: OK", 300, [&](unsigned long window) { barClosed = xprobe::PixelOf(window, 160, 10); }),
            Keys("| step 18 ", 50, "ctrl+shift+F1"),
            look("| step 18 ", 1000,
                 [&](unsigned long) {
                     // A loaded machine may take a while to show the panel: look for it for up to 20 s.
                     for (int tries = 0; tries < 200 && aboutWindow == 0; ++tries) {
                         aboutWindow = xprobe::WindowNamed("About Panels");
                         if (aboutWindow == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
                     }
                     if (aboutWindow != 0) ShellOutput("xdotool key --window " + std::to_string(aboutWindow) + " Return");
                 }),
            Keys("| step 22 ", 50, "ctrl+shift+F12"),
            // The box of step 30 covers the middle of the window, its button at (120, 140).
            Click("| step 30 ", 500, kPause),
            Click("| step 30 ", 800, kStep),
            Click("| step 30 ", 1100, "160", "150"),
            Click("| step 33 ", 50, kStop),
        },
        false);
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    EXPECT_EQ(barWhilePaused, 0x808080u) << "the window's grey bar";
    EXPECT_EQ(gameWhilePaused, 0xFF0000u) << "the game's red room";
    EXPECT_EQ(barClosed, 0xFF0000u) << "the bar gone from the game's own picture";
    EXPECT_NE(aboutWindow, 0u) << "the About panel was up";

    // The runner's lines and the game's, in the order printed.
    std::vector<std::string> lines;
    for (const std::string& line : run.Lines())
        if (line.rfind("Debug window", 0) == 0 || line.rfind("| ", 0) == 0) lines.push_back(line);
    auto at = [&](const std::string& line) {
        return size_t(std::find(lines.begin(), lines.end(), line) - lines.begin());
    };
    const size_t pause = at("Debug window: Pause"), resumed = at("Debug window: Run");
    ASSERT_LT(pause, resumed) << run.output;
    std::vector<std::string> whilePaused(lines.begin() + long(pause) + 1, lines.begin() + long(resumed));
    ASSERT_EQ(whilePaused.size(), 4u) << run.output;
    EXPECT_EQ(whilePaused[0], "Debug window: Step");
    EXPECT_EQ(whilePaused[1].rfind("| step ", 0), 0u);
    EXPECT_EQ(whilePaused[2], "Debug window: Step");
    EXPECT_EQ(whilePaused[3].rfind("| step ", 0), 0u);
    const std::vector<std::string> later = {
        "Debug window: OK", "Debug window open", "Debug window: Pause ignored while a box is up",
        "Debug window: Step ignored while a box is up", "| box done", "Debug window: Stop"};
    std::string missing;
    EXPECT_TRUE(gamerun::InOrder(lines, later, &missing)) << missing << "\n" << run.output;
    // Nothing steps after the stop; the game's end event runs.
    const size_t stop = at("Debug window: Stop");
    ASSERT_LT(stop + 1, lines.size()) << run.output;
    EXPECT_EQ(lines[stop + 1].rfind("| game end after step ", 0), 0u) << run.output;
    EXPECT_EQ(lines.size(), stop + 2) << run.output;
}

INSTANTIATE_TEST_SUITE_P(BytecodeAndSource, PanelsGame, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Source" : "Bytecode"; });

}  // namespace
