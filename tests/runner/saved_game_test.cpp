// A packed game saves itself to a file and to a buffer, changes and leaves the room, and
// loads both back: each load takes effect at the start of the next step, in the saved
// room, without room-start or create events; a second file load in one step is ignored
// with a warning; garbage, a missing file, a save cut short, one of another game and a
// buffer read from where a save ended are refused with a message and change nothing.
#include "support/code_forms.h"

#include <gtest/gtest.h>

namespace {

class PackedSavedGame : public BothCodeForms {};

TEST_P(PackedSavedGame, SavesAndLoadsAsSpecified)
{
    ASSERT_TRUE(PackGame("savegame"));
    const std::string game = Game();
    gamerun::TempFolder data;
    gamerun::RunOptions options;
    options.environment = {"XDG_DATA_HOME=" + data.Path()};
    options.startupLog = true;  // its "#! GAME_SAVE" and "#! GAME_LOAD" mark each save and load
    const gamerun::Run run = gamerun::Play(game, options);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    const std::vector<std::string> expected = {
        "extra create",
        "saver create",
        "room start 0",
        "saved 1",
        // the second room, entered after the save changed everything
        "saver create",
        "room start 1",
        "asked for the load in 1, score 99",
        // the file's state in the saved room, with no create or room start
        "loaded 0 score 7 x 33 g kept instances 2 tag saved caption Kept:  steps kept 2",
        "loaded the buffer: score 7 x 33",
        "after the refusals: 0 score 7 x 33",
    };
    EXPECT_EQ(run.GameLog(), expected) << run.output;
    std::string missing;
    EXPECT_TRUE(gamerun::InOrder(run.Lines(),
                                 {
                                     "#! GAME_SAVE",
                                     "#! GAME_SAVE",
                                     "WARNING: Load game being ignored due to load game already queued",
                                     "| asked for the load in 1, score 99",
                                     "#! GAME_LOAD",
                                     "#! GAME_LOAD",
                                     "Load game failed: the saved game is refused: it has version 1296911693, not 850",
                                     "Load game failed: there is no saved game \"missing.sav\"",
                                     "Load game failed: the saved game is refused: its global variables are damaged",
                                     "Load game failed: the saved game is refused: it belongs to another game (id "
                                     "999, this game 2024)",
                                     "Load game failed: the saved game is refused: it is empty",
                                 },
                                 &missing))
        << missing << "\n"
        << run.output;
}

INSTANTIATE_BOTH_CODE_FORMS(PackedSavedGame);

}  // namespace
