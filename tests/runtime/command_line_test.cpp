// The command line's switches and the run configuration they set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/sound.h"
#include "foundation/console.h"
#include "foundation/memory_manager.h"
#include "gamedata/game_paths.h"
#include "gamedata/options.h"
#include "graphics/graphics_perf.h"
#include "runtime/command_line.h"
#include "runtime/input.h"
#include "runtime/run_state.h"
#include "script/code.h"
#include "script/engine_state.h"
#include "script/external.h"
#include "script/vm.h"

namespace {

// Feeds argument lists to the command-line parser and compares the global run configuration with
// what each list should leave there. ProcessCommandLine writes process-wide globals, some of which
// survive the next parse, so the fixture puts them back before and after each test.
// CheckProcessArguments is judged by the outcome and problem text it returns.
// BuildRunnerCommandLine turns the process's arguments into the runner's own list, which is then
// parsed in its turn.
class CommandLine : public testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        // The first game name parsed wins over later ones, so a name left by an earlier test would
        // block the next -game. The pointer is cleared after the free because Game() and the next
        // Reset read it again.
        MemoryManager::Free(g_pGameName);
        g_pGameName = nullptr;
        MemoryManager::Free(g_pIO_RecordFileName);
        g_pIO_RecordFileName = nullptr;
        // A parse without the matching switches does not clear these three or the error display
        // option, so the empty parse below cannot be relied on for them.
        g_ScriptEngine.vm.g_fVMTrace = g_OptionSwitches.g_fNoErrors = g_SteamWorkshop = false;
        g_Options.option_displayerrors = true;
        ProcessCommandLine({});
    }
    // Keeps a null name apart from an empty one: a -game with nothing after it yields "", no -game
    // at all yields "(none)".
    static std::string Game() { return g_pGameName ? g_pGameName : "(none)"; }
    static std::string RecordFile() { return g_pIO_RecordFileName ? g_pIO_RecordFileName : "(none)"; }
};

TEST_F(CommandLine, EachSwitchSetsItsPartOfTheConfiguration)
{
    ProcessCommandLine(
        {"runner", "-debug", "-trace", "-ext", "-noerrors", "-oldexec", "-noaudio", "-inawindow", "-steam"});
    EXPECT_TRUE(g_OptionSwitches.DebugMode);
    EXPECT_EQ(GraphicsPerf::ms_DisplayFlags, 2);
    EXPECT_TRUE(g_ScriptEngine.vm.g_fVMTrace);
    EXPECT_TRUE(g_ScriptEngine.extensions.ExtDisabled);
    // Reset left this true, so false here shows that the parse turned it off.
    EXPECT_FALSE(g_Options.option_displayerrors);
    EXPECT_TRUE(g_OptionSwitches.g_fNoErrors);
    EXPECT_FALSE(g_ScriptEngine.compiler.g_fVMUse);
    EXPECT_TRUE(g_fNoAudio);
    EXPECT_TRUE(g_OptionSwitches.g_fInAWindow);
    EXPECT_TRUE(g_SteamWorkshop);

    // A parse starts from the defaults again, except for what outlives it.
    ProcessCommandLine({"runner"});
    EXPECT_FALSE(g_OptionSwitches.DebugMode);
    EXPECT_EQ(GraphicsPerf::ms_DisplayFlags, 0);
    EXPECT_FALSE(g_ScriptEngine.extensions.ExtDisabled);
    EXPECT_TRUE(g_ScriptEngine.compiler.g_fVMUse);
    EXPECT_FALSE(g_fNoAudio);
    EXPECT_FALSE(g_OptionSwitches.g_fInAWindow);
    // Not given to this parse: the value is still the one set by the parse before.
    EXPECT_TRUE(g_ScriptEngine.vm.g_fVMTrace);
    EXPECT_FALSE(g_Options.option_displayerrors);
    EXPECT_TRUE(g_OptionSwitches.g_fNoErrors);
    EXPECT_TRUE(g_SteamWorkshop);
}

TEST_F(CommandLine, FileSwitchesTakeTheNextArgumentWhole)
{
    // The lists start with the switch itself, so the parser has to look at the first argument too.
    // The rows fix these rules: the first -game wins; a -game at the end gives an empty name;
    // -record and -playback share one file name, where the later one wins while both flags stay
    // set; quotes are kept as part of the name; switches are case-sensitive, and a bare file name
    // is not taken as the game.
    struct Case {
        std::vector<std::string> arguments;
        std::string game, record;
        bool recording, playing;
    } cases[] = {
        {{"-game", "a b/c d.ios"}, "a b/c d.ios", "(none)", false, false},
        {{"-game", "first.ios", "-game", "second.ios"}, "first.ios", "(none)", false, false},
        {{"-game"}, "", "(none)", false, false},
        {{"-game", "-debug"}, "-debug", "(none)", false, false},
        {{"-record", "in.rec", "-playback", "out.rec"}, "(none)", "out.rec", true, true},
        {{"-playback", "\"quoted\" name"}, "(none)", "\"quoted\" name", false, true},
        {{"-GAME", "x.ios", "-Debug", "game.ios"}, "(none)", "(none)", false, false},
    };
    for (const Case& c : cases) {
        // Needed per row, not just per test: otherwise the first row's game name would win in the
        // rows after it.
        Reset();
        ProcessCommandLine(c.arguments);
        EXPECT_EQ(Game(), c.game) << c.arguments[0];
        EXPECT_EQ(RecordFile(), c.record) << c.arguments[0];
        EXPECT_EQ(g_IO.record, c.recording) << c.arguments[0];
        EXPECT_EQ(g_IO.playback, c.playing) << c.arguments[0];
        // Holds for every row: "-debug" after -game is used up as the file name, and "-Debug" is
        // not a switch.
        EXPECT_FALSE(g_OptionSwitches.DebugMode) << c.arguments[0];
    }
}

