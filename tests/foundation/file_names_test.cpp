// Relative paths from outside (archive entries, a server's folders) checked for staying
// inside their folder.
#include <gtest/gtest.h>

#include "foundation/file_names.h"

TEST(RelativePathStaysInside, RefusesEveryWayOutAndKeepsNamesThatOnlyLookLikeOne)
{
    const struct {
        const char* path;
        bool inside;
    } cases[] = {
        {"", true},  // the folder itself
        {"levels/pack1", true},
        {"a/b..c/..d/e..", true},
        {"./a", true},
        {"..", false},
        {"../outside", false},
        {"a/../../b", false},
        {"a/..", false},
        {"a\\..\\..\\b", false},
        {"/tmp/evil", false},
        {"\\tmp\\evil", false},
        {"~/evil", false},
        {"~user", false},
    };
    for (const auto& c : cases) EXPECT_EQ(RelativePathStaysInside(c.path), c.inside) << c.path;
    EXPECT_TRUE(RelativePathStaysInside(nullptr));
}
