// The command line: the process arguments taken whole, and the switches they set.
#include "runtime/command_line.h"

#include "audio/sound.h"
#include "foundation/console.h"
#include "foundation/load_save.h"
#include "foundation/memory_manager.h"
#include "foundation/user_defaults.h"
#include "gamedata/game_paths.h"
#include "gamedata/options.h"
#include "graphics/graphics_perf.h"
#include "runtime/input.h"
#include "runtime/run_state.h"
#include "script/code.h"
#include "script/engine_state.h"
#include "script/external.h"
#include "script/vm.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Handles the process arguments in separate passes over one shared table of switches. A check
// decides whether to play, print the usage or refuse with a reason; a build step makes the
// runner's own list, ending in -game and the requested file; a parse resets the run configuration
// and then applies the switches in the order given. The check and the build step expect the
// program path at index 0 and skip it, while the parse reads its list from index 0. The parse
// returns nothing: its results land in globals of several subsystems.
CommandLineState g_CommandLine;

namespace {

void SetManaged(char*& target, const std::string& text)
{
    MemoryManager::Free(target);
    // One byte more than the text, as room for the terminator: a five-character name takes 6
    // bytes, and the copy below fills the first 5.
    target = static_cast<char*>(MemoryManager::Alloc(text.size() + 1, __FILE__, __LINE__, true));
    std::memcpy(target, text.data(), text.size());
}

enum class eSwitch {
    Debug,
    Trace,
    Ext,
    NoErrors,
    OldExec,
    NoAudio,
    InAWindow,
    Game,
    Record,
    Playback,
    Steam,
    Debugger,
    Log
};

// A non-null value is what makes the check and the parse take the following argument along with
// the switch. Such a row must set needs too, because the check joins it into its message without
// testing for null.
struct SwitchRow {
    const char* name;
    eSwitch which;
    const char* value;  // what follows the switch, for the usage text; null: nothing
    const char* needs;  // what the switch needs after it, for the refusal; null: nothing
    const char* what;   // the usage text's line
};

// A new switch needs a row here, an enumerator and a case in Apply. Row order is also the order of
// the usage text within its two groups.
const SwitchRow kSwitches[] = {
    {"-debug", eSwitch::Debug, nullptr, nullptr, "debug mode: the frame rate and the timing bar over the game"},
    {"-trace", eSwitch::Trace, nullptr, nullptr, "print every built-in function and script the game's code calls"},
    {"-ext", eSwitch::Ext, nullptr, nullptr, "leave the game's extension packages out"},
    {"-noerrors", eSwitch::NoErrors, nullptr, nullptr, "print errors without showing them in a window"},
    {"-oldexec", eSwitch::OldExec, nullptr, nullptr, "run code stored as source text without compiling it to bytecode"},
    {"-noaudio", eSwitch::NoAudio, nullptr, nullptr, "play no sound"},
    {"-inawindow", eSwitch::InAWindow, nullptr, nullptr, "never full screen"},
    {"-game", eSwitch::Game, "FILE", "a game file (game.ios, or a .zip holding assets/game.ios)",
     "the game to play: a game file, or a .zip holding assets/game.ios"},
    {"-record", eSwitch::Record, "FILE", "the file to record the input into", "write every step's input to FILE"},
    {"-playback", eSwitch::Playback, "FILE", "a file recorded with -record",
     "play with the input recorded in FILE instead of the keyboard and mouse"},
    {"-steam", eSwitch::Steam, nullptr, nullptr, "the game is a Steam Workshop game"},
    {"-debugger", eSwitch::Debugger, "PORT", "a port number (1 to 65535)",
     "let a debugger connect on 127.0.0.1:PORT (anyone on this machine can)"},
    {"-log", eSwitch::Log, nullptr, nullptr,
     "print the runner's own log too: start-up, loading, the frame rate"},
};

// These names have no rows in kSwitches, so ProcessCommandLine passes over them;
// CheckProcessArguments is where they take effect.
const char* const kHelpNames[] = {"-h", "-help", "--help"};

bool IsHelp(const std::string& argument)
{
    for (const char* name : kHelpNames)
        if (argument == name) return true;
    return false;
}

// A port the debugger link can listen on: digits alone, 1 to 65535.
bool IsPort(const std::string& text)
{
    // Digits alone rules out the signs and leading blanks strtol would accept, and five characters
    // at most keep the number far from overflow. "65536" gets past this line and fails the range
    // below, as "0" does; "00080" is accepted as 80.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    const long port = std::strtol(text.c_str(), nullptr, 10);
    return port > 0 && port <= 65535;
}

void Apply(eSwitch which, const std::string& file)
{
    switch (which) {
    case eSwitch::Debug:
        g_OptionSwitches.DebugMode = true;
        GraphicsPerf::ms_DisplayFlags = 2;
        break;
    case eSwitch::Trace: g_ScriptEngine.vm.g_fVMTrace = true; break;
    case eSwitch::Ext: g_ScriptEngine.extensions.ExtDisabled = true; break;
    case eSwitch::NoErrors:
        g_Options.option_displayerrors = false;
        // The options applied when the game loads would turn the display back on; the
        // loader keeps it off for the whole run when this is set.
        g_OptionSwitches.g_fNoErrors = true;
        break;
    case eSwitch::OldExec: g_ScriptEngine.compiler.g_fVMUse = false; break;
    case eSwitch::NoAudio: g_fNoAudio = true; break;
    case eSwitch::InAWindow: g_OptionSwitches.g_fInAWindow = true; break;
    case eSwitch::Game:
        // BuildRunnerCommandLine appends its own -game last, so a typed "-game a.ios" is met first
        // and the appended one finds the name already set.
        if (g_pGameName == nullptr) SetGameName(file);
        break;
    case eSwitch::Record:
        g_IO.record = true;
        SetManaged(g_pIO_RecordFileName, file);
        break;
    case eSwitch::Playback:
        g_IO.playback = true;
        // Recording and playback share this one file name, so the later of the two switches
        // decides it.
        SetManaged(g_pIO_RecordFileName, file);
        break;
    case eSwitch::Steam: g_SteamWorkshop = true; break;
    case eSwitch::Debugger: {
        // A port the link cannot use keeps it closed (the shell refuses one before this).
        g_CommandLine.g_DebuggerPort = IsPort(file) ? int(std::strtol(file.c_str(), nullptr, 10)) : 0;
        break;
    }
    case eSwitch::Log: Console_ShowLog(true); break;
    }
}

}  // namespace

