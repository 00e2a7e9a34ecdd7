// Text helpers: concatenation, trimming, numbers, case, UTF-8 and '#' line breaks.
#include "foundation/console.h"
#include "foundation/memory_manager.h"
#include "foundation/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {
// Copies a text, terminator included, into a block from MemoryManager. The functions under test
// may free or replace the destination they are given, so a string literal or a stack array cannot
// stand in for it.
char* Managed(const char* text)
{
    size_t n = std::strlen(text);
    char* p = static_cast<char*>(MemoryManager::Alloc(n + 1));
    std::memcpy(p, text, n + 1);
    return p;
}
}  // namespace

TEST(StringChain, AppendsSkippingNullAndEmpty)
{
    char* s = Managed("a");
    // The destination is also the first piece, so its text has to be read before its block is
    // replaced. "a", "b" and "c" plus a terminator make the 4 bytes checked below.
    s = String_Chain(s, s, "b", nullptr, "", "c");
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s, "abc");
    EXPECT_EQ(MemoryManager::GetSize(s), 4);

    char* kept = s;
    // With nothing to append the result is null while the old block stays valid. Assigning that
    // result straight to s would lose the block.
    EXPECT_EQ(String_Chain(s, nullptr, "", nullptr), nullptr);
    EXPECT_EQ(s, kept);
    EXPECT_STREQ(s, "abc");  // untouched
    MemoryManager::Free(s);

    // A null destination starts a new text, and ten pieces show that the argument list is read to
    // its end.
    char* fresh = String_Chain(nullptr, "1", "2", "3", "4", "5", "6", "7", "8", "9", "10");
    EXPECT_STREQ(fresh, "12345678910");
    MemoryManager::Free(fresh);
}

TEST(Trim, Cases)
{
    // Both ends lose spaces and control characters below 0x20, while 0x7F and inner spaces stay. A
    // text of blanks becomes an empty string, not null. The literals for the last case are split
    // because "\x1Fa" would be read as one longer hex escape.
    struct Case {
        const char* source;
        const char* expected;
    } cases[] = {
        {"  x y \t\r\n", "x y"},
        {" \t ", ""},
        {"", ""},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},  // UTF-8 letters at both ends are kept
        {"\x01\x1F"
         "a"
         "\x7F",
         "a\x7F"},
    };
    for (const Case& c : cases) {
        char* dest = nullptr;
        Trim(dest, c.source);
        ASSERT_NE(dest, nullptr) << c.source;
        EXPECT_STREQ(dest, c.expected);
        MemoryManager::Free(dest);
    }
}

TEST(Trim, NullSourceFreesAndInPlace)
{
    char* dest = Managed("something");
    // A null source frees the destination and sets it to null, so there is nothing left to free.
    Trim(dest, nullptr);
    EXPECT_EQ(dest, nullptr);

    char* self = Managed("   keep me   ");
    const char* before = self;
    // Source and destination are the same block here, so the text moves over itself towards the
    // front.
    Trim(self, self);
    EXPECT_EQ(self, before);  // big enough: reused
    EXPECT_STREQ(self, "keep me");

    char* small = Managed("ab");
    const std::string source = "  longer text  ";
    // The old block holds 3 bytes and the result needs 12. The destination is passed by reference,
    // so small names the new block afterwards and a saved copy of the old pointer would be stale.
    Trim(small, source.c_str());
    EXPECT_STREQ(small, "longer text");
    MemoryManager::Free(small);
    MemoryManager::Free(self);
}

TEST(TextHelpers, NumbersPositionsAndCase)
{
    char buffer[40];
    // Negative numbers are written as a sign and a magnitude in every base tried here, not as
    // two's complement.
    EXPECT_STREQ(_itoa(-255, buffer, 16), "-ff");
    EXPECT_STREQ(_itoa(5, buffer, 2), "101");
    EXPECT_STREQ(_itoa(35, buffer, 36), "z");
    EXPECT_STREQ(_itoa(0, buffer, 10), "0");
    // The smallest int is written as a subtraction because 2147483648 does not fit an int. Its
    // magnitude does not fit one either, so a conversion that merely negates the value would fail
    // here.
    EXPECT_STREQ(_itoa(-2147483647 - 1, buffer, 10), "-2147483648");
    // Bases run from 2 to 36; one outside that range gives an empty text.
    EXPECT_STREQ(_itoa(12, buffer, 1), "");
    EXPECT_STREQ(_itoa(12, buffer, 37), "");

    // Positions count from 1, so "lo" at index 3 gives 4. That leaves 0 free to mean not found, or
    // a null argument.
    EXPECT_EQ(Pos("lo", "hello"), 4);
    EXPECT_EQ(Pos("xyz", "hello"), 0);
    EXPECT_EQ(Pos(nullptr, "hello"), 0);
    EXPECT_EQ(Pos("h", nullptr), 0);

    EXPECT_EQ(Trunc(2.9), 2);
    EXPECT_EQ(Trunc(-2.9), -2);

    // An array, not a pointer to a literal, because both calls change the text in place.
    char text[] = "MiXeD 1!";
    EXPECT_STREQ(strlwr(text), "mixed 1!");
    EXPECT_STREQ(strupr(text), "MIXED 1!");
}

