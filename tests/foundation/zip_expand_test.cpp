// Zip expansion of archives made by the zip program, hostile entries included.
#include "file_fixture.h"

#include "support/zip_archive.h"

#include <zip.h>

namespace {

// Runs the zip program in folder; the archive's entries are named as given.
void ZipProgram(const std::string& folder, const std::string& archive, const std::string& entries)
{
    // The cd runs in the shell that std::system starts, so the test's own working directory does
    // not change. The quotes keep each path in one piece, while entries stays unquoted so that the
    // shell splits it into separate names.
    std::string command = "cd '" + folder + "' && zip -q '" + archive + "' " + entries;
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

}  // namespace

TEST_F(FileAreaTest, ExpandsAnArchiveMadeByZipAndRefusesEscapes)
{
    // Two folder levels below pack, so that "../../evil.txt" seen from here names the file put at
    // pack/evil.txt.
    std::string work = m_root + "/pack/a/b";
    Put(work + "/good.txt", "good");
    Put(work + "/assets/game.ios", "FORM data");
    Put(m_root + "/pack/evil.txt", "evil");
    std::string archive = m_root + "/pack.zip";
    // Without a recursive option, naming "assets" stores just the folder entry "assets/", and the
    // file inside has to be named separately. That makes four entries.
    ZipProgram(work, archive, "good.txt assets assets/game.ios ../../evil.txt");

    std::string folder = SaveFolder() + "/game";
    // The table is handed over as flat memory together with the width of a row, 512, and the
    // number of rows, 8.
    char names[8][512] = {};
    testing::internal::CaptureStdout();
    int count = LoadSave::_ExpandCompressedFile(folder.c_str(), archive.c_str(), &names[0][0], 512, 8);
    std::string out = testing::internal::GetCapturedStdout();

    // The count and the name table include the refused entry, so neither of them tells a caller
    // what was really written.
    EXPECT_EQ(count, 4);
    EXPECT_STREQ(names[0], "good.txt");
    EXPECT_STREQ(names[1], "assets/");
    EXPECT_STREQ(names[2], "assets/game.ios");
    EXPECT_STREQ(names[3], "../../evil.txt");
    EXPECT_EQ(Get(folder + "/good.txt"), "good");
    EXPECT_EQ(Get(folder + "/assets/game.ios"), "FORM data");
    // Several folders above the target are checked, so an escape that climbs fewer or more levels
    // than expected is noticed too.
    EXPECT_FALSE(std::filesystem::exists(m_root + "/data/evil.txt"));
    EXPECT_FALSE(std::filesystem::exists(SaveFolder() + "/evil.txt"));
    EXPECT_FALSE(std::filesystem::exists(m_root + "/evil.txt"));
    // A result of 0 means that the captured text starts with this message.
    EXPECT_EQ(out.find("Expanding " + archive + " to " + folder), 0u) << out;
    EXPECT_NE(out.find("Refusing archive entry outside the target folder : ../../evil.txt\n"), std::string::npos)
        << out;
}

TEST_F(FileAreaTest, RefusesAbsoluteAndBackslashEntries)
{
    std::string archive = m_root + "/hostile.zip";
    int error = 0;
    // libzip stores names as they are given, whereas the zip program would strip the leading slash
    // from "/abs.txt".
    zip_t* z = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    // The third name starts inside the target but ends one level above it: into sub, back to the
    // folder, then to its parent. A check of the first characters alone would let it through.
    const char* names[] = {"/abs.txt", "..\\..\\win.txt", "sub/../../up.txt", "fine/ok.txt"};
    for (const char* name : names) {
        // The final 0 says that libzip must not free the buffer. The data is read when the archive
        // is closed, so it has to live until then, which a string literal does. Once added, the
        // source belongs to the archive.
        zip_source_t* src = zip_source_buffer(z, "data", 4, 0);
        ASSERT_GE(zip_file_add(z, name, src, ZIP_FL_ENC_UTF_8), 0) << name;
    }
    ASSERT_EQ(zip_close(z), 0);

    std::string folder = SaveFolder() + "/x";
    testing::internal::CaptureStdout();
    // A null table of no rows means that no names are wanted. All 4 entries still count, although
    // three are refused.
    EXPECT_EQ(LoadSave::_ExpandCompressedFile(folder.c_str(), archive.c_str(), nullptr, 0, 0), 4);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(Get(folder + "/fine/ok.txt"), "data");
    for (const char* name : {"/abs.txt", "..\\..\\win.txt", "sub/../../up.txt"})
        EXPECT_NE(out.find(std::string("Refusing archive entry outside the target folder : ") + name),
                  std::string::npos)
            << out;
    EXPECT_FALSE(std::filesystem::exists("/abs.txt"));
    // This is where "sub/../../up.txt" would land: one level above the folder x.
    EXPECT_FALSE(std::filesystem::exists(SaveFolder() + "/up.txt"));
    EXPECT_FALSE(std::filesystem::exists(m_root + "/data/win.txt"));
    EXPECT_EQ(out.find("WARNING"), std::string::npos);  // no name table, nothing to warn about
}

TEST_F(FileAreaTest, MoreEntriesThanNamesAndMissingArchive)
{
    std::string work = m_root + "/many";
    // Each file holds its own name, so its content shows which entry it came from.
    for (const char* f : {"1.txt", "2.txt", "3.txt"}) Put(work + "/" + f, f);
    std::string archive = m_root + "/many.zip";
    ZipProgram(work, archive, "1.txt 2.txt 3.txt");
    // One row of 8 bytes, enough for "1.txt" and its terminator but for one entry only.
    char names[1][8] = {};
    std::string folder = SaveFolder() + "/m";
    testing::internal::CaptureStdout();
    EXPECT_EQ(OSX_ExpandCompressedFile(folder.c_str(), archive.c_str(), &names[0][0], 8, 1), 3);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_STREQ(names[0], "1.txt");
    size_t warnings = 0;
    // Counts the warnings by searching again from one character behind the last hit. Three entries
    // and one row leave two names without a place, and each gives its own warning.
    for (size_t at = out.find("WARNING: More files than expected in archive\n"); at != std::string::npos;
         at = out.find("WARNING", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 2u);
    EXPECT_EQ(Get(folder + "/3.txt"), "3.txt");  // every entry is expanded

    testing::internal::CaptureStdout();
    // An archive that cannot be opened gives 0 entries and a message.
    EXPECT_EQ(LoadSave::_ExpandCompressedFile(folder.c_str(), (m_root + "/none.zip").c_str(), nullptr, 0, 0), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Unable to open " + m_root + "/none.zip for decompression\n"),
              std::string::npos);
}

TEST_F(FileAreaTest, ArchiveCannotWriteOutsideTheSaveArea)
{
    std::string work = m_root + "/w";
    Put(work + "/f.txt", "x");
    std::string archive = m_root + "/w.zip";
    ZipProgram(work, archive, "f.txt");
    // The entry name f.txt is harmless here; it is the target folder that lies outside the save
    // area. The refusal therefore comes from the write, with a different message from the one for
    // bad entry names.
    std::string outside = m_root + "/outside";
    testing::internal::CaptureStdout();
    // The entry counts as 1 even though writing it failed.
    EXPECT_EQ(LoadSave::_ExpandCompressedFile(outside.c_str(), archive.c_str(), nullptr, 0, 0), 1);
    testing::internal::CaptureStderr();
    std::string out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("Failed to write compressed file entry : " + outside + "/f.txt\n"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(outside + "/f.txt"));
}

// An entry may expand to 1 GiB and an archive to 2 GiB: an archive that declares more is
// refused whole, with the reason, before anything is written or read.
TEST_F(FileAreaTest, ArchivesThatExpandBeyondWhatAGameHoldsAreRefused)
{
    // Each entry is a name and the size that the archive declares for it, which need not be the
    // size of its data.
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, uint32_t>> entries;
        const char* message;  // null: expanded
    } cases[] = {
        {"an entry of 1.5 GiB",
         {{"small.txt", 16}, {"assets/game.ios", 0x60000000}},
         "its entry assets/game.ios expands to 1610612736 bytes, more than 1073741824"},
        {"an entry of almost 4 GiB", {{"big.bin", 0xFFFFFFFE}}, "its entry big.bin expands to 4294967294 bytes"},
        {"three entries of 768 MiB",
         {{"a", 0x30000000}, {"b", 0x30000000}, {"c", 0x30000000}},
         "it expands to 2415919104 bytes, more than 2147483648"},
        {"small entries", {{"a.txt", 16}, {"b/c.txt", 16}}, nullptr},
    };
    // The first case puts a small, acceptable entry ahead of the large one, so a check made entry
    // by entry would already have written a file. In the third, each entry stays below 1 GiB, and
    // only the sum of 3 x 805306368 = 2415919104 passes the limit. 0xFFFFFFFE is as large as a
    // plain size field goes, since all ones marks a Zip64 entry.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string archive = m_root + "/bomb.zip", folder = SaveFolder() + "/game";
        // Clears the shared target, so a folder found afterwards can only come from the current
        // case.
        std::filesystem::remove_all(folder);
        std::vector<testzip::Entry> entries;
        // The data is 16 characters in each entry. The archive stays tiny on disk, and the refusal
        // has to rest on the declared size.
        for (const auto& [name, size] : c.entries) entries.push_back({name, "0000000000000000", size});
        ASSERT_EQ(testzip::Write(archive, entries), "");
        testing::internal::CaptureStdout();
        const int count = LoadSave::_ExpandCompressedFile(folder.c_str(), archive.c_str(), nullptr, 0, 0);
        const std::string out = testing::internal::GetCapturedStdout();
        if (c.message) {
            EXPECT_EQ(count, 0);
            EXPECT_NE(out.find("The archive " + archive + " is refused: " + c.message), std::string::npos) << out;
            EXPECT_FALSE(std::filesystem::exists(folder)) << "nothing is written";
        } else {
            // With true sizes the same kind of archive expands in full, which shows that the cases
            // above fail because of their sizes.
            EXPECT_EQ(count, int(c.entries.size())) << out;
            EXPECT_EQ(Get(folder + "/b/c.txt"), "0000000000000000");
        }
    }
}