void ProcessCommandLine(const std::vector<std::string>& arguments)
{
    // The defaults come first, so a switch absent from this list does not keep its effect from an
    // earlier parse. The game name is not reset, which lets one set beforehand win over -game.
    g_OptionSwitches.DebugMode = false;
    g_CommandLine.g_DebuggerPort = 0;
    g_ScriptEngine.extensions.ExtDisabled = false;
    g_IO.record = false;
    g_IO.playback = false;
    g_fNoAudio = false;
    g_OptionSwitches.g_fInAWindow = false;
    g_ScriptEngine.compiler.g_fVMUse = true;
    GraphicsPerf::ms_DisplayFlags = 0;

    for (size_t i = 0; i < arguments.size(); ++i) {
        for (const SwitchRow& row : kSwitches) {
            if (arguments[i] != row.name) continue;
            std::string file;
            // The value is taken unseen, even if it looks like a switch: "-record -debug" would
            // record into a file named "-debug". CheckProcessArguments refuses such a line. With
            // no argument left, file stays empty.
            if (row.value && i + 1 < arguments.size()) file = arguments[++i];
            Apply(row.which, file);
            // Needed after a match: i may now stand on the value, and going on would compare that
            // value with the remaining rows.
            break;
        }
    }
}

void BuildRunnerCommandLine(const std::string& requestedFile)
{
    g_CommandLine.g_CommandLineArguments.clear();
    // The guard matters for an empty list, where begin() + 1 would lie past the end.
    if (g_CommandLine.g_ProcessArguments.size() > 1)
        g_CommandLine.g_CommandLineArguments.assign(g_CommandLine.g_ProcessArguments.begin() + 1, g_CommandLine.g_ProcessArguments.end());
    g_CommandLine.g_CommandLineArguments.push_back("-game");
    g_CommandLine.g_CommandLineArguments.push_back(requestedFile);
    g_CommandLine.g_pCommandLine.clear();
    for (const std::string& argument : g_CommandLine.g_CommandLineArguments) {
        // Nothing is quoted, so "my game.ios" reads as two words in the joined text. Code that
        // needs the exact arguments must use the vector.
        if (!g_CommandLine.g_pCommandLine.empty()) g_CommandLine.g_pCommandLine += ' ';
        g_CommandLine.g_pCommandLine += argument;
    }
}

