// A packed game's draw event as the window shows it: sprite frames, origin, scale,
// rotation, blend and frame numbers that wrap, backgrounds tiled and stretched, and text
// in a packed glyph-image font (line breaks, "\#", alignment, gradient, scale, wrap) and in
// the built-in debug font.
#include "support/code_forms.h"
#include "support/game_run.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Colours are written as 0xAABBGGRR, with red in the lowest byte and alpha in the highest, so pure
// red is 0xFF0000FF and pure blue 0xFFFF0000.
constexpr uint32_t kRed = 0xFF0000FF, kGreen = 0xFF00FF00, kBlue = 0xFFFF0000, kWhite = 0xFFFFFFFF;

// The floor under everything: 8 x 8 tiles anchored at x = 2, grey on their left half and
// navy on their right.
uint32_t Floor(int x) { return ((x - 2) % 8 + 8) % 8 < 4 ? 0xFF282828 : 0xFF500000; }

// Compares channel by channel because a whole-number difference would weigh blue far above red.
// The tolerance is inclusive, and 0 demands identical pixels.
bool Near(uint32_t actual, uint32_t expected, int tolerance)
{
    // The shifts 0, 8, 16 and 24 cover alpha too. Both bytes become int before the subtraction,
    // since an unsigned 0x10 - 0x20 would wrap round instead of giving -16.
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((actual >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

class ResourceDrawing : public BothCodeForms {};

TEST_P(ResourceDrawing, SpritesBackgroundsAndTextOfAPackedGame)
{
    gamerun::TempFolder folder;
    ASSERT_TRUE(PackGame("resources"));
    const std::string game = Game();
    gamerun::RunOptions options;
    options.capturePath = folder.Path() + "/window.png";
    options.captureFrame = 5;
    gamerun::Run run = gamerun::Play(game, options);
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.errors;
    const gamerun::Picture window = gamerun::ReadPicture(options.capturePath);
    // The size is asserted before any pixel is read: the probes go as far as (159, 119), the last
    // pixel of a 160 x 120 picture.
    ASSERT_EQ(window.width, 160) << run.output;
    ASSERT_EQ(window.height, 120);

    struct Probe {
        const char* what;
        int x, y;
        // Zero is free to act as the marker because each real colour here has alpha 0xFF.
        uint32_t colour;  // 0: the floor there
        int tolerance = 0;
    };
    // Probes inside a shape are paired with ones just past its edge, which pins its size as well
    // as its place. The 4 x 4 frame scaled 2 x 3 from (96, 24) ends at 96 + 8 - 1 = 103 and 24 +
    // 12 - 1 = 35, so x = 104 and y = 36 must show the floor. With three frames, 4 and -5 both
    // wrap to 1, and -1 wraps to 2.
    const Probe probes[] = {
        {"frame 0 about its origin", 8, 8, kRed},
        {"frame 0's far corner", 11, 11, kRed},
        {"right of frame 0", 12, 11, 0},
        {"left of frame 0", 7, 8, 0},
        {"frame 4 wraps to 1", 29, 9, kGreen},
        {"frame -5 wraps to 1", 49, 9, kGreen},
        {"frame -1 wraps to 2", 71, 9, kBlue},
        {"scaled 2 x 3 from (96, 24)", 96, 24, kBlue},
        {"scaled, far corner", 103, 35, kBlue},
        {"right of the scaled frame", 104, 30, 0},
        {"left of the scaled frame", 95, 30, 0},
        {"below the scaled frame", 100, 36, 0},
        {"turned a quarter: up from the origin", 130, 26, kRed},
        {"turned, far corner", 131, 29, kRed},
        {"right of the turned bar", 132, 28, 0},
        {"below the turned bar", 130, 30, 0},
        {"white blended lime", 141, 11, kGreen},
        {"stretched: left half", 10, 30, kRed},
        {"stretched: left half, bottom", 17, 61, kRed},
        {"stretched: right half", 18, 30, kBlue},
        {"stretched: right half, bottom", 25, 61, kBlue},
        {"right of the stretched background", 26, 30, 0},
        {"below the stretched background", 10, 62, 0},
        {"floor at the room's corner", 0, 0, 0},
        {"floor at the other corner", 159, 119, 0},
        {"A of A#B", 40, 70, kWhite},
        {"A's far corner", 44, 76, kWhite},
        {"right of A", 45, 73, 0},
        {"B on the next line", 40, 77, kWhite},
        {"B's far corner", 42, 83, kWhite},
        {"right of B", 43, 80, 0},
        {"A of A\\#", 64, 73, kWhite},
        {"between A and the '#'", 65, 73, 0},
        {"the literal '#'", 66, 73, kWhite},
        {"right of the '#'", 67, 73, 0},
        {"right-aligned A ends at x - 2", 88, 73, kWhite},
        {"right-aligned A starts at x - 6", 84, 73, kWhite},
        {"left of the right-aligned A", 83, 73, 0},
        {"right of the right-aligned A", 89, 73, 0},
        {"gradient starts red", 100, 73, kRed, 80},
        {"gradient ends blue", 110, 73, kBlue, 80},
        {"scaled A", 120, 90, kWhite},
        {"scaled A's far corner", 129, 103, kWhite},
        {"right of the scaled A", 130, 95, 0},
        {"below the scaled A", 120, 104, 0},
        {"wrapped: AA on the first line", 50, 101, kWhite},
        {"wrapped: AA on the second line", 40, 102, kWhite},
        {"wrapped: the second line's end", 50, 108, kWhite},
        {"wrapped: nothing past AA", 51, 98, 0},
    };
    for (const Probe& p : probes) {
        // The floor varies only with x. At x = 12 the offset into the tile is 2, so grey; at x = 0
        // it is -2, brought up to 6, so navy.
        const uint32_t expected = p.colour ? p.colour : Floor(p.x);
        EXPECT_TRUE(Near(window.At(p.x, p.y), expected, p.tolerance))
            << p.what << " at (" << p.x << ", " << p.y << "): " << std::hex << window.At(p.x, p.y) << " is not "
            << expected;
    }

    // "Hi" in the debug font at (70, 100), glyphs 11 x 13: lit inside the two glyph boxes,
    // the floor everywhere around them.
    int inside = 0, outside = 0;
    // The scan stays between the wrapped text, which ends at x = 50, and the scaled A, which
    // starts at x = 120; a wider range would count their pixels as stray ones.
    for (int y = 90; y < 120; ++y)
        for (int x = 56; x < 118; ++x) {
            if (window.At(x, y) == Floor(x)) continue;
            // Two glyphs cover x 70 to 91 and y 100 to 112; the bounds allow one more pixel on
            // each side.
            if (x >= 69 && x <= 92 && y >= 99 && y <= 113)
                ++inside;
            else
                ++outside;
        }
    // A lower bound only, so the glyphs' exact shapes are left open while a missing text still
    // fails.
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
}

INSTANTIATE_BOTH_CODE_FORMS(ResourceDrawing);

}  // namespace