TEST(Utf8, ExtractAndAdd)
{
    const char euro[] = "\xE2\x82\xAC";
    const char* p = euro;
    // The three bytes carry 0x2, 0x02 and 0x2C: 0x2000 + 0x80 + 0x2C = 0x20AC. The caller's
    // pointer moves past all three.
    EXPECT_EQ(utf8_extract_char(&p), 0x20AC);
    EXPECT_EQ(p, euro + 3);

    // The zeroed buffer ensures that a terminator follows the three bytes written.
    char out[8] = {};
    char* w = out;
    utf8_add_char(&w, 0x20AC);
    EXPECT_EQ(w, out + 3);
    EXPECT_STREQ(out, euro);

    // The values stand on both sides of each length limit: one byte up to 0x7F, two up to 0x7FF,
    // three up to 0xFFFF. A 16-bit code point never needs a fourth byte.
    struct Case {
        uint16_t codepoint;
        int bytes;
    } cases[] = {{0x41, 1}, {0x7F, 1}, {0x80, 2}, {0xE9, 2}, {0x7FF, 2}, {0x800, 3}, {0xFFFF, 3}};
    for (const Case& c : cases) {
        char buf[4] = {};
        char* q = buf;
        utf8_add_char(&q, c.codepoint);
        EXPECT_EQ(q - buf, c.bytes) << c.codepoint;
        const char* r = buf;
        EXPECT_EQ(utf8_extract_char(&r), c.codepoint);
        EXPECT_EQ(r, buf + c.bytes);
    }
}

// Sequences cut short by the terminator, and four-byte forms, never read past the end.
TEST(Utf8, NeverReadsPastTheTerminator)
{
    struct Case {
        const char* bytes;
        size_t length;  // bytes before the terminator
        int characters;
    } cases[] = {
        {"\xE2", 1, 1},     {"\xE2\x82", 2, 1},
        {"\xC3", 1, 1},     {"\xF0\x9F\x98\x80", 4, 1},  // a four-byte form is one character
        {"\xF0\x9F", 2, 1}, {"a\xF0\x9F\x98\x80z", 6, 3},
        {"\x80", 1, 1},  // stray continuation byte
    };
    for (const Case& c : cases) {
        // Copied into an exact-size heap block so a read past the end is a sanitizer fault.
        char* exact = new char[c.length + 1];
        std::memcpy(exact, c.bytes, c.length + 1);
        // A sequence that is cut short, or a stray continuation byte, counts as one character.
        EXPECT_EQ(utf8_strlen(exact), c.characters) << c.bytes;
        const char* p = exact;
        while (*p != '\0') utf8_extract_char(&p);
        // Broken input has to end exactly on the terminator: each step moves at least one byte, or
        // the loop would not end, and none steps over the end.
        EXPECT_EQ(p, exact + c.length);
        EXPECT_EQ(utf8_extract_char(&p), 0);  // at the terminator: 0, no advance
        EXPECT_EQ(p, exact + c.length);
        delete[] exact;
    }
    const char* emoji = "\xF0\x9F\x98\x80";
    // This emoji lies above 0xFFFF and does not fit 16 bits, so the replacement character U+FFFD
    // comes back.
    EXPECT_EQ(utf8_extract_char(&emoji), 0xFFFD);
}

TEST(Utf8, CompareAndLength)
{
    EXPECT_LT(utf8_strcmp("abc", "abd"), 0);
    EXPECT_EQ(utf8_strncmp("abc", "abd", 2), 0);
    EXPECT_EQ(utf8_strcmp("abc", "abc"), 0);
    EXPECT_GT(utf8_strcmp("abc", "ab"), 0);
    EXPECT_LT(utf8_strcmp("ab", "abc"), 0);
    // The result is the difference of the first code points that differ, 8364 - 97 = 8267.
    // Comparing bytes would give 0xE2 - 0x61 = 129.
    EXPECT_EQ(utf8_strcmp("\xE2\x82\xAC", "a"), 0x20AC - 'a');
    // The limit is larger than both texts, so the comparison has to stop at the terminators.
    EXPECT_EQ(utf8_strncmp("ab", "ab", 10), 0);
    // Seven characters in ten bytes: the accented letter takes two and the euro sign three.
    EXPECT_EQ(utf8_strlen("h\xC3\xA9llo \xE2\x82\xAC"), 7);
    EXPECT_EQ(utf8_strlen(""), 0);
    char copy[8];
    EXPECT_STREQ(utf8_strcpy(copy, "\xC3\xA9x"), "\xC3\xA9x");
}

TEST(TextHelpers, ReplaceHash)
{
    char text[] = "a#b\\#c";
    // A plain '#' becomes a carriage return and an escaped one loses its backslash, so the text
    // shrinks in place from 6 characters to 5.
    EXPECT_EQ(String_Replace_Hash(text), 5);
    EXPECT_STREQ(text, "a\rb#c");
    char utf8[] = "\xC3\xA9#";
    // The return value counts characters: the result has 3 bytes but gives 2.
    EXPECT_EQ(String_Replace_Hash(utf8), 2);
    EXPECT_STREQ(utf8, "\xC3\xA9\r");
    EXPECT_EQ(String_Replace_Hash(nullptr), 0);
    // The copying form keeps every byte of a text with multi-byte characters.
    EXPECT_EQ(String_With_Hash_Breaks("h\xC3\xA9llo#w\\#"), "h\xC3\xA9llo\rw#");
    EXPECT_EQ(String_With_Hash_Breaks(nullptr), "");
}

TEST(Console, OutputPrintsToStandardOutput)
{
    ASSERT_NE(dbg_csol, nullptr);
    // Both names refer to one console object, so a test of either covers both.
    EXPECT_EQ(dbg_csol, rel_csol);
    EXPECT_EQ(dbg_csol->Create(L"title", true), 1);
    // The capture starts after Create, so only what Output prints is compared.
    testing::internal::CaptureStdout();
    dbg_csol->Output("value %d and %s\n", 42, "text");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "value 42 and text\n");
}
