// A packed game played by the runner, packed as bytecode and as source: a seeded scene of
// moving precise discs, solid rings and blocks and small boxes whose collision events
// move, resize, turn, destroy, create, change and deactivate instances in the middle of
// the collision pass, and which asks every collision question (points, rectangles,
// circles, ellipses and lines over objects, parents and all, what an instance would meet
// elsewhere, contact, outside and bounce moves, the motion planner's steps) every step.
// Every event and every answer it printed, in order, must be what the runner gave when
// each question walked every instance (expected.txt beside the game).
#include "support/game_run.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

std::vector<std::string> ExpectedLines()
{
    std::ifstream in(gamerun::GameProject("collision_scene") + "/expected.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class CollisionScene : public testing::TestWithParam<bool> {};

TEST_P(CollisionScene, EventsAndAnswersComeInTheirOrder)
{
    const std::vector<std::string> expected = ExpectedLines();
    ASSERT_GT(expected.size(), 1000u);
    gamerun::TempFolder folder;
    const std::string game = folder.Path() + "/game.ios";
    std::vector<std::string> extra;
    if (GetParam()) extra.push_back("--source");
    ASSERT_EQ(gamerun::Pack(gamerun::GameProject("collision_scene"), game, extra), "");
    const gamerun::Run run = gamerun::Play(game);
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.errors;
    const std::vector<std::string> log = run.GameLog();
    // The first line that differs, with its neighbours, says more than two long lists.
    size_t at = 0;
    while (at < log.size() && at < expected.size() && log[at] == expected[at]) ++at;
    if (at < log.size() || at < expected.size()) {
        std::string context;
        for (size_t i = at > 3 ? at - 3 : 0; i < at + 3 && i < expected.size(); ++i)
            context += (i == at ? "> " : "  ") + expected[i] + "\n";
        ADD_FAILURE() << "line " << at + 1 << " differs: printed \"" << (at < log.size() ? log[at] : "(nothing)")
                      << "\"; expected around it:\n"
                      << context;
    }
    EXPECT_EQ(log.size(), expected.size());
}

INSTANTIATE_TEST_SUITE_P(Packed, CollisionScene, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Source" : "Bytecode"; });

}  // namespace
