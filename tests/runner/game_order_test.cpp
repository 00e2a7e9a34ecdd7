// A packed game played by the runner: the events of a room start, of every step and of the
// game's end in their order, a room change from the begin step, and the end of the game.
#include "support/code_forms.h"
#include "support/game_run.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The game is packed and played once per code form; the cases read the same run.
class GameOrder : public testing::TestWithParam<bool> {
protected:
    struct Played {
        gamerun::TempFolder folder;
        gamerun::Run run;
    };
    static void TearDownTestSuite()
    {
        for (Played*& played : s_Played) {
            delete played;
            played = nullptr;
        }
    }
    Played& Game() const
    {
        Played*& played = s_Played[GetParam() ? 1 : 0];
        if (played == nullptr) {
            played = new Played();
            std::vector<std::string> extra;
            if (GetParam()) extra.push_back("--source");
            EXPECT_EQ(gamerun::Pack(gamerun::GameProject("order"), File(), extra), "");
            // With the runner's own log, whose lines mark where the game's fall.
            gamerun::RunOptions logged;
            logged.startupLog = true;
            played->run = gamerun::Play(File(), logged);
        }
        return *played;
    }
    std::string File() const { return s_Played[GetParam() ? 1 : 0]->folder.Path() + "/game.ios"; }
    const gamerun::Run& Run() const { return Game().run; }

    static Played* s_Played[2];
};

GameOrder::Played* GameOrder::s_Played[2] = {};

TEST_P(GameOrder, TheGameRunsItsRoomsAndStepsInOrderAndEnds)
{
    ASSERT_FALSE(Run().timedOut);
    EXPECT_EQ(Run().exitStatus, 0) << Run().output << Run().errors;
    // Every line the game printed, in order and nothing else.
    const std::vector<std::string> expected = {
        // The first room: creation code, then the create event (the default order), the
        // game start, the room's code, the room start and the room's first drawing.
        "instance code",
        "create",
        "game start",
        "room_first code",
        "room start",
        "draw 0",
        // One whole step: begin step, alarms, step, end step, draw.
        "begin step 1",
        "alarm 0 step 1",
        "step 1",
        "end step 1",
        "draw 1",
        // The begin step goes to the next room: nothing later of that step runs.
        "begin step 2",
        "room end",
        // The second room: no game start this time.
        "create",
        "room_second code",
        "room start",
        "draw 2",
        "begin step 3",
        "alarm 0 step 3",
        "step 3",
        "end step 3",
        "draw 3",
        // game_end() in the step event ends the step there; room end and game end once.
        "begin step 4",
        "step 4",
        "room end",
        "game end",
    };
    EXPECT_EQ(Run().GameLog(), expected) << Run().output;
}

TEST_P(GameOrder, TheRunEndsAfterTheMainLoopWithTheGamesEnd)
{
    std::string missing;
    EXPECT_TRUE(gamerun::InOrder(
        Run().Lines(),
        {"StartGame()", "| room start", "StartGame() - DONE", "Entering main loop.", "| begin step 1", "| game end"},
        &missing))
        << missing << "\n"
        << Run().output;
    const std::vector<std::string> log = Run().GameLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "game start"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "game end"), 1);
}

// Of the four steps, the one that leaves the room from its begin step is not presented:
// the window shows three frames (the last one, of the step that ends the game, included).
TEST_P(GameOrder, AStepThatChangesTheRoomPresentsNoFrame)
{
    // Game() packs the game (and plays it once) the first time: before File() reads its folder.
    const std::string folder = Game().folder.Path();
    const std::string game = File();
    auto presents = [&](int frame) {
        gamerun::RunOptions options;
        options.capturePath = folder + "/frame" + std::to_string(frame) + ".png";
        options.captureFrame = frame;
        gamerun::Run run = gamerun::Play(game, options);
        EXPECT_EQ(run.exitStatus, 0) << run.output;
        return gamerun::ReadPicture(options.capturePath).width > 0;
    };
    EXPECT_TRUE(presents(3));
    EXPECT_FALSE(presents(4));
}

class GamePersistence : public BothCodeForms {};

