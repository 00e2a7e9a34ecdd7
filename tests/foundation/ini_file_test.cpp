// INI documents: parsing rules, the written form and writing to the save area.
#include "file_fixture.h"

#include "foundation/ini_file.h"

namespace {

// Checks INI documents by comparing the text they write with exact expected strings. Written takes
// the text from a document and frees the managed buffer, and Parse runs a whole read and write
// through it. Sections and keys are added at the front of their lists, so one pass reverses the
// order and a second restores it. The fixture tests then follow the same documents to disk, where
// the dirty flag decides whether a write happens.
std::string Written(IniFile& ini)
{
    char* text = ini.WriteIniFile();
    std::string out = text;
    MemoryManager::Free(text);
    return out;
}

std::string Parse(const std::string& text)
{
    IniFile ini;
    ini.SetText(text.c_str());
    return Written(ini);
}

}  // namespace

TEST(IniFile, SampleRoundTripByteForByte)
{
    const std::string sample = "; settings of the game\r\n"
                               "[a]\r\n"
                               "x=1\r\n"
                               "y = 'two words '   ; note\r\n"
                               "# a comment line\r\n"
                               "q=\"quoted; not a comment\"\r\n"
                               "[b]\r\n"
                               "z=3\r\n";
    IniFile ini;
    ini.SetText(sample.c_str());
    EXPECT_STREQ(ini.ReadString("a", "y", nullptr), "two words");
    EXPECT_STREQ(ini.ReadString("a", "q", nullptr), "quoted; not a comment");
    EXPECT_EQ(ini.ReadInt("a", "x", 0), 1);
    const std::string first = Written(ini);
    // A value that would not read back as itself is written in quotes.
    EXPECT_EQ(first, "[b]\r\nz=3\r\n[a]\r\nq=\"quoted; not a comment\"\r\ny=two words\r\nx=1\r\n");
    // The size covers the text without its terminator and must match the written length exactly.
    EXPECT_EQ(ini.CalcFileSize(), static_cast<int>(first.size()));
    // Reading reverses the lists; reading twice gives the written text back byte for byte.
    const std::string second = Parse(first);
    EXPECT_EQ(second, "[a]\r\nx=1\r\ny=two words\r\nq=\"quoted; not a comment\"\r\n[b]\r\nz=3\r\n");
    EXPECT_EQ(Parse(second), first);
}

