// A packed game reads the game controllers with none attached, as bytecode and as source:
// four pads, none connected, every value 0, and the settings refusing values outside 0
// to 1 with their message (a bad pad index refuses without one).
#include "support/code_forms.h"

#include <gtest/gtest.h>

namespace {

class GamepadGame : public BothCodeForms {};

TEST_P(GamepadGame, WithoutAControllerFourPadsAnswerNothing)
{
    ASSERT_TRUE(PackGame("gamepads"));
    gamerun::RunOptions options;
    options.arguments = {"-noerrors"};  // play past the refusals, which the game reads back
    const gamerun::Run run = gamerun::Play(Game(), options);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    const std::vector<std::string> expected = {
        "supported 1 pads 4",
        "pads 000[] 000[] 000[] 000[] 000[] ",
        "values 000000",
        "refused 1",
        "bad pad []",
        "settings 0.50 0.25",
    };
    EXPECT_EQ(run.GameLog(), expected) << run.output;
}

INSTANTIATE_BOTH_CODE_FORMS(GamepadGame);

}  // namespace
