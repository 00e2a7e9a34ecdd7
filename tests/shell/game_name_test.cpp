// The game's name and copyright lose their quotes before they title the window.
#include <gtest/gtest.h>

#include <string>

#include "graphics/game_name.h"

namespace {

TEST(GameName, QuotesAreStrippedWhateverTheLength)
{
    const struct {
        const char* given;
        const char* kept;
    } cases[] = {
        {"\"My Game\"", "My Game"},
        {"\"My Game", "My Gam"},  // the last character goes in place of a closing quote
        {"\"", ""},               // one character: nothing is left, nothing is read before the text
        {"\"\"", ""},
        {"Plain \"name\"", "Plain \"name\""},
        {"", ""},
    };
    for (const auto& c : cases) {
        PropagateGameName(c.given);
        ASSERT_NE(g_pWindowTitle, nullptr);
        EXPECT_EQ(std::string(g_pWindowTitle), c.kept) << c.given;
        PropagateCopyright(c.given);
        EXPECT_EQ(std::string(g_pCopyright), c.kept) << c.given;
    }
    const std::string longName(3000, 'n');
    PropagateGameName(("\"" + longName + "\"").c_str());
    EXPECT_EQ(std::string(g_pWindowTitle), longName) << "long names are kept whole";
}

}  // namespace
