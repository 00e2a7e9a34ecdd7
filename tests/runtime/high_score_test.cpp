// The high-score table: its start, insertion order, numbers outside 1..10, the bytes of
// hiscore.dat, and files that are missing, foreign or damaged (read as far as they are
// sound, with no fault).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/load_save.h"
#include "runtime/high_score.h"
#include "support/save_area.h"
#include "support/script_harness.h"

namespace {

using Table = std::vector<std::pair<std::string, int>>;  // name ("" for none) and score

Table Entries()
{
    Table t;
    for (int i = 1; i <= HIGHSCORE_ENTRIES; ++i)
        t.push_back({HighScore_Name(i) ? HighScore_Name(i) : "", HighScore_Value(i)});
    return t;
}

// The entries given, then placeholders.
Table Nobodies(Table t)
{
    while (t.size() < size_t(HIGHSCORE_ENTRIES)) t.push_back({"<nobody>", 0});
    return t;
}

void Word(std::vector<uint8_t>& out, int32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

// A file's bytes: the tag, the length (the real one unless given), then the records.
std::vector<uint8_t> File(const std::vector<std::pair<std::string, int32_t>>& records, int32_t length = -1,
                          const char* tag = "HISC")
{
    std::vector<uint8_t> out(tag, tag + 4);
    Word(out, 0);
    for (const auto& [name, score] : records) {
        Word(out, int32_t(name.size()));
        out.insert(out.end(), name.begin(), name.end());
        Word(out, score);
    }
    const int32_t n = length >= 0 ? length : int32_t(out.size());
    for (int i = 0; i < 4; ++i) out[size_t(4 + i)] = uint8_t(uint32_t(n) >> (8 * i));
    return out;
}

class HighScores : public testing::Test {
protected:
    void SetUp() override
    {
        ScriptHarness_Init();
        INITIALIZE_Score();
    }
    // Writes the file, starts the table afresh and reads the file back.
    void Read(const std::vector<uint8_t>& bytes)
    {
        ASSERT_TRUE(LoadSave::WriteFile("hiscore.dat", bytes.data(), int(bytes.size())));
        INITIALIZE_Score();
        ConsoleCapture quiet;
        HighScore_InitLoad();
    }
    TempSaveArea area{"highscores"};
};

TEST_F(HighScores, StartWithTenNobodiesAndInsertAfterEqualScores)
{
    EXPECT_EQ(Entries(), Nobodies({}));
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, int>> adds;
        Table expected;
    } cases[] = {
        {"an equal score goes below", {{"a", 100}, {"b", 100}}, Nobodies({{"a", 100}, {"b", 100}})},
        {"0 on a table of zeros changes nothing", {{"z", 0}}, Nobodies({})},
        {"a lower score goes below", {{"a", 5}, {"b", 3}, {"c", 9}}, Nobodies({{"c", 9}, {"a", 5}, {"b", 3}})},
        {"no name leaves the entry unnamed", {{nullptr, 7}}, Nobodies({{"", 7}})},
    };
    for (const Case& c : cases) {
        HighScore_Clear();
        for (const auto& [name, score] : c.adds) HighScore_Add(name, score);
        EXPECT_EQ(Entries(), c.expected) << c.what;
    }
    // A full table: a score higher than all comes first and the tenth drops out; one no
    // higher than the tenth changes nothing.
    HighScore_Clear();
    for (int i = 10; i >= 1; --i) HighScore_Add(std::string("p").append(std::to_string(i)).c_str(), i * 10);
    HighScore_Add("low", 10);
    EXPECT_EQ(HighScore_Value(10), 10);
    EXPECT_STREQ(HighScore_Name(10), "p1");
    HighScore_Add("top", 500);
    EXPECT_STREQ(HighScore_Name(1), "top");
    EXPECT_STREQ(HighScore_Name(10), "p2");
}

TEST_F(HighScores, NumbersOutsideTheTableNameNoEntry)
{
    HighScore_Add("a", 3);
    for (int index : {0, 11, -1, 1 << 30}) {
        EXPECT_EQ(HighScore_Value(index), 0) << index;
        EXPECT_EQ(HighScore_Name(index), nullptr) << index;
        SetAll(index, "x", 99);
    }
    EXPECT_EQ(Entries(), Nobodies({{"a", 3}}));
}

// The start table is written as 168 bytes; an unnamed entry as two zero words; the file
// reads back as it was written.
TEST_F(HighScores, TheFileHoldsTheTable)
{
    std::vector<std::pair<std::string, int32_t>> nobodies(10, {"<nobody>", 0});
    EXPECT_EQ(HighScore_FileBytes(), File(nobodies));
    EXPECT_EQ(HighScore_FileBytes().size(), 168u);

    HighScore_Add("Ann", 300);
    HighScore_Add(nullptr, 200);
    HighScore_Add("Bo", -5);
    HighScore_Save();
    std::vector<std::pair<std::string, int32_t>> records = {{"Ann", 300}, {"", 0}};
    for (int i = 0; i < 8; ++i) records.push_back({"<nobody>", 0});
    std::ifstream in(area.PathOf("hiscore.dat"), std::ios::binary);
    const std::vector<uint8_t> written((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(written, File(records)) << "the unnamed 200 is written with score 0, Bo did not get in";

    INITIALIZE_Score();
    ConsoleCapture console;
    HighScore_InitLoad();
    Table expected = {{"Ann", 300}, {"", 0}};
    EXPECT_EQ(Entries(), Nobodies(expected));
    EXPECT_NE(console.Text().find("name is = Ann"), std::string::npos);
    EXPECT_NE(console.Text().find("finished reading HighScores!!"), std::string::npos);
}

// A file that is not sound is read only as far as it is; the rest keeps its placeholders.
TEST_F(HighScores, DamagedFilesAreReadAsFarAsTheyAreSound)
{
    std::vector<std::pair<std::string, int32_t>> good = {{"one", 30}, {"two", 20}, {"three", 10}};
    std::vector<uint8_t> longName = File({{"one", 30}, {"two", 20}});
    Word(longName, 300);  // the third name claims 300 bytes
    longName.insert(longName.end(), 300, 'x');
    Word(longName, 10);
    std::vector<uint8_t> negative = File({{"one", 30}});
    Word(negative, -4);
    std::vector<uint8_t> cut = File(good);
    cut.erase(cut.end() - 2, cut.end());  // the last record runs past the data, which says it is whole
    cut[4] = uint8_t(cut.size());
    const std::vector<uint8_t> shortLength = File(good, 8);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        Table expected;
    } cases[] = {
        {"a sound file", File(good), Nobodies({{"one", 30}, {"two", 20}, {"three", 10}})},
        {"another tag", File(good, -1, "HISX"), Nobodies({})},
        {"a length past the end", File(good, 4000), Nobodies({})},
        {"fewer than eight bytes", {'H', 'I', 'S', 'C', 9, 0}, Nobodies({})},
        {"an empty file", {}, Nobodies({})},
        {"a third name of 300 bytes", longName, Nobodies({{"one", 30}, {"two", 20}})},
        {"a negative name length", negative, Nobodies({{"one", 30}})},
        {"a record cut short", cut, Nobodies({{"one", 30}, {"two", 20}})},
    };
    for (const Case& c : cases) {
        Read(c.bytes);
        EXPECT_EQ(Entries(), c.expected) << c.what;
    }
    // No file at all.
    std::remove(area.PathOf("hiscore.dat").c_str());
    INITIALIZE_Score();
    ConsoleCapture console;
    HighScore_InitLoad();
    EXPECT_EQ(Entries(), Nobodies({}));
    EXPECT_NE(console.Text().find("Finished reading highscore file = 00000000"), std::string::npos);
}

// A table that cannot be written leaves the file as it was, without a message.
TEST_F(HighScores, AFailedWriteKeepsTheOldFile)
{
    HighScore_Add("kept", 1);
    HighScore_Save();
    const std::string path = area.PathOf("hiscore.dat");
    ASSERT_EQ(mkdir((path + ".new").c_str(), 0700), 0);
    HighScore_Add("lost", 2);
    HighScore_Save();
    rmdir((path + ".new").c_str());
    INITIALIZE_Score();
    ConsoleCapture quiet;
    HighScore_InitLoad();
    EXPECT_STREQ(HighScore_Name(1), "kept");
}

}  // namespace
