// The runner's command line: the process arguments, each taken whole as the system
// handed it over (blanks, quotes and bytes above 127 included), and the switches that
// set the run configuration.
#pragma once

#include <string>
#include <vector>

// The command line and the run configuration only it sets; CommandLineState{} is before
// the shell hands the arguments over. Switches of other subsystems stay theirs (those
// the options respect, -debug, -inawindow and -noerrors, are in gamedata/options.h).
struct CommandLineState {
    // The process arguments, the program path first; the shell stores them at launch.
    std::vector<std::string> g_ProcessArguments;
    // The runner's own command line: the process arguments after the program path, then
    // "-game" and the requested file. g_pCommandLine is the same joined by blanks, for the log.
    std::vector<std::string> g_CommandLineArguments;
    std::string g_pCommandLine;

    int g_DebuggerPort = 0;  // "-debugger PORT": the debugger link's port; 0 keeps it closed
};
extern CommandLineState g_CommandLine;


// Parses arguments into the run configuration. Each argument is one token; a switch that
// takes a file takes the next argument (an empty name when there is none). Switches are
// compared exactly; anything else is ignored. "-log" shows the runner's own log. The first "-game" wins: a later one (and
// the "-game" start-up appends) never replaces a game name already set.
void ProcessCommandLine(const std::vector<std::string>& arguments);

// What the shell does with the process arguments (the program path first) before
// anything else: play the game, print the usage and end (-h, -help, --help), or refuse
// them and end, saying why (-game, -record, -playback or -debugger without its value,
// or with a switch in its place). Anything the runner does not know is left to the game.
struct ArgumentCheck {
    enum Outcome { PLAY, USAGE, REFUSED } outcome;
    std::string problem;  // for REFUSED: which switch needs what
};
ArgumentCheck CheckProcessArguments(const std::vector<std::string>& arguments);
// The text of runner --help: every switch, what happens without a game, where files go.
std::string RunnerUsage();

// Builds g_CommandLineArguments and g_pCommandLine from g_ProcessArguments and the
// requested game file.
void BuildRunnerCommandLine(const std::string& requestedFile);
