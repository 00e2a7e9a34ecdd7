// A packed game of the action library, packed as bytecode and as source: each action
// with and without the relative flag, the questions, scripts and inherited events, score,
// lives and health with their events, the particle slots, a nested event's own relative
// flag, the questions of place, and relative drawings read back from the window.
#include "support/code_forms.h"

#include <gtest/gtest.h>

namespace {

class ActionsGame : public BothCodeForms {};

TEST_P(ActionsGame, ActionsAnswerAsSpecified)
{
    ASSERT_TRUE(PackGame("actions"));
    const gamerun::Run run = PlayCapturingWindow();
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    const std::vector<std::string> expected = {
        "move_to 10,20",
        "relative move_to 20,40 flag 1",
        "flag after 0.4: 0",
        "hspeed 5",
        "gravity 360 0.75 friction 1.50",
        "motion 4 -3",
        "reversed -4",
        "no pattern: speed 5",
        "stop: speed 0 direction 0",
        "down-left: speed 5 direction 225",
        "eight characters reported",
        "relative move right: speed 5 direction 0",
        "relative move_point: speed 2 direction 0",
        "plain path speed 2 timeline speed 0.50",
        "relative path speed 4 timeline speed 1",
        "nested event relative 0",
        "relative after the nested event 1",
        "alarms 15 5",
        "alarm past the top -2147483576",
        "score 15 if 15 1 below 20 1",
        "score past the top -2147483648",
        "no more lives",
        "lives -1",
        "no more health",
        "health -10",
        "made at 5,5 speed 0 direction 0",
        "made at 105,55 speed 0 direction 0",
        "made at 0,0 speed 3 direction 90",
        "missing object reported",
        "four missing objects silent 3",
        "made at 1,2 speed 0 direction 0",
        "made 4 if number 4 1",
        "kid user0",
        "base user0",
        "mirrored both -2 -3 45",
        "unmirrored 2 3",
        "timeline 2 running 0 loop 0",
        "timeline position 5",
        "variable abc 3 0 reported",
        "variable close 0 less 1 at least 1",
        "dice 1 1",
        "aligned 1 1",
        "not aligned 0",
        "if 7 text",
        "script 15",
        "message 1 1",
        "question 1",
        "mouse: no current button 1 left 0",
        "unknown 0",
        "burst before create reported",
        "burst silent particles 5",
        "burst after destroy reported",
        "emitter slot 16 reported",
        "type slot -1 reported",
        "full screen toggled 1 back 1",
        "full screen 1 windowed 0",
        "done",
        "probe empty here 1 at the block 0 collision 1 meets 10",
        "plain meets 10",
        "blocks after the relative kill 0",
    };
    EXPECT_EQ(run.GameLog(), expected) << run.output;
    // The message box and the question, answered by themselves.
    EXPECT_NE(run.output.find("Dialog message: a\rb"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Dialog message: 3.000000e+00"), std::string::npos);
    EXPECT_NE(run.output.find("Dialog question: Go on?\n  answered: Yes"), std::string::npos);

    // The relative square at the instance, the plain one at the origin.
    const gamerun::Picture window = gamerun::ReadPicture(WindowPicture());
    ASSERT_EQ(window.width, 160) << run.output;
    EXPECT_EQ(window.At(104, 54), 0xFF0000FFu);
    EXPECT_EQ(window.At(4, 4), 0xFFFFFFFFu);
    EXPECT_EQ(window.At(50, 80), 0xFF000000u);
    // No life images for 0 lives; for 2 lives two boxes (white outlines, 10 pixels wide)
    // side by side from the relative place.
    EXPECT_EQ(window.At(20, 5), 0xFF000000u);
    EXPECT_EQ(window.At(20, 25), 0xFFFFFFFFu);
    EXPECT_EQ(window.At(30, 25), 0xFFFFFFFFu);
    EXPECT_EQ(window.At(40, 25), 0xFF000000u);
    // Half health: a yellow bar over the left half, no back for back colour 0, white for 4.
    EXPECT_EQ(window.At(15, 44), 0xFF00FFFFu);
    EXPECT_EQ(window.At(45, 44), 0xFF000000u);
    EXPECT_EQ(window.At(15, 64), 0xFF00FFFFu);
    EXPECT_EQ(window.At(45, 64), 0xFFFFFFFFu);
    // The whole 3 as one glyph from x = 120; 2.5 in ten characters, so six spaces first;
    // a number given as the text draws nothing, a string does.
    EXPECT_TRUE(window.AnyLit(120, 135, 90, 99));
    EXPECT_FALSE(window.AnyLit(136, 159, 90, 99));
    EXPECT_FALSE(window.AnyLit(0, 40, 90, 99));
    EXPECT_TRUE(window.AnyLit(42, 90, 90, 99));
    EXPECT_FALSE(window.AnyLit(125, 159, 18, 32));
    EXPECT_TRUE(window.AnyLit(130, 159, 35, 47));
}

INSTANTIATE_BOTH_CODE_FORMS(ActionsGame);

}  // namespace
