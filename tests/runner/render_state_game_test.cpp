// A packed game's render-state choices last from frame to frame: the frame bracket brings GL
// back to what the game asked for, not to its own defaults.
#include "support/code_forms.h"
#include "support/game_run.h"

#include <gtest/gtest.h>

namespace {

class RenderStateGame : public BothCodeForms {};

// Blending switched off in the create event: a half-transparent white rectangle is written
// as it stands (white) in every frame, not blended to grey over the black room from the
// second frame on.
TEST_P(RenderStateGame, BlendingSwitchedOffStaysOffInLaterFrames)
{
    ASSERT_TRUE(PackGame("blend_off"));
    gamerun::RunOptions options;
    options.capturePath = WindowPicture();
    options.captureFrame = 10;
    const gamerun::Run run = PlayPastErrors(options);
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.errors;
    const gamerun::Picture window = gamerun::ReadPicture(WindowPicture());
    ASSERT_EQ(window.width, 64) << run.output;
    EXPECT_EQ(window.At(30, 30) & 0xFFFFFFu, 0xFFFFFFu) << std::hex << window.At(30, 30);
    EXPECT_EQ(window.At(5, 5) & 0xFFFFFFu, 0u) << std::hex << window.At(5, 5);
}

INSTANTIATE_BOTH_CODE_FORMS(RenderStateGame);

}  // namespace
