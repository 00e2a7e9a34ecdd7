// The maths, string, date and digest built-ins reached from compiled source
// text, as a game calls them: each program prints its results with
// show_debug_message.
#include "support/script_harness.h"
#include "textmath_call.h"
#include "well512_model.h"

#include <cstdlib>
#include <ctime>
#include <string>

using namespace textmath;

namespace {

// Feeds small script programs to RunProgram and compares all they print with an expected text.
// Four tests are tables of ProgramCase values that ExpectOutputs works through, after SetUp has
// reset the script state and registered the built-ins. The date table runs under two time zones
// and puts the process's TZ back afterwards. The random test has no fixed text: it builds the
// expected one from Well512Model, which must draw in the same order as the script.
struct ProgramCase {
    const char* source;
    // An owned string because one date case builds its text at run time. It includes the newline
    // that ends each printed line.
    std::string output;
};

class TextMathScripts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetScriptState();
        RegisterFamilies();
    }

    static void ExpectOutputs(const std::vector<ProgramCase>& cases)
    {
        for (const ProgramCase& c : cases) {
            // SetUp runs once per test, not once per case, so a program should assign a variable
            // such as d before reading it.
            ScriptRun run = RunProgram(c.source);
            // Non-fatal checks, so one bad program does not hide the others and the date test
            // still reaches the code that restores TZ.
            EXPECT_TRUE(run.compiled) << c.source << "\n" << run.error;
            EXPECT_EQ(run.output, c.output) << c.source;
        }
    }
};

TEST_F(TextMathScripts, Maths)
{
    // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4. abs(16777217) gives 16777216,
    // the nearest single-precision value. Angles count with y pointing down, so (0, 5) lies at
    // 270. An even-sized median takes the upper middle value: 1 2 3 4 gives 3. With its limits
    // reversed, clamp(5, 10, 0) ends on the last argument, 0.
    ExpectOutputs({
        {"show_debug_message(string(round(2.5)) + ' ' + string(round(3.5)) + ' ' + string(round(-2.5)))", "2 4 -2\n"},
        {"show_debug_message(string(round(3000000000)))", "-2147483648\n"},
        {"show_debug_message(string(floor(-0.5)) + ' ' + string(ceil(2.0000001)) + ' ' + string(frac(-2.75)))",
         "-1 3 -0.75\n"},
        {"show_debug_message(string(sin(pi)) + ' ' + string(abs(16777217)) + ' ' + string(arcsin(1.00000005)))",
         "0 16777216 1.57\n"},
        {"show_debug_message(string(point_direction(0, 0, 0, 5)) + ' ' + string(point_direction(0, 0, -1, 0)) + "
         "' ' + string(point_direction(0, 0, 1, -1)))",
         "270 180 45\n"},
        {"show_debug_message(string(lengthdir_x(10, 90)) + ' ' + string(lengthdir_y(10, 90)))", "0 -10\n"},
        {"show_debug_message(string(median(5, 1, 3)) + ' ' + string(median(4, 1, 3, 2)) + ' ' + string(median()))",
         "3 3 0\n"},
        {"show_debug_message(string(min(2, 1, 1)) + ' ' + string(max3(1, 9, 4)) + ' ' + string(mean(1, 2, 3, 4)))",
         "1 9 2.50\n"},
        {"show_debug_message(string(clamp(5, 10, 0)) + ' ' + string(lerp(0, 10, 0.25)) + ' ' + string(logn(8, 2)))",
         "0 2.50 3\n"},
        {"show_debug_message(string(point_distance(0, 0, 3, 4)) + ' ' + string(dot_product(1, 2, 3, 4)))", "5 11\n"},
        {"show_debug_message(string(is_string('a')) + string(is_real('a')) + string(is_real(1)))", "101\n"},
    });
}

TEST_F(TextMathScripts, Strings)
{
    // Matches may overlap in string_count ('aa' occurs 3 times in 'aaaa'), while
    // string_replace_all does not rescan what it inserted. Case changes touch ASCII letters only.
    // Positions count characters, except in string_byte_at, whose byte 0xC3 comes back signed: 195
    // - 256 = -61. The literal is split before "B" because B is a hex digit and would otherwise
    // join the \x80 escape.
    ExpectOutputs({
        {"show_debug_message(string(string_pos('c', 'abc')) + ' ' + string(string_pos('', 'abc')))", "3 0\n"},
        {"show_debug_message(string(string_count('aa', 'aaaa')))", "3\n"},
        {"show_debug_message(string_replace_all('aaa', 'a', 'aa') + ' ' + string_replace('a-b-c', '-', ''))",
         "aaaaaa ab-c\n"},
        {"show_debug_message(string_copy('abc', 2, 10) + string_delete('abcdef', 2, 3) + string_insert('X', 'abc', "
         "99))",
         "bcaefabcX\n"},
        {"show_debug_message(string(2.5) + ' ' + string(-0.001) + ' ' + string(3000000000) + ' ' + string(0.1 + 0.2))",
         "2.50 -0.00 3000000000.00 0.30\n"},
        {"show_debug_message('[' + string_format(3.14159, 6, 2) + '][' + string_format(1, 10, 2) + ']')",
         "[3.14][    1.00]\n"},
        {"show_debug_message(string(real(' 12.5kg ') * 2) + ' ' + string(real('  -3.5e2 ')))", "25 -350\n"},
        {"show_debug_message(string_upper('h\xC3\xA9llo') + string_lower('\xC3\x80"
         "B') + chr(65) + string(ord('\xC3\xA9')))",
         "H\xC3\xA9LLO\xC3\x80"
         "bA233\n"},
        {"show_debug_message(string(string_length('h\xC3\xA9llo')) + string(string_byte_length('h\xC3\xA9llo')) + "
         "string_char_at('h\xC3\xA9llo', 2) + string(string_byte_at('\xC3\xA9', 1)))",
         "56\xC3\xA9-61\n"},
        {"show_debug_message(string_repeat('ab', 3) + string_digits('a1b2') + string_lettersdigits('a-1_B'))",
         "ababab12a1B\n"},
    });
}

