// The runner's window as the X server shows it while a packed game changes it: full screen
// on and off, the window's size following the game's (fitted to the screen, and put off
// while the window fills the screen), the cursor, and the caption from the game's options.
#include "support/game_run.h"
#include "support/private_display.h"

#include "x_probe.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using gamerun::Play;
using gamerun::RunOptions;
using gamerun::WindowInput;

namespace {

TEST(WindowGame, FullScreenSizeCursorAndCaption)
{
    PrivateDisplay display;  // the pointer and the focus are this test's alone
    ASSERT_FALSE(display.Name().empty());
    gamerun::TempFolder folder;
    const std::string game = folder.Path() + "/game.ios";
    ASSERT_EQ(gamerun::Pack(gamerun::GameProject("window"), game), "");
    const int screenW = xprobe::ScreenWidth();
    ASSERT_GT(screenW, 0);
    // A caption in quotes loses them.
    std::ofstream(folder.Path() + "/options.ini") << "[Mac]\nDisplayName=\"Window Test\"\n";

    xprobe::Geometry full, fullSized, windowed, beyond;
    bool hidden = true, shown = false;
    std::string title;
    auto look = [](const std::string& after, std::function<void(unsigned long)> probe) {
        return WindowInput{after, 300, {}, std::move(probe)};
    };
    RunOptions options;
    options.capturePath = folder.Path() + "/window.png";
    options.captureFrame = 18;  // windowed again, at the size the game set in full screen
    options.input = {
        {"Entering main loop.", 0, {"mousemove", "--window", "%WINDOW%", "20", "20"}},
        look("| full screen 1",
             [&](unsigned long w) {
                 full = xprobe::GeometryOf(w);
                 title = xprobe::TitleOf(w);
             }),
        look("| sized in full screen", [&](unsigned long w) { fullSized = xprobe::GeometryOf(w); }),
        look("| windowed 0", [&](unsigned long w) { windowed = xprobe::GeometryOf(w); }),
        // Wherever the window went back to, the pointer goes over it.
        {"| windowed 0", 0, {"mousemove", "--window", "%WINDOW%", "20", "20"}},
        look("| cursor -1", [&](unsigned long) { hidden = !xprobe::CursorShows(); }),
        look("| cursor 0", [&](unsigned long) { shown = xprobe::CursorShows(); }),
        look("| sized beyond the screen", [&](unsigned long w) { beyond = xprobe::GeometryOf(w); }),
    };
    gamerun::Run run = Play(game, options);
    ASSERT_FALSE(run.timedOut) << run.output;
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.errors;
    EXPECT_EQ(run.GameLog(), (std::vector<std::string>{"full screen 1", "sized in full screen", "windowed 0",
                                                       "cursor -1", "cursor 0", "sized beyond the screen"}));
    EXPECT_EQ(title, "Window Test");

    // Without a window manager (the bare X server of the tests) full screen keeps the
    // window's size; with one the window fills the screen. Either way the size the game
    // asks for meanwhile waits until the window leaves full screen.
    EXPECT_TRUE(full.w == 160 || full.w == screenW) << full.w;
    EXPECT_EQ(fullSized.w, full.w);
    EXPECT_EQ(fullSized.h, full.h);
    EXPECT_EQ(windowed.w, 320);
    EXPECT_EQ(windowed.h, 240);

    EXPECT_TRUE(hidden) << "cr_none hides the cursor";
    EXPECT_TRUE(shown) << "cr_default shows it again";

    // 2000 x 1000 is fitted to the screen's width in proportion, and stays on the screen.
    EXPECT_EQ(beyond.w, screenW);
    EXPECT_EQ(beyond.h, screenW / 2);
    EXPECT_GE(beyond.x, 0);
    EXPECT_GE(beyond.y, 0);

    // The frame fills the window at the new size: the room's colour everywhere.
    const gamerun::Picture picture = gamerun::ReadPicture(options.capturePath);
    ASSERT_EQ(picture.width, 320) << run.output;
    ASSERT_EQ(picture.height, 240);
    for (int y : {0, 120, 239})
        for (int x : {0, 160, 319}) EXPECT_EQ(picture.At(x, y), 0xFF0000FFu) << x << "," << y;
}

// A person resizing the window: with the game's "keep proportions" flag (0x10, beside
// "resizable", 0x40) the width follows the new height; without it the window takes the size.
TEST(WindowGame, AResizedWindowKeepsTheGamesProportionsWhenTheGameAsks)
{
    PrivateDisplay display;
    ASSERT_FALSE(display.Name().empty());
    const struct {
        int flags, width;
    } cases[] = {{0x52, 266}, {0x42, 400}};
    for (const auto& c : cases) {
        gamerun::TempFolder folder;
        std::ofstream(folder.Path() + "/game.json")
            << R"({ "name": "proportions", "window": { "width": 160, "height": 120, "flags": )" << c.flags
            << R"( }, "rooms": [ { "name": "room0", "width": 160, "height": 120, "speed": 30,
                 "instances": [ { "object": "obj", "x": 0, "y": 0 } ] } ],
               "objects": { "obj": { "events": { "create": { "code": "steps = 0;" }, "step": { "code":
                 "steps += 1; show_debug_message(\"| step \" + string(steps)); if (steps == 30) game_end();" } } } } })";
        const std::string game = folder.Path() + "/game.ios";
        ASSERT_EQ(gamerun::Pack(folder.Path(), game), "");
        xprobe::Geometry resized;
        RunOptions options;
        options.windowWidth = 400;
        options.windowHeight = 200;
        options.resizeAfter = "| step 3\n";
        options.input = {{"| step 20\n", 0, {}, [&](unsigned long w) { resized = xprobe::GeometryOf(w); }}};
        gamerun::Run run = Play(game, options);
        ASSERT_EQ(run.exitStatus, 0) << run.output;
        EXPECT_EQ(resized.w, c.width) << std::hex << c.flags;
        EXPECT_EQ(resized.h, 200) << std::hex << c.flags;
    }
}

}  // namespace
