// The runner against hostile and heavy input: games whose numbers sit at the ends of the
// integers, game files that are not games, and archives that expand too far. Each run ends
// by itself with a clear message, never with a signal or a sanitizer report.
#include "support/game_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using gamerun::Play;
using gamerun::RunOptions;

namespace {

bool Has(const gamerun::Run& run, const std::string& line)
{
    const std::vector<std::string> lines = run.Lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A sprite's origin and box set to the ends of the integers (and past them) while an
// instance shows it, collides with another and is drawn: the box, the radius and the cull
// are measured without overflow, and the game goes on to its end.
TEST(HostileGame, SpriteOriginsAndBoxesAtTheEndsOfTheIntegers)
{
    for (const bool source : {false, true}) {
        SCOPED_TRACE(source ? "source" : "bytecode");
        gamerun::TempFolder folder;
        const std::string game = folder.Path() + "/game.ios";
        std::vector<std::string> extra;
        if (source) extra.push_back("--source");
        ASSERT_EQ(gamerun::Pack(gamerun::GameProject("huge_sprites"), game, extra), "");
        gamerun::Run run = Play(game);
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
        EXPECT_EQ(run.errors.find("runtime error"), std::string::npos) << run.errors;
        EXPECT_EQ(run.GameLog(), (std::vector<std::string>{"offset 2147483647 -2147483648",
                                                           "box -2147483648 2147483647", "collision", "steps 5 hit 1"}))
            << run.output;
    }
}

}  // namespace