TEST_F(CommandLine, TheRunnersOwnLineEndsWithTheRequestedGame)
{
    // The program path in front is dropped, and an argument holding a space stays one element.
    g_CommandLine.g_ProcessArguments = {"/bin/runner", "-debug", "two words"};
    BuildRunnerCommandLine("/games/my game.ios");
    EXPECT_EQ(g_CommandLine.g_CommandLineArguments,
              (std::vector<std::string>{"-debug", "two words", "-game", "/games/my game.ios"}));
    // The single string is joined with plain spaces and no quotes, so "two words" can no longer be
    // told from two arguments; the list keeps that boundary.
    EXPECT_EQ(g_CommandLine.g_pCommandLine, "-debug two words -game /games/my game.ios");
    // A game already named keeps its name.
    ProcessCommandLine({"/bin/runner", "-game", "named.ios"});
    // This list carries "-game /games/my game.ios", yet the name set by the parse before it stays.
    ProcessCommandLine(g_CommandLine.g_CommandLineArguments);
    EXPECT_EQ(Game(), "named.ios");
    // Reset does not touch the process arguments, so they are emptied here.
    g_CommandLine.g_ProcessArguments.clear();
}

// The shell's check before it plays: what the runner does not know is the game's, a switch
// that needs a value refuses to go without one.
TEST_F(CommandLine, TheShellPlaysAsksForTheUsageOrRefusesAMissingValue)
{
    using Outcome = ArgumentCheck::Outcome;
    // Only exact spellings count, so "-GAME" needs no value. A value starting with a dash is
    // refused as missing, which is why the recording is written "./-take one.rec". A request for
    // help wins even where a file name is due. The port must be a number as a whole and in range:
    // 65535 plays, while 0, 65536 and "80x" are refused. The problem text quotes the unfit value
    // when there is one.
    struct Case {
        std::vector<std::string> arguments;
        Outcome outcome;
        std::string problem;
    } cases[] = {
        {{"runner"}, ArgumentCheck::PLAY, ""},
        {{"runner", "-game", "x.ios", "-level", "3", "--fast"}, ArgumentCheck::PLAY, ""},
        {{"runner", "-GAME", "-Record"}, ArgumentCheck::PLAY, ""},
        {{"runner", "-record", "./-take one.rec", "-debugger", "6502"}, ArgumentCheck::PLAY, ""},
        {{"runner", "-game", "x.ios", "--help"}, ArgumentCheck::USAGE, ""},
        {{"runner", "-game", "-h"}, ArgumentCheck::USAGE, ""},
        {{"runner", "-game", ""}, ArgumentCheck::REFUSED,
         "-game needs a game file (game.ios, or a .zip holding assets/game.ios) after it, not \"\""},
        {{"runner", "-game", "x.ios", "-record"}, ArgumentCheck::REFUSED,
         "-record needs the file to record the input into after it"},
        {{"runner", "-playback", "-x"}, ArgumentCheck::REFUSED,
         "-playback needs a file recorded with -record after it, not \"-x\""},
        {{"runner", "-debugger"}, ArgumentCheck::REFUSED, "-debugger needs a port number (1 to 65535) after it"},
        {{"runner", "-debugger", "abc"}, ArgumentCheck::REFUSED,
         "-debugger needs a port number (1 to 65535) after it, not \"abc\""},
        {{"runner", "-debugger", "65536"}, ArgumentCheck::REFUSED,
         "-debugger needs a port number (1 to 65535) after it, not \"65536\""},
        {{"runner", "-debugger", "0"}, ArgumentCheck::REFUSED,
         "-debugger needs a port number (1 to 65535) after it, not \"0\""},
        {{"runner", "-debugger", "80x"}, ArgumentCheck::REFUSED,
         "-debugger needs a port number (1 to 65535) after it, not \"80x\""},
        {{"runner", "-debugger", "65535"}, ArgumentCheck::PLAY, ""},
    };
    for (const Case& c : cases) {
        const ArgumentCheck check = CheckProcessArguments(c.arguments);
        EXPECT_EQ(check.outcome, c.outcome) << c.arguments.back();
        EXPECT_EQ(check.problem, c.problem) << c.arguments.back();
    }
}

TEST_F(CommandLine, TheLogSwitchShowsTheRunnersOwnLog)
{
    const bool shown = Console_LogShown();  // the test programs show it
    // With the log already shown, the check after -log would pass even if the switch did nothing.
    Console_ShowLog(false);
    ProcessCommandLine({"runner"});
    EXPECT_FALSE(Console_LogShown());
    ProcessCommandLine({"runner", "-log"});
    EXPECT_TRUE(Console_LogShown());
    Console_ShowLog(shown);
}

}  // namespace
