// The JSON reader of game.json: values as json-c holds them, the places of values and
// keys (columns count characters, not bytes), and the faults it refuses with their place.
#include "json_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds JSON text to Parse and checks both outcomes. On success the tree hangs from Root(), and
// its json-c nodes are the handles with which ValueAt and KeyAt give a place as line:column, both
// counted from 1. On failure Parse returns false, the error text starts with the place, and Root()
// is null. The expected places are counted from the literal text, so a character added there moves
// them.
TEST(JsonReader, ValuesAndTheirPlaces)
{
    gamepack::JsonDocument doc;
    std::string error;
    // On the fourth line the quoted é fills columns 3 to 5, so the list opens in column 8 and true
    // begins in column 23. Counted in bytes, both would be one further.
    const std::string text = "// a project\n{\n  \"name\": \"caf\\u00e9 \\ud83d\\ude00\",\n"
                             "  \"é\": [1, 2.5, -3e2, true, null],\n  /* x */ \"big\": 4294967295\n}\n";
    ASSERT_TRUE(doc.Parse(text, error)) << error;
    json_object* root = doc.Root();
    EXPECT_EQ(doc.ValueAt(root).Text(), "2:1");
    EXPECT_STREQ(json_object_get_string(json_object_object_get(root, "name")), "caf\xC3\xA9 \xF0\x9F\x98\x80");
    EXPECT_EQ(doc.KeyAt(root, "name").Text(), "3:3");
    json_object* list = json_object_object_get(root, "é");
    EXPECT_EQ(doc.KeyAt(root, "é").Text(), "4:3");
    EXPECT_EQ(doc.ValueAt(list).Text(), "4:8") << "a two-byte character takes one column";
    EXPECT_TRUE(json_object_is_type(json_object_array_get_idx(list, 0), json_type_int));
    EXPECT_EQ(json_object_get_double(json_object_array_get_idx(list, 1)), 2.5);
    EXPECT_EQ(json_object_get_double(json_object_array_get_idx(list, 2)), -300);
    EXPECT_EQ(doc.ValueAt(json_object_array_get_idx(list, 3)).Text(), "4:23");
    // json-c holds a JSON null as a null pointer, so this element has no node whose place could be
    // asked for.
    EXPECT_EQ(json_object_array_get_idx(list, 4), nullptr);
    EXPECT_EQ(json_object_get_int64(json_object_object_get(root, "big")), 4294967295LL);
    EXPECT_EQ(doc.KeyAt(root, "big").Text(), "5:11");
}

TEST(JsonReader, FaultsAndWhereTheyAre)
{
    // Column 514 is the 514th bracket: 513 open lists pass and the next one is refused, well
    // before the 600 run out.
    const std::string deep = std::string(600, '[') + std::string(600, ']');
    struct Case {
        std::string text;
        const char* error;
    } cases[] = {
        {"{\"a\": {\"b\": 1, \"b\": 2}}", "1:16: \"b\" is given twice in this object (first at 1:8)"},
        {"{\"a\": 99999999999999999999}", "1:7: the number 99999999999999999999 is too large"},
        {"{\"a\": 012}", "1:7: a number does not begin with 0 (write 8, not 08)"},
        {"{\"a\": -}", "1:7: a number needs digits after '-'"},
        {"{\"a\": 1.}", "1:9: a number needs digits after its '.'"},
        {"{\"a\": \"\\q\"}", "1:9: unknown escape \\q in a text (a backslash is written \\\\)"},
        {"{\"a\": \"\\u12\"}", "1:12: a \\u escape needs four hexadecimal digits"},
        {"{\"a\": \"one\ntwo\"}",
         "1:7: the text that begins here runs to the end of its line: close it with \" (a line break inside a "
         "text is written \\n)"},
        {"{\"a\" 1}", "1:6: ':' is expected after the key \"a\", not '1'"},
        {"{\"a\": [1 2]}", "1:10: ',' or ']' is expected after a value of the list, not '2'"},
        {"{\"a\": [1,]}", "1:10: a value is expected after the ',' (the last one has none)"},
        {"{\"a\": #}", "1:7: unexpected '#' where a value is expected"},
        {"\n\n  {\"a\": 1", "3:3: the file ends inside the object that begins here (no closing })"},
        {deep, "1:514: values are nested more than 512 deep"},
    };
    for (const Case& c : cases) {
        // A new document and error for each case, so that no message or tree is left from the one
        // before.
        gamepack::JsonDocument doc;
        std::string error;
        EXPECT_FALSE(doc.Parse(c.text, error)) << c.text;
        // The whole message is compared, so rewording one in the reader means changing its row
        // here.
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(doc.Root(), nullptr) << "nothing is kept of a file that does not parse";
    }
}

}  // namespace
