// gamepack PROJECT_DIR -o OUT.ios: packs a game project folder into a game file.
#include "writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Turns the command line into a project folder, an output path and a WriteOptions, then hands them
// to PackProject, which does the packing. Help is looked for first; after that the arguments are
// read once from left to right, and one that cannot be used ends the run through Refuse. The exit
// status tells the outcomes apart: 0 for success or help, 1 when packing fails, 2 for a command
// line that cannot be used.
const char kUsage[] = "usage: gamepack PROJECT_DIR -o OUT.ios [--source] [--version N]\n"
                      "  PROJECT_DIR  folder holding game.json (see tools/gamepack/README.md)\n"
                      "  -o OUT.ios   the game file to write\n"
                      "  --source     store code as source text instead of compiling it to bytecode\n"
                      "  --version N  header version of the game file (default: the project's, else 13)\n"
                      "  -h, --help   print this and end\n";

// A command line gamepack cannot use: what is wrong, then the usage, on standard error.
int Refuse(const std::string& problem)
{
    std::fprintf(stderr, "gamepack: %s\n%s", problem.c_str(), kUsage);
    return 2;
}

bool IsHelp(const char* argument)
{
    return std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "-help") == 0 ||
           std::strcmp(argument, "--help") == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Help has a pass of its own so that it wins over errors: gamepack --bogus -h prints the usage
    // and returns 0 instead of refusing --bogus.
    for (int i = 1; i < argc; ++i)
        if (IsHelp(argv[i])) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    std::string dir, out;
    gamepack::WriteOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // A switch's value that begins with '-' is taken for another switch.
        const bool valueFollows = i + 1 < argc && argv[i + 1][0] != '-' && argv[i + 1][0] != '\0';
        if (argument == "-o") {
            if (!valueFollows) return Refuse("-o needs the game file to write after it");
            out = argv[++i];
        } else if (argument == "--source") {
            options.source = true;
        } else if (argument == "--version") {
            char* end = nullptr;
            const long v = valueFollows ? std::strtol(argv[i + 1], &end, 10) : -1;
            // strtol stops at the first character it cannot use, so *end is non-zero for 13x or
            // abc and both are refused, as is 256. end is set only when a value follows, which is
            // why valueFollows is tested before *end.
            if (!valueFollows || *end || v < 0 || v > 255)
                return Refuse("--version needs a header version from 0 to 255 after it" +
                              (i + 1 < argc ? ", not \"" + std::string(argv[i + 1]) + "\"" : std::string()));
            options.headerVersion = int(v);
            // Steps over the number, which the next turn would otherwise take for the project
            // folder.
            ++i;
        } else if (argument.empty()) {
            return Refuse("an empty argument, where a project folder or a switch was expected");
        } else if (argument[0] == '-') {
            return Refuse("unknown switch \"" + argument + "\"");
        } else if (!dir.empty()) {
            return Refuse("one project folder only: \"" + dir + "\" and \"" + argument + "\"");
        } else {
            dir = argument;
        }
    }
    if (dir.empty()) return Refuse("no project folder given");
    if (out.empty()) return Refuse("no game file to write given (-o OUT.ios)");
    std::string error;
    if (!gamepack::PackProject(dir, out, options, error)) {
        std::fprintf(stderr, "gamepack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
