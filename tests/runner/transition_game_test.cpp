// A packed game that changes between a red and a blue room 21 times, each change with the
// next built-in transition kind: the window half-way through every transition shows the
// kind's picture of the two rooms, in bytecode and in source form.
#include "support/code_forms.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kRed = 0xFF0000FF, kBlue = 0xFFFF0000, kBlack = 0xFF000000;

bool Near(uint32_t actual, uint32_t expected, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((actual >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

// What a place of the window shows half-way: the room being left, the room being
// entered, the two blended, or black.
enum Shows { Old, New, Mix, Black };
struct Place {
    float x, y;  // fractions of the window
    Shows shows;
};

// The frames (counted from 1) of each change: two steps in a room, then the change, whose
// transition of 4 steps shows the fractions 0, 1/4, 1/2, 3/4 and 1 in five frames.
int HalfWayFrame(int kind) { return 6 * kind - 2; }

class TransitionGame : public BothCodeForms {};

TEST_P(TransitionGame, EveryBuiltInKindDrawsBetweenTheTwoRooms)
{
    // Half-way (4 steps, fraction 1/2) in a 64 x 48 room.
    const std::vector<Place> halves[] = {
        {},
        {{0.25f, 0.5f, New}, {0.75f, 0.5f, Old}},  // reveal from the left
        {{0.25f, 0.5f, Old}, {0.75f, 0.5f, New}},
        {{0.5f, 0.25f, New}, {0.5f, 0.75f, Old}},
        {{0.5f, 0.25f, Old}, {0.5f, 0.75f, New}},
        {{0.5f, 0.5f, New}, {0.1f, 0.1f, Old}, {0.9f, 0.9f, Old}},  // from the centre
        {{0.25f, 0.5f, New}, {0.75f, 0.5f, Old}},                   // shift
        {{0.25f, 0.5f, Old}, {0.75f, 0.5f, New}},
        {{0.5f, 0.25f, New}, {0.5f, 0.75f, Old}},
        {{0.5f, 0.25f, Old}, {0.5f, 0.75f, New}},
        {{0.125f, 0.5f, New}, {0.375f, 0.5f, Old}, {0.625f, 0.5f, New}, {0.875f, 0.5f, Old}},  // interlace
        {{0.125f, 0.5f, New}, {0.375f, 0.5f, Old}, {0.625f, 0.5f, New}, {0.875f, 0.5f, Old}},
        {{0.5f, 0.125f, New}, {0.5f, 0.375f, Old}, {0.5f, 0.625f, New}, {0.5f, 0.875f, Old}},
        {{0.5f, 0.125f, New}, {0.5f, 0.375f, Old}, {0.5f, 0.625f, New}, {0.5f, 0.875f, Old}},
        {{0.25f, 0.5f, New}, {0.75f, 0.5f, Old}},  // push
        {{0.25f, 0.5f, Old}, {0.75f, 0.5f, New}},
        {{0.5f, 0.25f, New}, {0.5f, 0.75f, Old}},
        {{0.5f, 0.25f, Old}, {0.5f, 0.75f, New}},
        {{0.5f, 0.5f, New}, {0.04f, 0.04f, Old}, {0.96f, 0.96f, Old}},  // rotate
        {{0.5f, 0.5f, New}, {0.04f, 0.04f, Old}, {0.96f, 0.96f, Old}},
        {{0.5f, 0.5f, Mix}, {0.1f, 0.9f, Mix}},      // blend
        {{0.5f, 0.5f, Black}, {0.1f, 0.9f, Black}},  // fade out, then in: black half-way
    };
    gamerun::TempFolder folder;
    ASSERT_TRUE(PackGame("transitions"));
    gamerun::RunOptions options;
    options.capturePath = folder.Path() + "/window.png";
    for (int kind = 1; kind <= 21; ++kind) options.captureFrames.push_back(HalfWayFrame(kind));
    const gamerun::Run run = gamerun::Play(Game(), options);
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.errors;
    EXPECT_EQ(run.GameLog(), std::vector<std::string>{"played 21 transitions, kind now 0"});

    for (int kind = 1; kind <= 21; ++kind) {
        const std::string file = gamerun::CapturedFrame(options.capturePath, HalfWayFrame(kind), options.captureFrames);
        const gamerun::Picture window = gamerun::ReadPicture(file);
        ASSERT_GT(window.width, 0) << "no frame for kind " << kind;
        // Odd kinds leave the red room, even kinds the blue one.
        const uint32_t old = kind % 2 ? kRed : kBlue, entered = kind % 2 ? kBlue : kRed;
        for (const Place& p : halves[kind]) {
            const int x = int(p.x * float(window.width)), y = int(p.y * float(window.height));
            const uint32_t colour = window.At(x, y);
            const uint32_t expected = p.shows == Old   ? old
                                      : p.shows == New ? entered
                                      : p.shows == Mix ? 0xFF800080
                                                       : kBlack;
            EXPECT_TRUE(Near(colour, expected, p.shows == Mix ? 3 : 0))
                << "kind " << kind << " at (" << p.x << ", " << p.y << "): " << std::hex << colour << " is not "
                << expected;
        }
    }
}

INSTANTIATE_BOTH_CODE_FORMS(TransitionGame);

}  // namespace
