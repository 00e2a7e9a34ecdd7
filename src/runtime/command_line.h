// The runner's command line: the process arguments, each taken whole as the system
// handed it over (blanks, quotes and bytes above 127 included), and the switches that
// set the run configuration.
#pragma once

#include <string>
#include <vector>

// The process arguments, the program path first; the shell stores them at launch.
extern std::vector<std::string> g_ProcessArguments;
// The runner's own command line: the process arguments after the program path, then
// "-game" and the requested file. g_pCommandLine is the same joined by blanks, for the log.
extern std::vector<std::string> g_CommandLineArguments;
extern std::string g_pCommandLine;

// Run configuration only the command line sets.
extern bool DebugMode;      // "-debug"
extern int g_DebuggerPort;  // "-debugger PORT": the debugger link's port; 0 keeps it closed

// Parses arguments into the run configuration. Each argument is one token; a switch that
// takes a file takes the next argument (an empty name when there is none). Switches are
// compared exactly; anything else is ignored. The first "-game" wins: a later one (and
// the "-game" start-up appends) never replaces a game name already set.
void ProcessCommandLine(const std::vector<std::string>& arguments);

// Builds g_CommandLineArguments and g_pCommandLine from g_ProcessArguments and the
// requested game file.
void BuildRunnerCommandLine(const std::string& requestedFile);
