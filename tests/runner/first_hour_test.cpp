// A newcomer's first game, packed as bytecode and as source: two rooms, a sprite, key
// events named by vk_ constants and letters, events whose code is empty or only comments,
// a script that sums any number of arguments, and the title and options that gamepack
// writes into options.ini beside the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/game_run.h"

namespace {

class FirstHour : public testing::TestWithParam<bool> {};

TEST_P(FirstHour, PacksPlaysAndTitlesItself)
{
    gamerun::TempFolder folder;
    const std::string game = folder.Path() + "/first.ios";
    std::vector<std::string> extra;
    if (GetParam()) extra.push_back("--source");
    ASSERT_EQ(gamerun::Pack(gamerun::GameProject("first_hour"), game, extra), "");
    // Only bytecode needs the debug-information file for its lines.
    EXPECT_EQ(std::filesystem::exists(folder.Path() + "/first.kvdebug"), !GetParam());
    std::ifstream ini(folder.Path() + "/options.ini");
    const std::string options((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
    EXPECT_NE(options.find("[Mac]\r\n"), std::string::npos) << options;
    EXPECT_NE(options.find("DisplayName=My First Game\r\n"), std::string::npos) << options;
    EXPECT_NE(options.find("Copyright=(c) a newcomer\r\n"), std::string::npos) << options;
    EXPECT_NE(options.find("MajorVersion=1\r\n"), std::string::npos) << options;

    gamerun::RunOptions run;
    run.environment.push_back("XDG_DATA_HOME=" + folder.Path() + "/data");
    const gamerun::Run played = gamerun::Play(game, run);
    ASSERT_FALSE(played.timedOut);
    EXPECT_EQ(played.exitStatus, 0) << played.output << played.errors;
    EXPECT_EQ(played.GameLog(), (std::vector<std::string>{"title", "F11 held", "A released", "space pressed",
                                                          "sum 5 abc", "sum 5 abc", "in room_play with 2 dots"}))
        << played.output;
    EXPECT_EQ(played.output.find("ERROR"), std::string::npos) << played.output;
}

std::string Packing(const testing::TestParamInfo<bool>& info) { return info.param ? "Source" : "Bytecode"; }
INSTANTIATE_TEST_SUITE_P(Packed, FirstHour, testing::Values(false, true), Packing);

}  // namespace
