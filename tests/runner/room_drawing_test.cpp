// A packed game's room as the window shows it: the room colour, a background layer and
// instances drawn with their sprites from the deepest to the nearest, letterboxed into a
// window that a person made wider than the game.
#include "support/code_forms.h"
#include "support/game_run.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr uint32_t kBlack = 0xFF000000, kRed = 0xFF0000FF, kGreen = 0xFF00FF00, kBlue = 0xFFFF0000,
                   kYellow = 0xFF00FFFF;

class RoomDrawing : public BothCodeForms {};

TEST_P(RoomDrawing, TheRoomIsDrawnInDepthOrderAndLetterboxedIntoTheWindow)
{
    gamerun::TempFolder folder;
    ASSERT_TRUE(PackGame("drawing"));
    const std::string game = Game();
    gamerun::RunOptions options;
    options.capturePath = folder.Path() + "/window.png";
    options.captureFrame = 200;
    options.windowWidth = 400;
    options.windowHeight = 200;
    options.resizeAfter = "| room shown";  // past the frames in which the window fits the room
    gamerun::Run run = gamerun::Play(game, options);
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.errors;
    const gamerun::Picture window = gamerun::ReadPicture(options.capturePath);
    ASSERT_EQ(window.width, 400) << run.output;
    ASSERT_EQ(window.height, 200);

    // The 160 x 120 room keeps its shape: 200 / 120 window pixels per room pixel, centred
    // between two black bars.
    const double scale = 200.0 / 120.0, left = (400 - 160 * scale) / 2;
    auto at = [&](double roomX, double roomY) {
        return window.At(static_cast<int>(std::lround(left + roomX * scale)),
                         static_cast<int>(std::lround(roomY * scale)));
    };
    struct Probe {
        const char* what;
        double x, y;  // room pixels
        uint32_t colour;
    };
    const Probe probes[] = {
        {"room colour", 150, 110, kRed},
        {"background layer at the room's corner", 10, 10, kGreen},
        {"room colour beside the layer", 50, 10, kRed},
        {"the deeper instance alone", 65, 45, kBlue},
        {"the nearer instance over the deeper one", 90, 70, kYellow},
        {"the nearer instance alone", 115, 95, kYellow},
    };
    for (const Probe& p : probes) EXPECT_EQ(at(p.x, p.y), p.colour) << p.what << std::hex << " " << at(p.x, p.y);
    for (int y : {5, 100, 195}) {
        EXPECT_EQ(window.At(10, y), kBlack) << "left bar at " << y;
        EXPECT_EQ(window.At(390, y), kBlack) << "right bar at " << y;
    }
}

INSTANTIATE_BOTH_CODE_FORMS(RoomDrawing);

}  // namespace