TEST_F(TextMathScripts, Dates)
{
    const char* old = std::getenv("TZ");
    // Copied before the first setenv, which may invalidate the pointer from getenv. Afterwards old
    // only tells whether TZ was set at all.
    std::string saved = old ? old : "";
    // POSIX zone strings count westward, so JST-9 is nine hours ahead of UTC and noon reads
    // 21:00:00.
    for (const char* zone : {"UTC", "JST-9"}) {
        setenv("TZ", zone, 1);
        tzset();
        std::string expectedTime = std::string(zone) == "UTC" ? "12:00:00" : "21:00:00";
        // Days past the end of a month carry over: 30 February 2013 becomes 2 March, and 31
        // January plus one month becomes 3 March. For 8 January at 05:30 the hour of the year is 7
        // * 24 + 5 = 173, and the weekday is 2 for a Tuesday, counting from Sunday as 0.
        ExpectOutputs({
            {"show_debug_message(date_date_string(41275.5))", "01/01/2013\n"},
            {"show_debug_message(date_time_string(41275.5))", expectedTime + "\n"},
            {"d = date_create_datetime(2013, 2, 30, 6, 7, 8); show_debug_message(date_datetime_string(d))",
             "02/03/2013 06:07:08\n"},
            {"d = date_create_datetime(2013, 1, 8, 5, 30, 0); show_debug_message(string(date_get_week(d)) + ' ' + "
             "string(date_get_day_of_year(d)) + ' ' + string(date_get_hour_of_year(d)) + ' ' + "
             "string(date_get_weekday(d)))",
             "1 8 173 2\n"},
            {"show_debug_message(string(date_valid_date(2012, 2, 29)) + string(date_valid_date(1900, 2, 29)) + "
             "string(date_valid_time(23, 59, 59.5)))",
             "100\n"},
            {"d = date_create_date(2013, 1, 31); show_debug_message(date_date_string(date_inc_month(d, 1)))",
             "03/03/2013\n"},
            {"d = date_create_date(2000, 2, 10); show_debug_message(string(date_days_in_month(d)) + ' ' + "
             "string(date_leap_year(d)) + ' ' + string(date_days_in_year(d)))",
             "29 1 366\n"},
            {"show_debug_message(string(date_is_today(date_current_datetime())))", "1\n"},
        });
    }
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(TextMathScripts, DigestsAndBase64)
{
    // The utf8 and unicode variants give different digests for the same 'abc', so they hash
    // different bytes. A number instead of a string yields an empty text, not the digest of its
    // digits.
    ExpectOutputs({
        {"show_debug_message(md5_string_utf8('abc'))", "900150983cd24fb0d6963f7d28e17f72\n"},
        {"show_debug_message(sha1_string_utf8('abc'))", "a9993e364706816aba3e25717850c26c9cd0d89d\n"},
        {"show_debug_message(md5_string_unicode('abc'))", "ce1473cf80c6b3fda8e3dfc006adc315\n"},
        {"show_debug_message(sha1_string_unicode('\xC3\xA9'))", "29cb44b6fba6968e58a7088a126fedc445f76645\n"},
        {"show_debug_message(base64_encode('foobar') + ' ' + base64_decode('Zm9vYmE='))", "Zm9vYmFy fooba\n"},
        {"show_debug_message('[' + md5_string_utf8(5) + ']')", "[]\n"},
    });
}

TEST_F(TextMathScripts, SeededRandomSequence)
{
    const char* source = "random_set_seed(2024);"
                         "for (i = 0; i < 8; i += 1) {"
                         "  show_debug_message(string(irandom(99)) + ' ' + string(irandom_range(-5, 5)) + ' ' +"
                         "                     string(floor(random(1000))) + ' ' + choose('x', 'y', 'z'));"
                         "}";
    Well512Model model(2024);
    std::string expected;
    // One pass uses six generator words: two for each Draw63, one for Unit and one for choose.
    // Separate statements keep the draws in the script's order, which a single expression would
    // not guarantee.
    for (int i = 0; i < 8; ++i) {
        expected += std::to_string(model.Draw63() % 100) + " ";
        // The cast keeps the sum signed. A remainder of 3 gives -2, where unsigned arithmetic
        // would wrap to a huge number.
        expected += std::to_string(-5 + static_cast<int64_t>(model.Draw63() % 11)) + " ";
        expected += std::to_string(static_cast<int>(model.Unit() * 1000)) + " ";
        expected += std::string(1, static_cast<char>('x' + model.Next() % 3)) + "\n";
    }
    ScriptRun first = RunProgram(source);
    ASSERT_TRUE(first.compiled) << first.error;
    EXPECT_EQ(first.output, expected);
    // The same seed gives the same sequence on every run.
    ScriptRun second = RunProgram(source);
    EXPECT_EQ(second.output, first.output);
}

}  // namespace
