// The bundled demo game: packed from its source folder, it plays until its window is
// closed, and the runner then ends the game and exits cleanly.
#include "support/game_run.h"

#include <gtest/gtest.h>

namespace {

TEST(Demo, PlaysUntilTheWindowClosesAndEndsCleanly)
{
    gamerun::TempFolder folder;
    const std::string game = folder.Path() + "/demo.ios";
    ASSERT_EQ(gamerun::Pack(std::string(RUNNER_SOURCE_DIR) + "/demo", game), "");
    gamerun::RunOptions options;
    options.closeWindowAfterMs = 1500;
    options.capturePath = folder.Path() + "/window.png";
    options.captureFrame = 30;
    options.timeoutSeconds = 60;
    gamerun::Run run = gamerun::Play(game, options);
    ASSERT_FALSE(run.timedOut) << "the runner did not end when its window closed\n" << run.output;
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    std::string missing;
    EXPECT_TRUE(gamerun::InOrder(run.Lines(), {"Demo: close the window to end it.", "Entering main loop."}, &missing))
        << missing << "\n"
        << run.output;

    // It drew its room: the floor's two tones and the balls over it.
    const gamerun::Picture window = gamerun::ReadPicture(options.capturePath);
    ASSERT_EQ(window.width, 320);
    ASSERT_EQ(window.height, 240);
    EXPECT_EQ(window.At(4, 4), 0xFF5A3E34u) << std::hex << window.At(4, 4);
    EXPECT_EQ(window.At(20, 4), 0xFF463028u) << std::hex << window.At(20, 4);
}

}  // namespace
