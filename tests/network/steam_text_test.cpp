// Texts from the Steam library are outside input: a null text reads as the fallback and a
// long one is cut, never inside a UTF-8 sequence.
#include <gtest/gtest.h>

#include "network/steam/steam_library.h"

namespace {

TEST(SteamText, LongTextsAreCutAtACharacterBoundary)
{
    struct Case {
        const char* text;
        size_t limit;
        std::string expected;
    };
    const Case cases[] = {
        {"abc", 5, "abc"},
        {"abcde", 5, "abcde"},
        {"abcdef", 5, "abcde"},
        {"", 5, ""},
        {"ab\xC3\xA9", 3, "ab"},                                      // a two-byte letter across the limit
        {"ab\xC3\xA9", 4, "ab\xC3\xA9"},                              // ending exactly at it
        {"a\xE2\x82\xAC!", 3, "a"},                                   // inside a three-byte sign
        {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 6, "\xF0\x9F\x98\x80"},  // inside the second of two
        {"\xF0\x9F\x98\x80", 2, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Steam_BoundedText(c.text, c.limit), c.expected) << c.text << " " << c.limit;
    EXPECT_EQ(Steam_BoundedText(nullptr, 5, "Unknown"), "Unknown");
    EXPECT_EQ(Steam_BoundedText(nullptr, 5), "");
    const char field[4] = {'a', 'b', 'c', 'd'};  // no terminating NUL
    EXPECT_EQ(Steam_FieldText(field, sizeof field), "abcd");
}

}  // namespace