ArgumentCheck CheckProcessArguments(const std::vector<std::string>& arguments)
{
    // Help is looked for in a pass of its own, so it wins wherever it stands, even after a switch
    // that lacks its value.
    for (size_t i = 1; i < arguments.size(); ++i)
        if (IsHelp(arguments[i])) return {ArgumentCheck::USAGE, ""};
    for (size_t i = 1; i < arguments.size(); ++i) {
        for (const SwitchRow& row : kSwitches) {
            if (arguments[i] != row.name || row.value == nullptr) continue;
            // A value that begins with '-' is taken for a switch: a file of such a name is
            // written ./-name.
            if (i + 1 >= arguments.size() || arguments[i + 1].empty() || arguments[i + 1][0] == '-') {
                std::string problem = std::string(row.name) + " needs " + row.needs + " after it";
                // The offending argument is quoted if there is one; a switch at the very end gets
                // the message without this part.
                if (i + 1 < arguments.size()) problem += ", not \"" + arguments[i + 1] + "\"";
                return {ArgumentCheck::REFUSED, problem};
            }
            // Steps onto the value, which the port test below reads and the outer loop then
            // passes, in keeping with how ProcessCommandLine consumes it.
            ++i;
            if (row.which == eSwitch::Debugger && !IsPort(arguments[i]))
                return {ArgumentCheck::REFUSED,
                        std::string(row.name) + " needs " + row.needs + " after it, not \"" + arguments[i] + "\""};
            break;
        }
    }
    return {ArgumentCheck::PLAY, ""};
}

std::string RunnerUsage()
{
    std::string text =
        "Usage: runner [-game FILE] [switches] [arguments for the game]\n"
        "Plays a game file made by gamepack (game.ios) in a window, until the game ends or the\n"
        "window is closed.\n\n";
    // The switches with a value first, the game's among them.
    for (const bool valued : {true, false})
        for (const SwitchRow& row : kSwitches) {
            if ((row.value != nullptr) != valued) continue;
            std::string name = std::string(row.name) + (row.value ? std::string(" ") + row.value : "");
            // Pads the name to 17 columns, with at least two blanks before the description.
            // "-debug" gets 11 blanks and "-playback FILE", 14 long, gets 3; a name of 16 would
            // widen its line to 18.
            name.resize(std::max<size_t>(name.size() + 2, 17), ' ');
            text += "  " + name + row.what + "\n";
        }
    text += "  -h, --help       print this and end\n\n";
    const std::string exeFolder = [] {
        const std::string exe = GetExeName();
        const size_t slash = exe.rfind('/');
        // A bare program name gives ".", and "/opt/run/runner" gives "/opt/run". For "/runner" the
        // folder is empty, which still yields "/game.ios" once the text below adds its slash.
        return slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
    }();
    text += "Without -game the runner plays " + exeFolder +
            "/game.ios; when there is none it downloads the game\n"
            "from the host, port and SHA-256 digest named in the user defaults (README: \"Downloading the\n"
            "game\"). Any other argument is left to the game (parameter_count, parameter_string).\n"
            "RUNNER_LOG=1 asks for the runner's own log as -log does; RUNNER_UNATTENDED=1 makes every\n"
            "dialog answer by itself and print what it showed.\n\n";
    text += "Files:\n"
            "  what a game writes (saves, high scores): " +
            DataHomeFolder() +
            "/<game name>/\n"
            "  user defaults (the download's source):   " +
            UserDefaults_Path() +
            "\n\n"
            "A command line the runner cannot use ends it with status 2.\n";
    return text;
}