// A persistent instance goes with the game from room to room with its state, and a
// persistent room entered again keeps its instances and runs no creation again.
TEST_P(GamePersistence, PersistentInstancesTravelAndPersistentRoomsResume)
{
    ASSERT_TRUE(PackGame("persistence"));
    gamerun::Run run = gamerun::Play(Game());
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    const std::vector<std::string> expected = {
        // The creation pass takes the room's list from its last instance to its first.
        "local create a",
        "keeper create",
        "keeper room start 1",
        "local room start a",
        "keeper begin 1",
        "keeper room end",
        "local room end a",
        // The keeper arrives with its state and is not created again.
        "local create b",
        "keeper room start 2",
        "local room start b",
        "keeper begin 2",
        "keeper room end",
        "local room end b",
        // The first room resumes with its own instance: no create, but a room start.
        "keeper room start 3",
        "local room start a",
        "keeper begin 3",
        "keeper room end",
        "local room end a",
        "keeper game end",
    };
    EXPECT_EQ(run.GameLog(), expected) << run.output;
}

// Instances are freed as they go (destroyed, or left behind in a room that is not
// persistent, deactivated or not) and new ones take their places: no id of a freed
// instance finds one again, each new instance keeps its own variables, the walks keep
// their order, and the persistent instance that makes them all keeps its own.
TEST_P(GamePersistence, InstancesMadeWhereFreedOnesWereKeepTheirOwnState)
{
    ASSERT_TRUE(PackGame("instance_slots"));
    gamerun::Run run = gamerun::Play(Game());
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    const std::vector<std::string> expected = {
        // 35 of the 70 first items freed and 35 made, two changed into another object and
        // deactivated: the odd tags of 1 to 69 but 3, and 1000 to 1034 but 1001.
        "step 1 room_a items 68 tags 35816 newest first 1 others 0 ids alive 68 keeper kept",
        // The first room's items freed; the next room's two (tags 100 and 101) and 80 new.
        "step 2 room_b items 82 tags 163361 newest first 1 others 0 ids alive 80 keeper kept",
        "step 3 room_c items 0 tags 0 newest first 1 others 0 ids alive 0 keeper kept",
    };
    EXPECT_EQ(run.GameLog(), expected) << run.output;
}

// Depth changes made in a room's end events take effect before the room's
// instances are freed or carried on to the next room.
TEST_P(GamePersistence, ChangesMadeAsARoomEndsAreAppliedBeforeItsInstancesGo)
{
    ASSERT_TRUE(PackGame("room_end_changes"));
    gamerun::Run run = gamerun::Play(Game());
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    const std::vector<std::string> expected = {
        "keeper step 1 depth -1", "keeper room end", "local room end", "keeper step 2 depth 3", "keeper room end",
    };
    EXPECT_EQ(run.GameLog(), expected) << run.output;
}

INSTANTIATE_BOTH_CODE_FORMS(GameOrder);
INSTANTIATE_BOTH_CODE_FORMS(GamePersistence);

// A restart ends the game and starts it afresh in the same frame: the persistent room
// left behind and the persistent instance are not kept, so the first room and its
// instances are created again; no global variable stays (the game counts its runs in a
// file).
TEST(GameRestart, TheGameStartsAgainFromFreshRooms)
{
    gamerun::TempFolder folder;
    const std::string game = folder.Path() + "/game.ios";
    for (bool source : {false, true}) {
        SCOPED_TRACE(source ? "source" : "bytecode");
        ASSERT_EQ(gamerun::Pack(gamerun::GameProject("restart"), game,
                                source ? std::vector<std::string>{"--source"} : std::vector<std::string>{}),
                  "");
        gamerun::RunOptions options;
        options.environment = {"XDG_DATA_HOME=" + folder.Path() + (source ? "/source" : "/bytecode")};
        gamerun::Run run = gamerun::Play(game, options);
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
        const std::vector<std::string> expected = {
            "local create a",    "keeper create, game 1", "game start",
            "keeper room start", "keeper begin 1",        "local create b",
            "keeper room start", "keeper begin 2",        "game end",
            "local create a",    "keeper create, game 2", "game start",
            "keeper room start", "keeper begin 1",        "game end",
        };
        EXPECT_EQ(run.GameLog(), expected) << run.output;
    }
}

}  // namespace
