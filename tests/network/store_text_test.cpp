// What the store builds from outside texts: the purchase server's address, the query
// value, fixed-size fields, and the user defaults it records purchases in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "network/store/store_text.h"
#include "foundation/user_defaults.h"

// Compares exact results of the store's text helpers, then runs the user defaults against a real
// file on disk. The plain tests pass literal inputs to one function at a time. The fixture points
// XDG_CONFIG_HOME at a new temporary folder before each test body, so the defaults functions have
// to find their file through that variable. Write seeds the file directly and Text reads it back
// raw, which lets a test compare comments, blank lines and line order as well as values.
TEST(StoreText, TheServerAddressKeepsEveryCharacterOfAHostPortAndPath)
{
    // Spaces, quotes and the marks ? = & # are dropped one by one while the text around them
    // stays, so "p?q=1&r#s" closes up to "pq1rs" instead of ending at the question mark.
    const struct {
        const char* given;
        const char* kept;
    } cases[] = {
        {"https://shop-api.example.com/store", "https://shop-api.example.com/store"},
        {"http://127.0.0.1:8080/a_b/~c", "http://127.0.0.1:8080/a_b/~c"},
        {"http://[::1]:99/x", "http://[::1]:99/x"},
        {" \"http://host/p\" ", "http://host/p"},
        {"http://host/p?q=1&r#s", "http://host/pq1rs"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FilterServerURL(c.given), c.kept) << c.given;
    EXPECT_EQ(FilterServerURL(nullptr), "");
}

TEST(StoreText, AQueryValueCannotAddParameters)
{
    EXPECT_EQ(EncodeQueryValue("com.example-game_1~"), "com.example-game_1~");
    // The escape works on bytes, not characters: the two bytes of 'é' become %C3%A9. A space
    // becomes %20, not a plus sign.
    EXPECT_EQ(EncodeQueryValue("a&b=c d#/\xC3\xA9"), "a%26b%3Dc%20d%23%2F%C3%A9");
}

TEST(StoreText, ALongTextIsCutAtAWholeCharacter)
{
    char field[8];
    // Eight bytes hold seven of text and the terminator. Six letters and the two bytes of 'é'
    // would need eight before the terminator, so the copy stops after 'f'.
    CopyField(field, sizeof field, "abcdef\xC3\xA9xyz");  // the 'é' would straddle the end
    EXPECT_STREQ(field, "abcdef");
    CopyField(field, sizeof field, "abc\xE2\x82\xAC");  // '€' fits whole
    EXPECT_STREQ(field, "abc\xE2\x82\xAC");
    // The field still holds the text of the previous copy, so an empty text has to write the
    // terminator.
    CopyField(field, sizeof field, "");
    EXPECT_STREQ(field, "");
}

class UserDefaultsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so the pattern must be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/store_defaults_XXXXXX";
        m_Root = mkdtemp(pattern);
        const char* old = std::getenv("XDG_CONFIG_HOME");
        m_Old = old ? old : "";
        setenv("XDG_CONFIG_HOME", m_Root.c_str(), 1);
    }
    void TearDown() override
    {
        setenv("XDG_CONFIG_HOME", m_Old.c_str(), 1);
        std::filesystem::remove_all(m_Root);
    }
    std::string Text() const
    {
        std::ifstream in(m_Root + "/runner/defaults.ini");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void Write(const std::string& text) const
    {
        std::filesystem::create_directories(m_Root + "/runner");
        // The unnamed stream closes at the end of the statement, which puts the text on disk
        // before the next call reads it.
        std::ofstream(m_Root + "/runner/defaults.ini") << text;
    }

    std::string m_Root, m_Old;
};

TEST_F(UserDefaultsTest, AChangeRewritesOnlyItsOwnLine)
{
    EXPECT_EQ(UserDefaults_Path(), m_Root + "/runner/defaults.ini");
    Write("; comment\n[A]\nx = 1\n\n[B]\nx=2\n# note\n");
    EXPECT_EQ(UserDefaults_Get("A", "x"), "1");
    EXPECT_EQ(UserDefaults_Get("B", "x"), "2");
    EXPECT_EQ(UserDefaults_Get("C", "x", "none"), "none");

    ASSERT_TRUE(UserDefaults_Set("B", "x", "3"));
    // A new key goes after the last key of its section, ahead of the blank line that separates it
    // from [B]. A new section goes to the end behind a blank line of its own.
    ASSERT_TRUE(UserDefaults_Set("A", "y", "4"));
    ASSERT_TRUE(UserDefaults_Set("C", "z", "5"));
    EXPECT_EQ(Text(), "; comment\n[A]\nx = 1\ny=4\n\n[B]\nx=3\n# note\n\n[C]\nz=5\n");
    // An empty value removes the key; the section and its neighbours stay.
    ASSERT_TRUE(UserDefaults_Set("A", "x", ""));
    EXPECT_EQ(UserDefaults_Get("A", "x", "gone"), "gone");
    EXPECT_EQ(Text(), "; comment\n[A]\ny=4\n\n[B]\nx=3\n# note\n\n[C]\nz=5\n");
}

TEST_F(UserDefaultsTest, TheFileAndItsFolderAreMadeOnTheFirstChange)
{
    EXPECT_EQ(UserDefaults_Get("Store", "Catalogue"), "");
    ASSERT_TRUE(UserDefaults_Set("Store", "Catalogue", "store.json"));
    EXPECT_EQ(Text(), "[Store]\nCatalogue=store.json\n");
    EXPECT_FALSE(std::filesystem::exists(m_Root + "/runner/defaults.ini.new"));
}