// Each text is parsed and written once, so the expected order is reversed: k=1 then k=2 comes out
// as k=2 then k=1, with both duplicates kept. Comments, text before the first section and an
// unclosed section heading all vanish, and line breaks become CR LF whatever the input used.
TEST(IniFile, ParsingRules)
{
    struct Case {
        const char* text;
        const char* written;
    } cases[] = {
        {"[s]\r\nk=", "[s]\r\nk=\r\n"},                  // last line, no break: empty value
        {"[s]\r\nk=\r\n", "[s]\r\n"},                    // name and = alone make no key
        {"[s]\r\nk= ; note\r\nm=2", "[s]\r\nm=2\r\n"},   // name, = and a comment make no key
        {"stray text\r\n[s]\r\nk=v", "[s]\r\nk=v\r\n"},  // text before the first section
        {"no sections=1\r\n", ""},
        {"\xEF\xBB\xBF[s]\r\nk=v\r\n", "[s]\r\nk=v\r\n"},  // byte-order mark
        {"[s]\n# comment\n[t]\nk=v\n", "[t]\r\nk=v\r\n[s]\r\n"},
        {"[s]\r\nk = v # tail\r\n", "[s]\r\nk=v\r\n"},
        {"[s]\r\nk=\"open\r\n", "[s]\r\nk=open\r\n"},
        {"[s]\r\nk='v' rest\r\n", "[s]\r\nk=v\r\n"},
        {"[s]\r\nname ;=v\r\n", "[s]\r\nname=v\r\n"},
        {"[s]\r\nk=v\t \r\n", "[s]\r\nk=v\r\n"},
        {"[two\r\nlines]\r\nk=v", "[two\r\nlines]\r\nk=v\r\n"},
        {"[s]\r\nk=v\r\n[broken", "[s]\r\nk=v\r\n"},
        {"[s]\r\nk=1\r\nk=2\r\n", "[s]\r\nk=2\r\nk=1\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Parse(c.text), c.written) << c.text;
    IniFile ini;
    ini.SetText("[s]\nk=1\nk=2\n");
    EXPECT_STREQ(ini.ReadString("s", "k", nullptr), "2");  // the first in list order wins
    // Loads empty text into a document that already holds a section; the test only needs the call
    // to return.
    ini.SetText("");
}

TEST(IniFile, ValuesThatNeedQuotesReadBackAsThemselves)
{
    // Written bare, these would change on reading: ; and # start a comment, a leading space is
    // trimmed and outer quote marks are stripped. The last value needs no quotes and shows that
    // none are added without cause.
    const char* values[] = {"a;b", "#hash", " lead", "'single'", "\"double\"", "it's; \"x\"", "plain"};
    IniFile ini;
    int i = 0;
    for (const char* v : values) ini.SetKey("s", std::string("k").append(std::to_string(i++)).c_str(), v);
    std::string text = Written(ini);
    // The calculated size has to count the added quote marks too.
    EXPECT_EQ(ini.CalcFileSize(), static_cast<int>(text.size()));
    IniFile back;
    back.SetText(text.c_str());
    i = 0;
    for (const char* v : values) {
        // The key is built before the skip below so that the counter advances for the skipped
        // value as well; otherwise "plain" would be looked up as k5 instead of k6.
        const std::string key = std::string("k").append(std::to_string(i++));
        if (std::strchr(v, '\'') != nullptr && std::strchr(v, '"') != nullptr)
            continue;  // holds both quote marks: no INI form keeps it whole
        EXPECT_STREQ(back.ReadString("s", key.c_str(), "(missing)"), v) << text;
    }
    EXPECT_NE(text.find("k6=plain\r\n"), std::string::npos);
}

TEST(IniFile, LookupsChangesAndDefaults)
{
    IniFile ini;
    ini.SetText("[A]\r\nn=42\r\nf=2.5\r\n");
    EXPECT_EQ(ini.GetSection("a"), nullptr);  // case-sensitive
    EXPECT_NE(ini.GetSection("A"), nullptr);
    EXPECT_EQ(ini.GetKey("A", "N"), nullptr);
    EXPECT_EQ(ini.ReadInt("A", "n", -1), 42);
    EXPECT_EQ(ini.ReadInt("A", "missing", -1), -1);
    EXPECT_FLOAT_EQ(ini.ReadFloat("A", "f", 0), 2.5f);
    EXPECT_FLOAT_EQ(ini.ReadFloat("B", "f", 7), 7.0f);
    EXPECT_STREQ(ini.ReadString("A", "none", "def"), "def");
    // Neither parsing nor lookups, including those that fall back to a default, mark the document
    // as changed.
    EXPECT_FALSE(ini.IsDirty());

    ini.SetKey("B", "k", "v");
    ini.SetKey("A", "n", "43");
    // A null section or key name is ignored, as the written text below shows.
    ini.SetKey(nullptr, "k", "v");
    ini.SetKey("A", nullptr, "v");
    EXPECT_TRUE(ini.IsDirty());
    // The new section B goes to the front, while n changes its value in place and stays behind f.
    EXPECT_EQ(Written(ini), "[B]\r\nk=v\r\n[A]\r\nf=2.5\r\nn=43\r\n");
    EXPECT_TRUE(ini.DeleteKey("A", "f"));
    EXPECT_FALSE(ini.DeleteKey("A", "f"));
    EXPECT_FALSE(ini.DeleteKey("Z", "f"));
    // Deleting a section takes its keys with it, and a second delete reports that nothing was
    // found.
    EXPECT_TRUE(ini.DeleteSection("B"));
    EXPECT_FALSE(ini.DeleteSection("B"));
    EXPECT_EQ(Written(ini), "[A]\r\nn=43\r\n");
    // This section name is reserved for commands, so even a key that is no known command is not
    // stored.
    ini.SetKey("SYSTEM_COMMAND", "other", "x");
    EXPECT_EQ(ini.GetSection("SYSTEM_COMMAND"), nullptr);
}

TEST_F(FileAreaTest, IniFileReadsSaveAreaFirstAndWritesThere)
{
    Put(m_game + "/options.ini", "[opt]\r\nv=bundle\r\n");
    {
        testing::internal::CaptureStdout();
        // With only the bundle copy present, the document is loaded from there; passing true also
        // prints the contents.
        IniFile ini("options.ini", true);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "options.ini file contents: [opt]\r\nv=bundle\r\n\n");
        EXPECT_STREQ(ini.ReadString("opt", "v", nullptr), "bundle");
        // The text is returned even when no file is written, so the caller still has to free it.
        char* unchanged = ini.WriteIniFile();  // not dirty: nothing written
        MemoryManager::Free(unchanged);
        EXPECT_FALSE(LoadSave::SaveFileExists("options.ini"));
        ini.SetKey("opt", "v", "saved");
        char* text = ini.WriteIniFile();
        MemoryManager::Free(text);
        EXPECT_FALSE(ini.IsDirty());
    }
    EXPECT_EQ(Get(SaveFolder() + "/options.ini"), "[opt]\r\nv=saved\r\n");
    EXPECT_EQ(Get(m_game + "/options.ini"), "[opt]\r\nv=bundle\r\n");
    // Both copies now exist with different values, which proves that the save area is searched
    // first.
    IniFile again("options.ini", false);
    EXPECT_STREQ(again.ReadString("opt", "v", nullptr), "saved");

    IniFile missing("missing.ini", false);
    // A file found in neither place gives an empty document with a null section list.
    EXPECT_EQ(missing.GetSections(), nullptr);
}

TEST_F(FileAreaTest, IniFlushCommandWritesAtOnce)
{
    IniFile ini("flush.ini", false);
    ini.SetKey("s", "k", "v");
    EXPECT_FALSE(LoadSave::SaveFileExists("flush.ini"));
    // The command writes the file inside SetKey itself, without a WriteIniFile call, and leaves
    // the document clean.
    ini.SetKey("SYSTEM_COMMAND", "INI_FILE_FLUSH", "NOW");
    EXPECT_EQ(Get(SaveFolder() + "/flush.ini"), "[s]\r\nk=v\r\n");
    EXPECT_EQ(ini.GetSection("SYSTEM_COMMAND"), nullptr);
    EXPECT_FALSE(ini.IsDirty());
}

TEST_F(FileAreaTest, IniFailedWriteKeepsTheChanges)
{
    // A folder where the file should be makes the write fail.
    std::filesystem::create_directories(SaveFolder() + "/blocked.ini");
    IniFile ini("blocked.ini", false);
    ini.SetKey("s", "k", "v");
    testing::internal::CaptureStderr();
    char* text = ini.WriteIniFile();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("_WriteFile"), std::string::npos);
    // The caller gets the full text even though the file could not be written.
    EXPECT_STREQ(text, "[s]\r\nk=v\r\n");
    MemoryManager::Free(text);
    EXPECT_TRUE(ini.IsDirty());
    // Removing the folder clears the way for a retry. The second call writes only because the
    // failed one left the document dirty.
    std::filesystem::remove(SaveFolder() + "/blocked.ini");
    text = ini.WriteIniFile();
    MemoryManager::Free(text);
    EXPECT_FALSE(ini.IsDirty());
    EXPECT_EQ(Get(SaveFolder() + "/blocked.ini"), "[s]\r\nk=v\r\n");
}
