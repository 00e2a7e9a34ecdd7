// The runner program starting up: its transcript in order, the command line taken as the
// process arguments are, and the games it cannot play ending it with a failure status.
#include "support/game_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using gamerun::Play;
using gamerun::RunOptions;

namespace {

namespace fs = std::filesystem;

class RunnerStartup : public testing::Test {
protected:
    void SetUp() override
    {
        m_Game = m_Folder.Path() + "/game.ios";
        ASSERT_EQ(gamerun::Pack(gamerun::GameProject("startup"), m_Game), "");
    }

    std::vector<char> GameBytes() const
    {
        std::ifstream in(m_Game, std::ios::binary);
        return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    std::string Write(const std::string& name, const std::vector<char>& bytes) const
    {
        const std::string path = m_Folder.Path() + "/" + name;
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    gamerun::TempFolder m_Folder;
    std::string m_Game;
};

bool Has(const gamerun::Run& run, const std::string& line)
{
    const std::vector<std::string> lines = run.Lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(RunnerStartup, PrintsTheStartUpTranscriptInOrder)
{
    gamerun::Run run = Play(m_Game);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    const std::vector<std::string> transcript = {
        "",
        "***************************************",
        "*     Kavo Games Mac Runner V0.1      *",
        "***************************************\t ",
        "CommandLine: -game " + m_Game + " -game " + m_Game,
        "RunnerLoadGame: " + m_Game,
        "Get Resolution",
        "InitTSLFunctions",
        // the high scores of the game's save folder are read first
        "Reading highscore file",
        "finished reading HighScores!!",
        "Game..Math..Graphic..Action..File..Resource..Interaction..3D..Particle..Misc..DS..Sound..DPlay.."
        "Physics..Gamepad..Buffers..Networking..Kavo..Fini",
        "Create Window",
        "Init Graphics",
        "IO Init",
        "Process Messages",
        "Splash!",
        "Start Frame",
        "Part Create Textures",
        "Debug Init Remote Interface",
        "VM Init",
        "Create Score Form",
        "Create Load Form",
        "Create Error Form",
        "Do The Work",
        "LoadGameData()",
        "PrepareGame()",
        "Finished PrepareGame() ",
        "Run_Start",
        "StartGame()",
        "StartGame() - DONE",
        "**********************************.",
        "Entering main loop.",
        "**********************************.",
    };
    std::string missing;
    EXPECT_TRUE(gamerun::InOrder(run.Lines(), transcript, &missing))
        << "missing or out of order: \"" << missing << "\"\n"
        << run.output;
    // The memory manager's line follows the command line.
    const std::vector<std::string> lines = run.Lines();
    const auto highScores = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("HighScore..filename = /", 0) == 0 && line.size() > 12 &&
               line.compare(line.size() - 12, 12, "/hiscore.dat") == 0;
    });
    EXPECT_NE(highScores, lines.end()) << "the high-score file of the save folder";
    auto command = std::find(lines.begin(), lines.end(), transcript[4]);
    ASSERT_NE(command, lines.end());
    ASSERT_NE(command + 1, lines.end());
    EXPECT_EQ((command + 1)->rfind("MemoryManager allocated: ", 0), 0u) << *(command + 1);
    // The shell's own lines go to the system log.
    EXPECT_NE(run.errors.find("Command Line = "), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("requested file - game.ios"), std::string::npos) << run.errors;
}

// Each argument is one name, whatever it holds: the file is found and played.
TEST_F(RunnerStartup, TakesEveryGamePathAsItIs)
{
    const std::string folders[] = {
        "two words", "caf\xC3\xA9 \xE2\x98\x83", "\"quoted\"", "tab\there", "semi;colon$HOME", "-game",
    };
    const std::vector<char> bytes = GameBytes();
    for (const std::string& folder : folders) {
        const std::string path = Write(folder + "/game.ios", bytes);
        gamerun::Run run = Play(path);
        EXPECT_EQ(run.exitStatus, 0) << folder << "\n" << run.output << run.errors;
        EXPECT_TRUE(Has(run, "Loaded File " + path)) << folder << "\n" << run.output;
        EXPECT_TRUE(Has(run, "Entering main loop.")) << folder;
    }
}

TEST_F(RunnerStartup, TheFirstGameNamedIsPlayed)
{
    RunOptions options;
    options.arguments = {"-game", m_Game, "-game", m_Folder.Path() + "/other.ios"};
    options.gameArgument = false;
    gamerun::Run run = Play("", options);
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    EXPECT_TRUE(Has(run, "Loaded File " + m_Game)) << run.output;
}

TEST_F(RunnerStartup, ArgumentsOfAnyLengthAreTaken)
{
    RunOptions options;
    options.arguments = {std::string(20000, 'x'), "-record", std::string(9000, 'r')};
    gamerun::Run run = Play(m_Game, options);
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_TRUE(Has(run, "Entering main loop."));
}

TEST_F(RunnerStartup, AMissingGameFileIsReportedAndEndsTheRunner)
{
    const std::string missing = m_Folder.Path() + "/no such game.ios";
    gamerun::Run run = Play(missing);
    ASSERT_FALSE(run.timedOut) << "the runner waited for the file";
    EXPECT_NE(run.exitStatus, 0);
    EXPECT_TRUE(Has(run, "Cannot find the game file " + missing)) << run.output;
    EXPECT_FALSE(Has(run, "Get Resolution"));

    // A folder is no game file either.
    gamerun::Run folder = Play(m_Folder.Path());
    EXPECT_NE(folder.exitStatus, 0);
    EXPECT_TRUE(Has(folder, "Cannot find the game file " + m_Folder.Path())) << folder.output;
}

TEST_F(RunnerStartup, ADamagedGameFileEndsTheRunnerWithAFailure)
{
    std::vector<char> bytes = GameBytes();
    std::vector<char> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
    std::vector<char> header(bytes.begin(), bytes.begin() + 64);
    struct Case {
        const char* name;
        std::vector<char> bytes;
    };
    const Case cases[] = {
        {"text.ios", {'n', 'o', 't', ' ', 'a', ' ', 'g', 'a', 'm', 'e'}},
        {"empty.ios", {}},
        {"half.ios", cut},
        {"header.ios", header},
    };
    for (const Case& c : cases) {
        gamerun::Run run = Play(Write(c.name, c.bytes));
        ASSERT_FALSE(run.timedOut) << c.name;
        EXPECT_NE(run.exitStatus, 0) << c.name << "\n" << run.output;
        EXPECT_FALSE(Has(run, "Entering main loop.")) << c.name;
    }
}

// A fatal error in game code ends the game after that phase of the step, runs the game's
// end and exits with a failure status.
TEST(RunnerAbort, AFatalErrorEndsTheGameWithAFailureStatus)
{
    gamerun::TempFolder folder;
    const std::string game = folder.Path() + "/game.ios";
    ASSERT_EQ(gamerun::Pack(gamerun::GameProject("abort"), game), "");
    gamerun::Run run = Play(game);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 1) << run.output;
    EXPECT_TRUE(Has(run, "Unexisting room number: 99")) << run.output;
    EXPECT_EQ(run.GameLog(), (std::vector<std::string>{"after the bad room", "game end"})) << run.output;
}

// Each game keeps its files in a folder of its own name, and an INI document the game left
// open is written when the game ends.
TEST(RunnerSaveArea, AGamesFilesGoToItsOwnFolderAndAnOpenIniIsWrittenAtTheEnd)
{
    gamerun::TempFolder folder;
    const std::string game = folder.Path() + "/game.ios";
    ASSERT_EQ(gamerun::Pack(gamerun::GameProject("savearea"), game), "");
    RunOptions options;
    options.environment = {"XDG_DATA_HOME=" + folder.Path() + "/data"};
    gamerun::Run run = Play(game, options);
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.errors;
    auto read = [](const std::string& path) {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(read(folder.Path() + "/data/savearea/note.txt"), "kept") << run.output;
    EXPECT_NE(read(folder.Path() + "/data/savearea/settings.ini").find("steps"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(folder.Path() + "/data/runner")) << "nothing in the runner's own folder";
}

}  // namespace
