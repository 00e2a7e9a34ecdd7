// A packed game's room as the window shows it: the room colour, a background layer and
// instances drawn with their sprites from the deepest to the nearest, letterboxed into a
// window that a person made wider than the game; sprites tinted and plain.
#include "support/code_forms.h"
#include "support/game_run.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr uint32_t kBlack = 0xFF000000, kRed = 0xFF0000FF, kGreen = 0xFF00FF00, kBlue = 0xFFFF0000,
                   kYellow = 0xFF00FFFF;

class RoomDrawing : public BothCodeForms {};

// A pixel the window must show.
struct Probe {
    const char* what;
    double x, y;  // room pixels
    uint32_t colour;
};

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

// Sprites drawn plain and tinted, alone and in one batch with each other: a tint or an alpha
// below 1 on any sprite of a batch reaches the pixels, and plain sprites keep their texels.
TEST_P(RoomDrawing, TintedAndPlainSpritesKeepTheirColoursInAndAcrossBatches)
{
    gamerun::TempFolder folder;
    ASSERT_TRUE(PackGame("tinted"));
    gamerun::RunOptions options;
    options.capturePath = folder.Path() + "/window.png";
    options.captureFrame = 5;
    gamerun::Run run = gamerun::Play(Game(), options);
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.errors;
    const gamerun::Picture window = gamerun::ReadPicture(options.capturePath);
    ASSERT_EQ(window.width, 160) << run.output;
    const Probe probes[] = {
        {"plain, a batch of its own", 20, 20, kYellow},
        {"red, a batch of its own", 60, 20, kRed},
        {"plain, before a half-transparent one in its batch", 100, 20, kYellow},
        {"lime, before a plain one in its batch", 20, 70, kGreen},
        {"plain, after a lime one in its batch", 60, 70, kYellow},
        {"the room's colour", 100, 100, kBlack},
    };
    for (const Probe& p : probes) {
        const uint32_t shown = window.At(int(p.x), int(p.y));
        EXPECT_EQ(shown, p.colour) << p.what << std::hex << " " << shown;
    }
    // Yellow at half alpha over black: half of each of red and green, no blue.
    const uint32_t half = window.At(140, 20);
    for (int shift : {0, 8}) {
        const int channel = int(half >> shift) & 0xFF;
        EXPECT_TRUE(channel >= 126 && channel <= 129) << "half-transparent " << std::hex << half;
    }
    EXPECT_EQ((half >> 16) & 0xFF, 0u) << "half-transparent " << std::hex << half;
}

INSTANTIATE_BOTH_CODE_FORMS(RoomDrawing);

}  // namespace
