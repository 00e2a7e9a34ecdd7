// A packed game that asks about and changes its paths, timelines, objects and rooms while
// it runs: getters, setters, copies, merges and deletes of every kind, missing resources
// and their messages, names of resources made at run time, the lookups by name over every
// kind, the cycle check of the parent relation, resources deleted by their own code, and
// rooms made at run time that are then entered and shown. Packed as bytecode and as source.
#include "support/game_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint32_t kBlack = 0xFF000000, kRed = 0xFF0000FF, kGreen = 0xFF00FF00, kBlue = 0xFFFF0000;

// What the game logs ("| " lines, here without the marker), in order.
const std::vector<std::string> kLog = {
    // Paths of the game file, and one made at run time.
    "square pth_square 4 400 0 1 4",
    "square point 99 0 0 1",
    "line 0 100 25 100 0 75",
    "missing path 0 <undefined> <undefined> -1 -1 -1 -1",
    "added 3 __newpath3 1 0 0 1 4 0 100",
    "kind 5 0",
    "kind 1, precision 12 1 8",
    "precision -3, closed 0.4 0 0",
    "closed 0.5 1",
    "inserted 4 -10 20",
    "changed 3 5 5 20",
    "reversed 20 100 5 20",
    "cleared 0 0 1",
    "duplicate 4 __newpath4 4 400",
    "rotated 0 100 0 0",
    "mirrored 100 0",
    "rescaled 150 -50 100",
    "shifted and flipped 160 95 -5",
    "appended to itself 8 160",
    "assigned to itself 8",
    "assigned 2 0 100",
    "duplicate of none 0",
    "delete 1 0 <undefined>",
    "delete again 0",
    "next path 5",
    "assigned into the emptied slot 1 4 []",
    // Timelines: a deleted one moves the later ones down one index.
    "timelines tl_a tl_b 1 0 <undefined> -1",
    "delete tl_b 1 tl_c 1 0",
    "delete none 0",
    // Objects and the parent relation.
    "box obj_box 1 0 1 5 0 -1 -1",
    "missing object 0 <undefined> <undefined> -1 -1 -1",
    "ancestors 1 0 0 1",
    "parent after refusals -1",
    "parent removed -1 0",
    "base user0 on obj_grand",  // only once the parent is back
    "added object 1 1 -1 1 0 -1",
    "parent -0.5 0",
    "set object -2 1 0 1 12345 1",
    "its instance -2 1 0 12345",
    "base user0 on __newobject10",
    "base user0 on obj_child",  // clearing an event leaves its handler
    "delete object 1 0 <undefined>",
    "delete again 0",
    "doomed create went on, object exists 0",
    "doomed 0 0",
    // Lookups by name: the first kind holding the name, then the constants.
    "index 1 1 1 1 1 1 1 1 1",
    "type 0 1 2 4 5 7 8 6 3",
    "shadowed 8 0 0 5",
    "constants 42 -1 255 -1",
    "no match -1 -1 -1 -1",
    "made names 4 5 -1 0",
    // Rooms made at run time.
    "room added 1 1 1 3 1",
    "missing room 0 <undefined> <undefined> -1",
    "stored instance id 1 1",
    "tiles 1 -1",
    "tile of no background and no room -1",
    "tile of no background 0 0",
    "duplicate of none 0",
    "assigned room holds its instances out of play 1",
    // The timelines run: moment 10 was cleared; moment 20 clears itself and rewinds.
    "tl_a moment 0",
    "tl_c deleted itself: 0",
    "tl_a moment 20 cleared itself",
    "tl_a moment 0",
    // The rooms entered: the new room, its duplicate (own width, shared stored lists), the
    // room assigned from room_src, and the new room again with the width set while it ran.
    "entered 0 64 48 made at run time 3 1 1 1",
    "layers and views 0 640 480 640 0 0 1 1 0",  // the defaults
    "width after setting it while running 64",
    "entered 1 80 48 made at run time 3 1 1 1",
    "layers and views 1 40 24 80 1 1 1 0 1",
    "entered 2 100 50  1 1 0 0",
    "entered 3 72 48 made at run time 3 1 1 1",
    // The kept first room again: its instance of the object deleted meanwhile lives on,
    // counted by no object.
    "victim deleted 0",
    "back in room0 0 1",
};

