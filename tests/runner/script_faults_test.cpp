// Game code that fails or asks too much, played by the real runner: a run-time error ends
// the game through its ending, and hostile code meets the runner's limits with a clean
// error, never a signal. Each game is packed as bytecode and as source text.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/game_run.h"

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool Has(const gamerun::Run& run, const std::string& text) { return run.output.find(text) != std::string::npos; }

// Packs tests/games/<name> as bytecode, or as source text, into the folder and plays it with
// its save area in the folder.
class RunnerScriptFaults : public testing::TestWithParam<bool> {
protected:
    gamerun::Run PackAndPlay(const std::string& name, gamerun::RunOptions options = {})
    {
        const std::string game = m_folder.Path() + "/game.ios";
        std::vector<std::string> extra;
        if (GetParam()) extra.push_back("--source");
        EXPECT_EQ(gamerun::Pack(gamerun::GameProject(name), game, extra), "");
        options.environment.push_back("XDG_DATA_HOME=" + m_folder.Path() + "/data");
        return gamerun::Play(game, options);
    }
    std::string SaveFile(const std::string& game, const std::string& file) const
    {
        return ReadFile(m_folder.Path() + "/data/" + game + "/" + file);
    }

    gamerun::TempFolder m_folder;
};

// A run-time error inside a script stops that script and the event that called it, and
// the game ends through its ending: the game end event runs, the INI document it left
// open is written, and the exit status is 1.
TEST_P(RunnerScriptFaults, ARunTimeErrorEndsTheGameThroughItsEnding)
{
    gamerun::Run run = PackAndPlay("vmerror");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 1) << run.output << run.errors;
    EXPECT_TRUE(Has(run, "DoSub :: Execution Engine - Cannot operate on string type")) << run.output;
    EXPECT_EQ(run.GameLog(), (std::vector<std::string>{"failing", "game end"})) << run.output;
    EXPECT_NE(SaveFile("vmerror", "settings.ini").find("steps"), std::string::npos) << run.output;
}

std::string Packing(const testing::TestParamInfo<bool>& info) { return info.param ? "Source" : "Bytecode"; }
INSTANTIATE_TEST_SUITE_P(Packed, RunnerScriptFaults, testing::Values(false, true), Packing);

}  // namespace
