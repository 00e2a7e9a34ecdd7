// Whole-game tests that play one game packed both ways: compiled to bytecode and stored as
// source text that the runner compiles. A behaviour counts as built only when both show it.
#pragma once

#include "support/game_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class BothCodeForms : public testing::TestWithParam<bool> {
protected:
    // Packs tests/games/<project> in this case's form into game.ios of a fresh folder;
    // false (a test failure) when it does not pack.
    bool PackGame(const std::string& project)
    {
        std::vector<std::string> extra;
        if (GetParam()) extra.push_back("--source");
        const std::string message = gamerun::Pack(gamerun::GameProject(project), Game(), extra);
        EXPECT_EQ(message, "");
        return message.empty();
    }
    std::string Game() const { return m_folder.Path() + "/game.ios"; }
    // Plays the packed game with a save area of its own, so that no other run's files are
    // seen, going on past non-fatal errors (which the game reads in error_last).
    gamerun::Run PlayPastErrors(gamerun::RunOptions options = {})
    {
        options.environment.push_back("XDG_DATA_HOME=" + m_folder.Path() + "/data");
        options.arguments.push_back("-noerrors");
        return gamerun::Play(Game(), options);
    }
    // Plays as PlayPastErrors does and saves the first presented frame to WindowPicture().
    gamerun::Run PlayCapturingWindow()
    {
        gamerun::RunOptions options;
        options.capturePath = WindowPicture();
        return PlayPastErrors(options);
    }
    std::string WindowPicture() const { return m_folder.Path() + "/window.png"; }

private:
    gamerun::TempFolder m_folder;
};

#define INSTANTIATE_BOTH_CODE_FORMS(suite)                                                                             \
    INSTANTIATE_TEST_SUITE_P(                                                                                          \
        Packed, suite, testing::Values(false, true),                                                                   \
        [](const testing::TestParamInfo<bool>& info) { return std::string(info.param ? "Source" : "Bytecode"); })