// The messages among the log lines, each where the game's code met it.
const std::vector<std::string> kMessages = {
    "| appended to itself 8 160",
    "ERROR: Can not assign a path to itself!",
    "Error assigning a path.",
    "| assigned to itself 8",
    "Error assigning a path.",
    "Error assigning a path.",
    "Trying to duplicate non-existing path.",
    "| duplicate of none 0",
    "Appending to non-existing path.",
    "Appending a non-existing path.",
    "| delete 1 0 <undefined>",
    "Trying to delete non-existing path.",
    "| delete again 0",
    "timeline_moment_add :: deprecated function",
    "| delete tl_b 1 tl_c 1 0",
    "Trying to delete non-existing timeline.",
    "| ancestors 1 0 0 1",
    "Creating a cycle in the parent relation.",
    "Creating a cycle in the parent relation.",
    "Setting a non-existing parent.",
    "| parent after refusals -1",
    "object_event_add :: deprecated function",
    "| delete object 1 0 <undefined>",
    "Trying to delete non-existing object.",
    "| delete again 0",
    "| tiles 1 -1",
    "Background does not exist.",
    "| tile of no background and no room -1",
    "Background does not exist.",
    "| tile of no background 0 0",
    "Trying to duplicate non-existing room.",
    "| duplicate of none 0",
    "| assigned room holds its instances out of play 1",
    "Error assigning a room.",
    "Error assigning a room.",
    "| tl_a moment 0",
};

class ResourceKinds : public testing::TestWithParam<bool> {};

TEST_P(ResourceKinds, APackedGameChangesItsResourcesWhileItRuns)
{
    gamerun::TempFolder folder;
    const std::string game = folder.Path() + "/game.ios";
    std::vector<std::string> extra;
    if (GetParam()) extra.push_back("--source");
    ASSERT_EQ(gamerun::Pack(gamerun::GameProject("resource_kinds"), game, extra), "");
    gamerun::RunOptions options;
    options.arguments = {"-noerrors"};  // the messages are printed and the game goes on
    options.capturePath = folder.Path() + "/window.png";
    options.captureFrame = 46;  // the first frame of the room made at run time
    gamerun::Run run = gamerun::Play(game, options);
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.errors;
    EXPECT_EQ(run.GameLog(), kLog) << run.output;
    std::string missing;
    EXPECT_TRUE(gamerun::InOrder(run.Lines(), kMessages, &missing)) << missing << "\n" << run.output;

    // The room made with room_add: black, two stored boxes (the third stored into its
    // duplicate, which shares its lists), a tile of the red half of bg_halves and a tile of
    // its blue half stretched twice as wide.
    const gamerun::Picture window = gamerun::ReadPicture(options.capturePath);
    ASSERT_EQ(window.width, 64) << run.output;
    ASSERT_EQ(window.height, 48);
    struct Probe {
        const char* what;
        int x, y;
        uint32_t colour;
    };
    const Probe probes[] = {
        {"room colour", 1, 1, kBlack},
        {"box stored at (10.9, 10.9), truncated", 10, 10, kGreen},
        {"its far corner", 13, 13, kGreen},
        {"right of it", 14, 10, kBlack},
        {"second box", 20, 10, kGreen},
        {"box stored into the duplicate", 30, 30, kGreen},
        {"red tile", 30, 20, kRed},
        {"red tile's far corner", 33, 27, kRed},
        {"right of the red tile", 34, 20, kBlack},
        {"stretched blue tile", 40, 20, kBlue},
        {"its far corner", 47, 27, kBlue},
        {"right of it", 48, 20, kBlack},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(window.At(p.x, p.y), p.colour) << p.what << std::hex << " " << window.At(p.x, p.y);
}

INSTANTIATE_TEST_SUITE_P(BytecodeAndSource, ResourceKinds, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Source" : "Bytecode"; });

}  // namespace
