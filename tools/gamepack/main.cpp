// gamepack PROJECT_DIR -o OUT.ios: packs a game project folder into a game file.
#include "writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: gamepack PROJECT_DIR -o OUT.ios [--source] [--version N]\n"
                         "  PROJECT_DIR  folder holding game.json (see tools/gamepack/README.md)\n"
                         "  -o OUT.ios   the game file to write\n"
                         "  --source     store code as source text instead of compiling it to bytecode\n"
                         "  --version N  header version of the game file (default: the project's, else 13)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string dir, out;
    gamepack::WriteOptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
            out = argv[++i];
        } else if (std::strcmp(argv[i], "--source") == 0) {
            options.source = true;
        } else if (std::strcmp(argv[i], "--version") == 0 && i + 1 < argc) {
            char* end;
            long v = std::strtol(argv[++i], &end, 10);
            if (*end || v < 0 || v > 255) return Usage();
            options.headerVersion = int(v);
        } else if (argv[i][0] == '-' || !dir.empty()) {
            return Usage();
        } else {
            dir = argv[i];
        }
    }
    if (dir.empty() || out.empty()) return Usage();
    std::string error;
    if (!gamepack::PackProject(dir, out, options, error)) {
        std::fprintf(stderr, "gamepack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
