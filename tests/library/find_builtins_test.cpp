// File search over the save area and then the bundle.
#include "library_fixture.h"

#include "library/find_builtins.h"

namespace {

class FindBuiltins : public LibraryTest {};

TEST_F(FindBuiltins, SaveAreaFirstThenTheBundleEachNameOnce)
{
    Put(SaveFolder() + "/a.txt", "");
    Put(m_game + "/a.txt", "");
    Put(m_game + "/b.txt", "");
    Put(m_game + "/c.dat", "");
    EXPECT_EQ(Text("file_find_first", {"*.txt", 0}), "a.txt");
    EXPECT_EQ(Text("file_find_next"), "b.txt");
    EXPECT_EQ(Text("file_find_next"), "");
    EXPECT_EQ(Text("file_find_next"), "");
    Real("file_find_close");
    EXPECT_EQ(Text("file_find_next"), "");

    // The save area's names come first, each area's sorted.
    Put(SaveFolder() + "/z.txt", "");
    EXPECT_EQ(Text("file_find_first", {"?.txt", 0}), "a.txt");
    EXPECT_EQ(Text("file_find_next"), "z.txt");
    EXPECT_EQ(Text("file_find_next"), "b.txt");
    EXPECT_EQ(Text("file_find_first", {"[bc].*", 0}), "b.txt");
    EXPECT_EQ(Text("file_find_next"), "c.dat");
}

TEST_F(FindBuiltins, FoldersMatchesBaseNamesAndEmptySearches)
{
    EXPECT_EQ(Text("file_find_next"), "");
    Put(m_game + "/levels/one.lvl", "");
    Put(m_game + "/levels/two.lvl", "");
    std::filesystem::create_directories(SaveFolder() + "/levels/saves");
    EXPECT_EQ(Text("file_find_first", {"levels/*", 0}), "saves");  // folders are listed too
    EXPECT_EQ(Text("file_find_next"), "one.lvl");
    EXPECT_EQ(Text("file_find_next"), "two.lvl");
    EXPECT_EQ(Text("file_find_first", {"*.none", 0}), "");
    EXPECT_FALSE(filesrused);
    EXPECT_EQ(Text("file_find_next"), "");
    EXPECT_EQ(Text("file_find_first", {3, 0}), "");
    // Bundle names are matched in the lower-cased form.
    Put(m_game + "/upper.png", "");
    EXPECT_EQ(Text("file_find_first", {"UPPER.*", 0}), "upper.png");
    // A mask that leads out of both areas finds nothing there.
    Put(m_root + "/secret.txt", "");
    EXPECT_EQ(Text("file_find_first", {"../../*.txt", 0}), "");
    EXPECT_TRUE(Quiet());
}

TEST(FindData, AddFileSkipsDotsAndRepeats)
{
    kvFindData data;
    for (const char* name : {".", "..", "x", "y", "x"}) data.AddFile(name);
    ASSERT_EQ(data.count, 2);
    EXPECT_STREQ(data.names[0], "x");
    EXPECT_STREQ(data.names[1], "y");
    data.Reset();
    EXPECT_EQ(data.count, 0);
    EXPECT_EQ(data.names, nullptr);
}

}  // namespace
