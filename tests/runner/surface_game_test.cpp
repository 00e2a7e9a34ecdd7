// A packed game with surfaces: a view drawn into a surface that the GUI layer shows in
// another place, and a surface drawn into, read, saved and freed while it is the target,
// as bytecode and as source.
#include "support/code_forms.h"

#include <gtest/gtest.h>

namespace {

// The window colour (black) is cleared with alpha 0.
constexpr uint32_t kWindowColour = 0, kRed = 0xFF0000FF, kGreen = 0xFF00FF00, kBlue = 0xFFFF0000;

class SurfaceGame : public BothCodeForms {};

TEST_P(SurfaceGame, AViewDrawsIntoItsSurfaceAndSurfacesAreReadSavedAndFreed)
{
    ASSERT_TRUE(PackGame("surfaces"));
    gamerun::TempFolder data;
    gamerun::RunOptions options;
    options.environment = {"XDG_DATA_HOME=" + data.Path()};
    options.capturePath = data.Path() + "/window.png";
    options.captureFrame = 8;
    const gamerun::Run run = gamerun::Play(Game(), options);
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.errors;
    const std::vector<std::string> expected = {
        "size 6 x 4",
        "pixels 255 13132810",  // red; make_color_rgb(10, 100, 200)
        "freed 0 -1 0 1",       // gone, no width, no target, and the screen is the target
        "reused 1",
    };
    EXPECT_EQ(run.GameLog(), expected) << run.output;

    const gamerun::Picture saved = gamerun::ReadPicture(data.Path() + "/surfaces/t.png");
    ASSERT_EQ(saved.width, 6);
    ASSERT_EQ(saved.height, 4);
    EXPECT_EQ(saved.At(0, 0), kRed);
    EXPECT_EQ(saved.At(5, 3), 0xFFC8640Au) << "bytes 10, 100, 200, 255";

    const gamerun::Picture window = gamerun::ReadPicture(options.capturePath);
    ASSERT_EQ(window.width, 80) << run.output;
    ASSERT_EQ(window.height, 60);
    struct Probe {
        const char* what;
        int x, y;
        uint32_t colour;
    };
    const Probe probes[] = {
        {"view 0's port: nothing drawn there", 20, 15, kWindowColour},
        {"outside the views", 60, 15, kWindowColour},
        {"view 0's surface drawn below it: the red instance", 11, 41, kRed},
        {"view 0's surface: the room colour", 30, 50, kGreen},
        {"view 1 on the screen: the blue instance", 51, 41, kBlue},
        {"view 1: the room colour", 70, 50, kGreen},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(window.At(p.x, p.y), p.colour) << p.what << std::hex << " " << window.At(p.x, p.y);
}

INSTANTIATE_BOTH_CODE_FORMS(SurfaceGame);

}  // namespace
