// The string built-ins: character positions over UTF-8, counts, editing,
// replacing, number texts, argument checks and the two reported errors.
#include "textmath_call.h"

#include <limits>

using namespace textmath;

namespace {

struct TextCase {
    const char* name;
    std::vector<Arg> args;
    std::string expected;
};

// Runs each case and checks the type, the text and, for an empty result, that no text pointer was
// returned.
void ExpectTexts(const std::vector<TextCase>& cases)
{
    for (const TextCase& c : cases) {
        Result r = Call(c.name, c.args);
        // The case number is the distance of the element from the start of the vector, so the loop
        // must go by reference; a copy would have an unrelated address.
        std::string where = std::string(c.name) + " case " + std::to_string(&c - cases.data());
        EXPECT_TRUE(r.IsString()) << where;
        EXPECT_EQ(r.text, c.expected) << where;
        // Empty results carry no text at all.
        if (c.expected.empty()) {
            EXPECT_FALSE(r.hasText) << where;
        }
    }
}

class Strings : public BuiltinTest {};

// Positions and lengths count characters, not bytes: the sample with the two-byte \xC3\xA9 has
// length 5 but byte length 6, and its first "l" is at position 3. Matches may overlap in
// string_count, so "aa" occurs three times in "aaaa". Arguments of the wrong type give 0 here.
TEST_F(Strings, LengthsPositionsAndCounts)
{
    // string_byte_at yields a signed byte, so 0xC3 (195) reads as 195 - 256 = -61. Its position
    // starts at 1 and is held within the text: 0 reads the first byte of "abc" and 9 the last.
    ExpectReals({
        {"string_length", {"h\xC3\xA9llo"}, 5},
        {"string_length",
         {"\xE2\x82\xAC"
          "1"},
         2},
        {"string_length", {Arg::None()}, 0},
        {"string_length", {3}, 0},
        {"string_byte_length", {"h\xC3\xA9llo"}, 6},
        {"string_byte_length", {7}, 0},
        {"string_pos", {"", "abc"}, 0},
        {"string_pos", {"c", "abc"}, 3},
        {"string_pos", {"abcd", "abc"}, 0},
        {"string_pos", {"l", "h\xC3\xA9llo"}, 3},
        {"string_pos", {"lo", "h\xC3\xA9llo"}, 4},
        {"string_pos", {"x", Arg::None()}, 0},
        {"string_count", {"aa", "aaaa"}, 3},
        {"string_count", {"", "abc"}, 0},
        {"string_count", {"b", "abcbdb"}, 3},
        {"string_count", {"b", 5}, 0},
        {"ord", {"\xC3\xA9"}, 233},
        {"ord", {"A"}, 65},
        {"ord", {""}, 0},
        {"ord", {4}, 0},
        {"string_byte_at", {"\xC3\xA9", 1}, -61},
        {"string_byte_at", {"abc", 0}, 97},
        {"string_byte_at", {"abc", 9}, 99},
        {"string_byte_at", {"", 1}, 0},
        {"string_byte_at", {5, 1}, 0},
    });
}

// Each function treats a position outside the text in its own way. string_copy and string_char_at
// take 0 as 1, string_delete leaves the text as it is, and string_insert moves the position to the
// nearer end.
TEST_F(Strings, CopyCharAtDeleteInsert)
{
    // Fractions are cut off, so a copy from 2.5 starts at 2. An empty string inserted into "abc"
    // leaves it whole, but a string value without text makes the result empty.
    ExpectTexts({
        {"string_copy", {"abc", 0, 2}, "ab"},
        {"string_copy", {"abc", 2, 10}, "bc"},
        {"string_copy", {"abc", 4, 1}, ""},
        {"string_copy", {"abc", 2.5, 1}, "b"},
        {"string_copy", {"abc", 2, -1}, ""},
        {"string_copy", {"h\xC3\xA9llo", 2, 2}, "\xC3\xA9l"},
        {"string_copy", {5, 1, 1}, ""},
        {"string_copy", {"abc", "1", 1}, ""},
        {"string_char_at", {"h\xC3\xA9llo", 2}, "\xC3\xA9"},
        {"string_char_at", {"abc", 0}, "a"},
        {"string_char_at", {"abc", 4}, ""},
        {"string_char_at", {"", 1}, ""},
        {"string_delete", {"abcdef", 2, 3}, "aef"},
        {"string_delete", {"abcdef", 5, 10}, "abcd"},
        {"string_delete", {"abcdef", 3, 0}, "abcdef"},
        {"string_delete", {"abc", 0, 1}, "abc"},
        {"string_delete", {"abc", 4, 1}, "abc"},
        {"string_delete", {"h\xC3\xA9llo", 2, 1}, "hllo"},
        {"string_delete", {Arg::None(), 1, 1}, ""},
        {"string_insert", {"X", "abc", 1}, "Xabc"},
        {"string_insert", {"X", "abc", -5}, "Xabc"},
        {"string_insert", {"X", "abc", 99}, "abcX"},
        {"string_insert", {"X", "h\xC3\xA9llo", 3}, "h\xC3\xA9Xllo"},
        {"string_insert", {"", "abc", 2}, "abc"},
        {"string_insert", {Arg::None(), "abc", 2}, ""},
        {"string_insert", {"X", 5, 2}, ""},
    });
}

// Replaced text is not searched again, otherwise turning "a" into "aa" would never end; "aaa"
// gives six letters. An empty search text changes nothing.
TEST_F(Strings, ReplaceRepeatCaseAndFilters)
{
    // Case changes and the letter filter work on ASCII alone, so \xC3\xA9 passes through
    // string_upper unchanged and is dropped by string_letters. A repeat count of 2.5 is cut to 2,
    // and a negative one gives "".
    ExpectTexts({
        {"string_replace_all", {"aaa", "a", "aa"}, "aaaaaa"},
        {"string_replace_all", {"a-b-c", "-", "+"}, "a+b+c"},
        {"string_replace_all", {"abc", "", "x"}, "abc"},
        {"string_replace_all", {"\xC3\xA9t\xC3\xA9", "\xC3\xA9", "e"}, "ete"},
        {"string_replace_all", {"aaa", "a", Arg::None()}, ""},
        {"string_replace", {"a-b-c", "-", ""}, "ab-c"},
        {"string_replace", {"abc", "x", "y"}, "abc"},
        {"string_replace", {"abcabc", "bc", "X"}, "aXabc"},
        {"string_replace", {Arg::None(), "a", "b"}, ""},
        {"string_repeat", {"ab", 3}, "ababab"},
        {"string_repeat", {"ab", -1}, ""},
        {"string_repeat", {"ab", 2.5}, "abab"},
        {"string_repeat", {"", 3}, ""},
        {"string_lower",
         {"\xC3\x80"
          "B"},
         "\xC3\x80"
         "b"},
        {"string_lower", {"HeLLo 12"}, "hello 12"},
        {"string_upper", {"h\xC3\xA9llo z"}, "H\xC3\xA9LLO Z"},
        {"string_upper", {5}, ""},
        {"string_digits", {"a1b2"}, "12"},
        {"string_digits", {"abc"}, ""},
        {"string_letters", {"a1-B\xC3\xA9"}, "aB"},
        {"string_lettersdigits", {"a-1_B"}, "a1B"},
        {"string_lettersdigits", {""}, ""},
    });
}

// Results longer than 1 GiB are refused with the function's error and answer "", measured
// before they are built.
TEST_F(Strings, ResultsBeyondAGibibyteAreErrors)
{
    // The sizes sit around the limit of 1073741824 bytes. A million times 1074 is 1074000000, just
    // too long. Replacing one "a" only gives 999999 + 2000 = 1001999, which passes. Repeating "ab"
    // 2147483647 times would need 4294967294 bytes, more than a signed 32-bit length can hold.
    const std::string million(1000000, 'a'), twoThousand(2000, 'x');
    struct Case {
        const char* name;
        std::vector<Arg> args;
        const char* error;  // null: the call succeeds
        // Expected size of the returned text, which is 0 for a refused call.
        size_t length;
    } cases[] = {
        {"string_replace_all", {million, "a", twoThousand}, "string_replace_all : result too long", 0},
        {"string_replace_all", {million, "a", "xy"}, nullptr, 2000000},
        {"string_replace_all", {million, "a", std::string(1074, 'x')}, "string_replace_all : result too long", 0},
        {"string_replace", {million, "a", twoThousand}, nullptr, 1001999},
        {"string_repeat", {million, 1074}, "string_repeat : result too long", 0},
        {"string_repeat", {"ab", 2147483647}, "string_repeat : result too long", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " case " + std::to_string(&c - cases));
        Result r = Call(c.name, c.args);
        EXPECT_TRUE(r.IsString());
        EXPECT_EQ(r.text.size(), c.length);
        // Fetched once and kept, because TakeError clears the error and a second call would return
        // "".
        const std::string error = TakeError();
        if (c.error)
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        else
            EXPECT_EQ(error, "");
    }
}

// chr encodes a code point as UTF-8, while ansi_char emits one raw byte, so 233 gives two bytes
// from the first and \xE9 from the second. ansi_char keeps the low 8 bits: 321 - 256 is 65, the
// letter A.
TEST_F(Strings, CharactersAndCodePoints)
{
    ExpectTexts({
        {"chr", {65}, "A"},
        {"chr", {65.9}, "A"},
        {"chr", {233}, "\xC3\xA9"},
        {"chr", {0x20AC}, "\xE2\x82\xAC"},
        {"chr", {0x120AC}, "\xE2\x82\xAC"},  // bits above 16 are lost
        {"chr", {0}, ""},
        {"chr", {-191}, "A"},  // negative values keep their low 7 bits
        {"ansi_char", {233}, "\xE9"},
        {"ansi_char", {321}, "A"},
        {"ansi_char", {0}, ""},
    });
}

// A whole number that fits 32 signed bits prints without decimals and any other finite number with
// two. So -2147483648 prints plainly, but 2147483648 gains ".00". NaN loses its sign while
// infinity keeps it.
TEST_F(Strings, NumberTexts)
{
    // The field width of string_format is the second argument minus the third: {1, 10, 2} is
    // padded to 8 characters and {3.14159, 6, 2} to 4. A negative width pads on the right, as {1,
    // -4, 2} does to 6. Negative decimals count as none but still widen the field, so {1.5, 3, -2}
    // gives 5 characters.
    ExpectTexts({
        {"string", {3}, "3"},
        {"string", {2.5}, "2.50"},
        {"string", {-0.001}, "-0.00"},
        {"string", {3e9}, "3000000000.00"},
        {"string", {-0.0}, "0"},
        {"string", {0.1 + 0.2}, "0.30"},
        {"string", {-2147483648.0}, "-2147483648"},
        {"string", {2147483648.0}, "2147483648.00"},
        {"string", {std::numeric_limits<double>::quiet_NaN()}, "nan"},
        {"string", {-std::numeric_limits<double>::quiet_NaN()}, "nan"},
        {"string", {-std::numeric_limits<double>::infinity()}, "-inf"},
        {"string", {"text"}, "text"},
        {"string", {Arg::None()}, ""},
        {"string_format", {3.14159, 6, 2}, "3.14"},
        {"string_format", {1, 10, 2}, "    1.00"},
        {"string_format", {-2.5, 8, 3}, "-2.500"},
        {"string_format", {-2.5, 10, 3}, " -2.500"},
        {"string_format", {1, -4, 2}, "1.00  "},
        {"string_format", {2.71828, 1, 0}, "3"},
        {"string_format", {1.5, 3, -2}, "    2"},
        {"string_format", {"as is", 10, 2}, "as is"},
    });
}

TEST_F(Strings, LongNumberTextsKeep255Characters)
{
    // The full text would have 301 digits before the decimal point, so what is kept is the first
    // 255 of them.
    std::string big = Text("string", {1e300});
    EXPECT_EQ(big.size(), 255u);
    EXPECT_EQ(big.substr(0, 4), "1000");
    // The field is 998 wide and the number stands at its right end, so the cut leaves nothing but
    // spaces.
    EXPECT_EQ(Text("string_format", {1, 1000, 2}), std::string(255, ' '));
    // The field is 400 - 100 = 300 wide and the number takes 102 characters, so 198 spaces come
    // first and 57 characters of the number remain.
    std::string wide = Text("string_format", {1, 400, 100});
    EXPECT_EQ(wide.size(), 255u);
    EXPECT_EQ(wide.substr(0, 198), std::string(198, ' '));
    EXPECT_EQ(wide.substr(198, 4), "1.00");
}

// Spaces around the number and text after it are ignored, and exponents and 0x notation are
// understood. Text without a number gives 0, and a real argument comes back unchanged.
TEST_F(Strings, RealParsesTheAsciiPrefix)
{
    // Digits outside ASCII do not count, so the two Arabic ones give 0. The non-ASCII letter
    // before the 7 is passed over and does not end the parse.
    ExpectReals({
        {"real", {" 12.5kg "}, 12.5},
        {"real", {"  -3.5e2 "}, -350},
        {"real", {"abc"}, 0},
        {"real", {"\xD9\xA1\xD9\xA2"}, 0},
        {"real",
         {"\xC3\xA9"
          "7"},
         7},
        {"real", {""}, 0},
        {"real", {Arg::None()}, 0},
        {"real", {4.25}, 4.25},
        {"real", {"0x10"}, 16},
    });
}

// Positions start at 1 and the value keeps its low 8 bits, so 321 writes 65. Writing a zero byte
// ends the text there: "abc" with 0 at position 2 becomes "a".
TEST_F(Strings, SetByteAt)
{
    ExpectTexts({
        {"string_set_byte_at", {"abc", 3, 65}, "abA"},
        {"string_set_byte_at", {"abc", 1, 321}, "Abc"},
        {"string_set_byte_at", {"abc", 2, 0}, "a"},
        {"string_set_byte_at", {"abc", "2", 65}, "abc"},
    });
    // The text position "2" was refused silently; only a number outside the text reports an error,
    // as the next calls show. Even then the original text is returned.
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(Text("string_set_byte_at", {"abc", 4, 65}), "abc");
    EXPECT_NE(TakeError().find("string_set_byte_at : index beyond end of string"), std::string::npos);
    EXPECT_EQ(Text("string_set_byte_at", {"abc", 0, 65}), "abc");
    EXPECT_NE(TakeError().find("string_set_byte_at : index beyond end of string"), std::string::npos);
}

// Position 4 of "abc", just past the end, is quietly empty, while 5 and beyond are errors even
// when nothing would be copied.
TEST_F(Strings, CopyPastTheEndReportsTheBounds)
{
    EXPECT_EQ(Text("string_copy", {"abc", 5, 0}), "");
    EXPECT_NE(TakeError().find("string_copy(abc, 5, 0): Index is out of bounds"), std::string::npos);
    // The message shows the count after negative values are raised to 0, so -3 appears as 0.
    EXPECT_EQ(Text("string_copy", {"abc", 9, -3}), "");
    EXPECT_NE(TakeError().find("string_copy(abc, 9, 0): Index is out of bounds"), std::string::npos);
    EXPECT_EQ(Text("string_copy", {"abc", 4, 5}), "");
    EXPECT_EQ(TakeError(), "");
}

TEST_F(Strings, FourByteCharactersSurviveEditing)
{
    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // \x80 escape. The text has three characters in six bytes.
    const char* text = "a\xF0\x9F\x98\x80"
                       "b";
    EXPECT_EQ(Real("string_length", {text}), 3);
    EXPECT_EQ(Text("string_char_at", {text, 2}), "\xF0\x9F\x98\x80");
    EXPECT_EQ(Text("string_delete", {text, 1, 1}), "\xF0\x9F\x98\x80"
                                                   "b");
    EXPECT_EQ(Text("string_upper", {text}), "A\xF0\x9F\x98\x80"
                                            "B");
    // The four-byte character counts as one position, so "b" is found at 3 and not at its byte
    // position 6.
    EXPECT_EQ(Real("string_pos", {"b", text}), 3);
}

}  // namespace
