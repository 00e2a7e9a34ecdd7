// docs/reference.md is what the reference generator prints from the runner's own tables,
// so a built-in function, variable, constant or event name added or changed shows there.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

TEST(Reference, TheCommittedReferenceIsWhatTheGeneratorPrints)
{
    FILE* pipe = popen((std::string(RUNNER_BINARY_DIR) + "/tsl_reference").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string printed;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) printed.append(buffer, n);
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream in(std::string(RUNNER_SOURCE_DIR) + "/docs/reference.md", std::ios::binary);
    const std::string committed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Where they part, to see what changed.
    size_t at = 0;
    while (at < printed.size() && at < committed.size() && printed[at] == committed[at]) ++at;
    const size_t line = size_t(std::count(printed.begin(), printed.begin() + long(at), '\n')) + 1;
    EXPECT_TRUE(printed == committed) << "docs/reference.md differs from the generator's output from line " << line
                                      << ": regenerate it with build/tsl_reference > docs/reference.md";
    // It holds what a game author looks up.
    for (const char* entry : {"| `keyboard` | 5, the suffix |", "| `vk_left` | 37 |", "| `draw_sprite` | 4 |",
                              "| `show_debug_message` | 1 |", "| `x` | instance |  |", "| `room_speed` | global |"})
        EXPECT_NE(printed.find(entry), std::string::npos) << entry;
}

}  // namespace
