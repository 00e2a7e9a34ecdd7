// Frame pacing in the real runner, read from its frame log (RUNNER_FRAME_TIMES): frames are
// never due sooner than the room speed allows, and each is shown only once its wait has
// ended, which is at most 2 ms (the time its swap is expected to take) before it is due.
// No upper bound is checked: a loaded machine may make any frame late.
#include "support/game_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

struct FrameTimes {
    uint64_t due = 0, woke = 0, shown = 0;
};

std::vector<FrameTimes> ReadFrameLog(const std::string& path)
{
    std::vector<FrameTimes> frames;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        FrameTimes f;
        if (fields >> f.due >> f.woke >> f.shown) frames.push_back(f);
    }
    return frames;
}

TEST(FramePacing, FramesAreDueAtTheRoomSpeedAndShownAfterTheirWait)
{
    gamerun::TempFolder folder;
    const std::string project = folder.Path() + "/pacing";
    std::filesystem::create_directories(project);
    // Room speed 30, twelve steps; the second room (speed 50) is entered at step 6 and its
    // frames are paced at its own speed.
    std::ofstream(project + "/game.json") << R"({ "name": "pacing",
      "objects": { "obj_count": { "persistent": true, "events": {
        "create": { "code": "global.steps = 0;" },
        "step": { "code": "global.steps += 1; if (global.steps == 6) room_goto_next(); if (global.steps == 12) game_end();" } } } },
      "rooms": [ { "name": "room0", "width": 64, "height": 48, "speed": 30,
                   "instances": [ { "object": "obj_count", "x": 0, "y": 0 } ] },
                 { "name": "room1", "width": 64, "height": 48, "speed": 50 } ] })";
    const std::string game = folder.Path() + "/pacing.ios";
    ASSERT_EQ(gamerun::Pack(project, game), "");
    const std::string log = folder.Path() + "/frames.txt";
    gamerun::RunOptions options;
    options.environment = {"RUNNER_FRAME_TIMES=" + log};
    const gamerun::Run run = gamerun::Play(game, options);
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.errors;

    const std::vector<FrameTimes> frames = ReadFrameLog(log);
    // The step that changes the room is not shown, nor is the one that ends the game.
    ASSERT_GE(frames.size(), 9u) << run.output;
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_GE(frames[i].woke + 2000, frames[i].due);
        EXPECT_GE(frames[i].shown, frames[i].woke);
        if (i == 0) continue;
        // Frames 0-4 are room0's (30 a second); from the change on, room1's (50 a second).
        const uint64_t period = i < 5 ? 1000000 / 30 : 1000000 / 50;
        EXPECT_GE(frames[i].due - frames[i - 1].due + 1, period);
    }
}

}  // namespace
