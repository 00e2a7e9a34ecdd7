// The runner program starting up: the game's own lines alone by default, its own log in
// order when asked for, the command line taken as the process arguments are (and its
// usage, and the refusal of a switch without its value), and the games it cannot play
// ending it with a failure status.
#include "support/game_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using gamerun::Play;
using gamerun::RunOptions;

namespace {

namespace fs = std::filesystem;

// Google Test builds a new fixture object for each TEST_F, so every test packs its own copy of the
// "startup" game in its own folder and may add files there without touching another test. The
// plain TESTs further down pack a different game or none, and so do without it.
class RunnerStartup : public testing::Test {
protected:
    void SetUp() override
    {
        m_Game = m_Folder.Path() + "/game.ios";
        // Pack returns an empty string on success, and any other text is shown by the failed
        // comparison. A fatal failure in SetUp also keeps the test body from running, so no test
        // plays a file that was not packed.
        ASSERT_EQ(gamerun::Pack(gamerun::GameProject("startup"), m_Game), "");
    }

    std::vector<char> GameBytes() const
    {
        std::ifstream in(m_Game, std::ios::binary);
        // Stream buffer iterators copy the bytes as they are, blanks and line ends included. A
        // file that cannot be opened gives an empty vector, not an error.
        return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    std::string Write(const std::string& name, const std::vector<char>& bytes) const
    {
        const std::string path = m_Folder.Path() + "/" + name;
        // The name may bring its own folder, as in "two words/game.ios". For a plain name such as
        // "text.ios" the parent is the test's folder, which is there already, and the call does
        // nothing.
        fs::create_directories(fs::path(path).parent_path());
        // The stream is a temporary that closes at the end of this statement, so the bytes are in
        // the file before the returned path is played. An empty vector still creates the file,
        // with length 0.
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    gamerun::TempFolder m_Folder;
    // Empty until SetUp has run, then the path of the packed game inside m_Folder.
    std::string m_Game;
};

// True when one whole line of the run equals the text. A line that merely contains it does not
// count, so callers must give the complete line, paths and punctuation included.
bool Has(const gamerun::Run& run, const std::string& line)
{
    const std::vector<std::string> lines = run.Lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Asks for the runner's own log.
RunOptions Logged(RunOptions options = {})
{
    // The options came in by value, so adding the log to them leaves the caller's own copy as it
    // was.
    options.startupLog = true;
    return options;
}

TEST_F(RunnerStartup, PrintsOnlyTheGamesOwnLinesUnlessItsLogIsAskedFor)
{
    gamerun::TempFolder home;
    RunOptions quiet;
    // A data folder of the test's own keeps the user's saved files out of the run and makes the
    // "Data path" line checked below predictable.
    quiet.environment = {"XDG_DATA_HOME=" + home.Path()};
    gamerun::Run run = Play(m_Game, quiet);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    // The full list of lines is compared, so one extra line from the runner fails the test even if
    // the game's own line is there.
    EXPECT_EQ(run.Lines(), std::vector<std::string>{"| created"}) << run.output;
    EXPECT_EQ(run.errors, "");

    // The switch and the variable both ask for it.
    for (const bool bySwitch : {true, false}) {
        RunOptions logged;
        // Only the environment is carried over. The loop's two passes then differ in one thing:
        // the first adds the -log argument, the second the RUNNER_LOG variable.
        logged.environment = quiet.environment;
        if (bySwitch)
            logged.arguments = {"-log"};
        else
            logged.environment.push_back("RUNNER_LOG=1");
        gamerun::Run loud = Play(m_Game, logged);
        EXPECT_EQ(loud.exitStatus, 0) << loud.output << loud.errors;
        std::string missing;
        // The game's "| created" has to come between two of the runner's lines, which shows that
        // both kinds of output share one stream in the order they happened.
        EXPECT_TRUE(gamerun::InOrder(loud.Lines(), {"Get Resolution", "| created", "Entering main loop."}, &missing))
            << missing << "\n" << loud.output;
        // It names the save folder the game's files go to.
        EXPECT_TRUE(Has(loud, "Data path = <" + home.Path() + "/startup>")) << loud.output;
        // A run shorter than the frame rate's first measure has no figures to show.
        EXPECT_EQ(loud.output.find("minFPS"), std::string::npos) << loud.output;
    }
}

TEST_F(RunnerStartup, PrintsTheStartUpTranscriptInOrder)
{
    gamerun::Run run = Play(m_Game, Logged());
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    // InOrder lets other lines stand between these, such as the memory manager's line checked
    // separately below. Keep the "CommandLine" entry at index 4, because the search further down
    // takes it by position.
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
    // The folder in the middle of this line depends on where the run saves, so only its ends are
    // compared: rfind with position 0 tests the start, and the last 12 characters must be
    // "/hiscore.dat".
    const auto highScores = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("HighScore..filename = /", 0) == 0 && line.size() > 12 &&
               line.compare(line.size() - 12, 12, "/hiscore.dat") == 0;
    });
    EXPECT_NE(highScores, lines.end()) << "the high-score file of the save folder";
    auto command = std::find(lines.begin(), lines.end(), transcript[4]);
    // Both asserts must come before the next check, which reads the line after the command line.
    // Without them a missing line, or one at the very end, would lead to reading past the vector.
    ASSERT_NE(command, lines.end());
    ASSERT_NE(command + 1, lines.end());
    EXPECT_EQ((command + 1)->rfind("MemoryManager allocated: ", 0), 0u) << *(command + 1);
    // The shell's own lines are in the log too.
    EXPECT_NE(run.output.find("Command Line = "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("requested file - game.ios"), std::string::npos) << run.output;
}

// Each argument is one name, whatever it holds: the file is found and played.
TEST_F(RunnerStartup, TakesEveryGamePathAsItIs)
{
    // These names hold what a shell would split, expand or strip: blanks, UTF-8 letters, quotes, a
    // tab, a semicolon and a dollar sign. The last one spells a switch, but inside a path it must
    // stay part of the name.
    const std::string folders[] = {
        "two words", "caf\xC3\xA9 \xE2\x98\x83", "\"quoted\"", "tab\there", "semi;colon$HOME", "-game",
    };
    const std::vector<char> bytes = GameBytes();
    for (const std::string& folder : folders) {
        const std::string path = Write(folder + "/game.ios", bytes);
        gamerun::Run run = Play(path, Logged());
        EXPECT_EQ(run.exitStatus, 0) << folder << "\n" << run.output << run.errors;
        // The path must come back unchanged, byte for byte, so a name cut at a blank or with its
        // quotes removed fails here.
        EXPECT_TRUE(Has(run, "Loaded File " + path)) << folder << "\n" << run.output;
        EXPECT_TRUE(Has(run, "Entering main loop.")) << folder;
    }
}

TEST_F(RunnerStartup, TheFirstGameNamedIsPlayed)
{
    RunOptions options = Logged();
    // The second file is never written, so a runner that took the last -game, or tried both, could
    // not pass by luck.
    options.arguments = {"-game", m_Game, "-game", m_Folder.Path() + "/other.ios"};
    // Keeps Play from adding a game argument of its own, which would blur which of the two came
    // first. The empty path given to Play goes with this.
    options.gameArgument = false;
    gamerun::Run run = Play("", options);
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    EXPECT_TRUE(Has(run, "Loaded File " + m_Game)) << run.output;
}

TEST_F(RunnerStartup, ArgumentsOfAnyLengthAreTaken)
{
    RunOptions options = Logged();
    // One argument of 20000 characters that is no switch, then a 9000-character value for -record.
    // That value is far longer than a file name can usually be, and the run must still reach its
    // main loop and end with status 0.
    options.arguments = {std::string(20000, 'x'), "-record", std::string(9000, 'r')};
    gamerun::Run run = Play(m_Game, options);
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_TRUE(Has(run, "Entering main loop."));
}

TEST_F(RunnerStartup, AMissingGameFileIsReportedAndEndsTheRunner)
{
    const std::string missing = m_Folder.Path() + "/no such game.ios";
    gamerun::Run run = Play(missing, Logged());
    ASSERT_FALSE(run.timedOut) << "the runner waited for the file";
    EXPECT_NE(run.exitStatus, 0);
    EXPECT_TRUE(Has(run, "Cannot find the game file " + missing)) << run.output;
    // In a normal start this line follows the loading of the game, so its absence shows that the
    // runner stopped at the file. The check means something only because the log was asked for.
    EXPECT_FALSE(Has(run, "Get Resolution"));

    // A folder is no game file either, and the runner says what it is.
    gamerun::Run folder = Play(m_Folder.Path());
    // Played without the log, so the message must be printed for a user who asked for nothing
    // extra.
    EXPECT_NE(folder.exitStatus, 0);
    EXPECT_TRUE(Has(folder, "The game " + m_Folder.Path() +
                                " is a folder: -game names a game file (a project folder is packed into one with "
                                "gamepack)"))
        << folder.output;
}

// The usage, and a command line the runner cannot use: nothing is opened or written, and
// the runner ends at once.
TEST_F(RunnerStartup, TheUsageAndTheRefusedCommandLinesWriteNothing)
{
    // Status 0 goes with the usage and 2 with a refusal. The rows also fix two rules: a help
    // switch wins even after a game is named, and a switch followed by another switch has no
    // value, so "-record -game FILE" is refused instead of recording into a file called "-game".
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string said;  // the usage's first line, or the refusal on standard error
    } cases[] = {
        {{"--help"}, 0, "Usage: runner [-game FILE] [switches] [arguments for the game]"},
        {{"-h"}, 0, "Usage: runner [-game FILE] [switches] [arguments for the game]"},
        {{"-game", m_Game, "-help"}, 0, "Usage: runner [-game FILE] [switches] [arguments for the game]"},
        {{"-game"}, 2,
         "runner: -game needs a game file (game.ios, or a .zip holding assets/game.ios) after it (runner --help "
         "lists the switches)"},
        {{"-record", "-game", m_Game}, 2,
         "runner: -record needs the file to record the input into after it, not \"-game\" (runner --help lists "
         "the switches)"},
        {{"-game", m_Game, "-playback"}, 2,
         "runner: -playback needs a file recorded with -record after it (runner --help lists the switches)"},
        {{"-debugger", "-noaudio", "-game", m_Game}, 2,
         "runner: -debugger needs a port number after it, not \"-noaudio\" (runner --help lists the switches)"},
    };
    for (const Case& c : cases) {
        gamerun::TempFolder home;
        RunOptions options;
        // Neither subfolder exists beforehand, so the emptiness check below catches even a folder
        // the runner creates and leaves without files.
        options.environment = {"XDG_DATA_HOME=" + home.Path() + "/data", "XDG_CONFIG_HOME=" + home.Path() + "/config"};
        options.arguments = c.arguments;
        options.gameArgument = false;
        gamerun::Run run = Play("", options);
        ASSERT_FALSE(run.timedOut) << c.arguments[0];
        EXPECT_EQ(run.exitStatus, c.status) << c.arguments[0] << "\n" << run.output << run.errors;
        // The status expected, not the one received, picks the stream: for 2 the text is read from
        // standard error, for 0 from standard output.
        const std::string& text = c.status ? run.errors : run.output;
        // Only the first line is compared, so the usage can grow below it. Text with no line end
        // is compared whole, since find then returns npos and substr takes everything.
        EXPECT_EQ(text.substr(0, text.find('\n')), c.said) << c.arguments[0];
        EXPECT_TRUE(fs::is_empty(home.Path())) << c.arguments[0] << ": nothing is written";
        if (c.status != 0) {
            EXPECT_EQ(run.output, "") << c.arguments[0];
        }
    }
}

TEST(RunnerUsage, NamesEverySwitchWhatHappensWithoutAGameAndWhereFilesGo)
{
    RunOptions options;
    // The usage shows folders worked out from these variables, so made-up paths prove that it
    // reads them: "/data/home" must come back as "/data/home/<game name>/".
    options.environment = {"XDG_DATA_HOME=/data/home", "XDG_CONFIG_HOME=/config/home"};
    options.arguments = {"--help"};
    options.gameArgument = false;
    const gamerun::Run run = Play("", options);
    ASSERT_EQ(run.exitStatus, 0) << run.errors;
    // The blanks around the switches matter: "  -debug " with its closing blank cannot be
    // satisfied by the "  -debugger PORT " entry. The order of the entries is not checked.
    for (const char* said :
         {"  -game FILE ", "  -record FILE ", "  -playback FILE ", "  -debugger PORT ", "  -debug ", "  -trace ",
          "  -ext ", "  -noerrors ", "  -oldexec ", "  -noaudio ", "  -inawindow ", "  -steam ", "  -log ",
          "RUNNER_LOG=1", "  -h, --help ", "/game.ios; when there is none it downloads the game",
          "parameter_count, parameter_string", "/data/home/<game name>/", "/config/home/runner/defaults.ini",
          "RUNNER_UNATTENDED=1"})
        EXPECT_NE(run.output.find(said), std::string::npos) << said << "\n" << run.output;
}

TEST_F(RunnerStartup, ADamagedGameFileEndsTheRunnerWithAFailure)
{
    std::vector<char> bytes = GameBytes();
    // Half the length, rounded down: a game of 1001 bytes is cut to its first 500, leaving a true
    // beginning with the rest gone.
    std::vector<char> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
    // Needs a packed game of at least 64 bytes, as the end iterator would otherwise lie outside
    // the vector.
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
        // The log is on so that the missing "Entering main loop." below is evidence. In a quiet
        // run that line would be absent however far the game got.
        gamerun::Run run = Play(Write(c.name, c.bytes), Logged());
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
    // Exactly 1, which keeps a game that failed apart from a refused command line, where the
    // status is 2.
    EXPECT_EQ(run.exitStatus, 1) << run.output;
    EXPECT_TRUE(Has(run, "Unexisting room number: 99")) << run.output;
    // The whole game log is compared, so a missing, repeated or additional line fails, as does
    // "game end" coming too early.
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
    // Nothing creates this "data" folder beforehand, so the runner has to make it and the game's
    // folder inside it.
    options.environment = {"XDG_DATA_HOME=" + folder.Path() + "/data"};
    gamerun::Run run = Play(game, options);
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.errors;
    // A missing file reads as an empty string, so the checks below fail with the run's output
    // shown instead of needing a test for existence first.
    auto read = [](const std::string& path) {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    // The note must match to the last character, while the INI document only has to mention
    // "steps", which leaves its layout free.
    EXPECT_EQ(read(folder.Path() + "/data/savearea/note.txt"), "kept") << run.output;
    EXPECT_NE(read(folder.Path() + "/data/savearea/settings.ini").find("steps"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(folder.Path() + "/data/runner")) << "nothing in the runner's own folder";
}

}  // namespace
