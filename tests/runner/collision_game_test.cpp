// A packed game played by the runner, packed as bytecode and as source: instances whose
// boxes overlap while their pixels are apart raise no collision events; once their
// pixels touch both sides get their event, and a solid instance's partner is moved back
// to where it was. A sprite replaced from a file and a mask given another sprite's image
// change the boxes of the instances that use them at once. The same game draws a
// motion-planning grid.
#include "support/game_run.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

constexpr uint32_t kRed = 0xFF0000FF, kGreen = 0xFF008000;

class CollisionGame : public testing::TestWithParam<bool> {};

TEST_P(CollisionGame, MasksDecideCollisionEventsAndSolidsMoveBack)
{
    gamerun::TempFolder folder;
    const std::string game = folder.Path() + "/game.ios";
    std::vector<std::string> extra;
    if (GetParam()) extra.push_back("--source");
    ASSERT_EQ(gamerun::Pack(gamerun::GameProject("collisions"), game, extra), "");
    // The image the game replaces a sprite with, beside the game.
    std::filesystem::copy_file(gamerun::GameProject("collisions") + "/ring.png", folder.Path() + "/swap.png");
    gamerun::RunOptions options;
    options.capturePath = folder.Path() + "/window.png";
    options.captureFrame = 3;
    gamerun::Run run = gamerun::Play(game, options);
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.errors;
    // The dot moves right through the ring's hole and meets its right border in steps 4
    // and 5; the mover does the same in the solid block and is put back each time.
    // First the boxes of the instances whose sprite and mask are replaced as they are made.
    const std::vector<std::string> expected = {
        "masked 123",
        "masked 131 point 1",
        "swap 131 101",
        "swap 139 109 point 1",
        "mover at 105",
        "mover at 106",
        "mover at 107",
        "block hit mover 4",
        "mover hit block 4 at 107",
        "dot hit ring 4",
        "ring hit dot 4",
        "mover at 107",
        "block hit mover 5",
        "mover hit block 5 at 107",
        "dot hit ring 5",
        "ring hit dot 5",
        "mover at 107",
        "block hit mover 6",
        "mover hit block 6 at 107",
        "mover at 107",
        "block hit mover 7",
        "mover hit block 7 at 107",
        "mover at 107",
    };
    EXPECT_EQ(run.GameLog(), expected) << run.output;

    // The grid of 16-pixel cells at (0, 80): red where forbidden, green elsewhere.
    const gamerun::Picture window = gamerun::ReadPicture(options.capturePath);
    ASSERT_EQ(window.width, 160) << run.output;
    struct Probe {
        int x, y;
        uint32_t colour;
    } probes[] = {
        {8, 88, kGreen},   {24, 88, kRed},  {40, 88, kGreen},  {56, 88, kGreen},     {8, 104, kGreen},
        {24, 104, kGreen}, {40, 104, kRed}, {56, 104, kGreen}, {80, 88, 0xFF000000},  // the room beside the grid
    };
    for (const Probe& p : probes)
        EXPECT_EQ(window.At(p.x, p.y), p.colour) << p.x << "," << p.y << std::hex << " " << window.At(p.x, p.y);
}

INSTANTIATE_TEST_SUITE_P(Packed, CollisionGame, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Source" : "Bytecode"; });

}  // namespace
