// A packed game's data structures and files: lists, maps, grids, stacks, queues and
// priority queues in one run, written to text, INI, map, JSON and buffer files that a second
// run of the runner reads back from the game's save folder.
#include "support/code_forms.h"
#include "support/game_run.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

class DataFilesGame : public BothCodeForms {};

TEST_P(DataFilesGame, StructuresAreWrittenAndASecondRunReadsThemBack)
{
    ASSERT_TRUE(PackGame("datafiles"));
    gamerun::TempFolder home;
    gamerun::RunOptions options;
    options.environment = {"XDG_DATA_HOME=" + home.Path()};

    gamerun::Run first = gamerun::Play(Game(), options);
    ASSERT_FALSE(first.timedOut);
    ASSERT_EQ(first.exitStatus, 0) << first.output << first.errors;
    const std::vector<std::string> written = {
        "first run",   "sorted list 1 3 5 9 ", "map Ann 7",         "grid sum 10",
        "stack top 3", "queue head a",         "priority max high", "written",
    };
    EXPECT_EQ(first.GameLog(), written) << first.output;
    std::ifstream scores(home.Path() + "/datafiles/scores.txt");
    std::stringstream text;
    text << scores.rdbuf();
    EXPECT_EQ(text.str(), "Ann 100\nBob 250") << "the text file in the save folder";

    gamerun::Run second = gamerun::Play(Game(), options);
    ASSERT_EQ(second.exitStatus, 0) << second.output << second.errors;
    const std::vector<std::string> read = {
        "second run",     "line Ann 100", "line Bob 250",    "ini 0.75 Ann default",
        "map read Ann 7", "json Ann 7",   "buffer 513 1.50", "deleted 0",
    };
    EXPECT_EQ(second.GameLog(), read) << second.output;
}

INSTANTIATE_BOTH_CODE_FORMS(DataFilesGame);

}  // namespace
