// The file areas: name mapping into the bundle and the save area, whole-file
// reads and writes, in-memory files and file-name parts.
#include "file_fixture.h"

#include "foundation/file_names.h"

#include <sys/stat.h>

TEST_F(FileAreaTest, PrefixesAndSaveFolder)
{
    EXPECT_EQ(std::string(GetFilePrePend()), m_game + "/");
    EXPECT_EQ(std::string(GetSavePrePend()), SaveFolder() + "/");
    EXPECT_EQ(std::string(pathForDataFile()), SaveFolder());
    EXPECT_FALSE(std::filesystem::exists(SaveFolder()));  // made on the first write

    // Slashes in the name become underscores, so it stays one folder directly under the data
    // folder instead of climbing out of it.
    SetSaveFolderName("../../escape/me");
    EXPECT_EQ(std::string(GetSavePrePend()), m_root + "/data/.._.._escape_me/");
    // This name has no slash to replace and would mean the parent folder, so the default "runner"
    // takes its place.
    SetSaveFolderName("..");
    EXPECT_EQ(std::string(GetSavePrePend()), m_root + "/data/runner/");

    // Without XDG_DATA_HOME the save folder goes under .local/share in HOME. The space in the name
    // is kept.
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", (m_root + "/home").c_str(), 1);
    SetSaveFolderName("My Game");
    EXPECT_EQ(std::string(pathForDataFile()), m_root + "/home/.local/share/My Game");
}

TEST_F(FileAreaTest, GameNameWithoutFolderIsTakenFromTheCurrentFolder)
{
    // The current folder has to be set before SetGame, which takes the game folder from it when
    // the name has none.
    ASSERT_EQ(chdir(m_game.c_str()), 0);
    SetGame("game.ios", nullptr);
    EXPECT_EQ(std::string(GetFilePrePend()), m_game + "/");
    // With no game name the folder part is empty and only the closing slash is left.
    SetGame(nullptr, nullptr);
    EXPECT_STREQ(GetFilePrePend(), "/");
}

TEST_F(FileAreaTest, MappingOfAGameFileName)
{
    ASSERT_EQ(chdir("/"), 0);
    // The part below the game folder is put in lower case with underscores for spaces, while the
    // game folder "My Game" keeps its own spelling.
    EXPECT_EQ(BundlePath("Data/Level 1.TXT"), m_game + "/data/level_1.txt");
    // Save names keep their case and spaces. The doubled slash is part of the exact text expected;
    // the system reads it as one.
    EXPECT_EQ(SavePath("Data/Level 1.TXT"), SaveFolder() + "//Data/Level 1.TXT");
    EXPECT_EQ(SavePath("Data\\Sub\\f.txt"), SaveFolder() + "//Data/Sub/f.txt");
    EXPECT_EQ(BundlePath("Data\\Sub Dir\\F.txt"), m_game + "/data/sub_dir/f.txt");
    // Dot parts are resolved before the save folder is put in front, so a/.. cancels out and only
    // b.txt remains.
    EXPECT_EQ(SavePath("./a/../b.txt"), SaveFolder() + "//b.txt");
    EXPECT_EQ(SavePath(nullptr), "");
    EXPECT_EQ(BundlePath(nullptr), "");
}

TEST_F(FileAreaTest, NamesOutsideBothAreasMapToNothing)
{
    ASSERT_EQ(chdir("/"), 0);
    // Climbing with slashes, climbing with backslashes, an absolute path and a home-folder path.
    // An empty mapping is the refusal, and WriteFile has to turn it into false.
    struct Case {
        const char* name;
    } cases[] = {{"../../etc/passwd"}, {"..\\..\\..\\etc\\passwd"}, {"/etc/passwd"}, {"~/secret"}};
    for (const Case& c : cases) {
        EXPECT_EQ(SavePath(c.name), "") << c.name;
        EXPECT_EQ(BundlePath(c.name), "") << c.name;
        EXPECT_FALSE(LoadSave::WriteFile(c.name, "x", 1)) << c.name;
    }
}

TEST_F(FileAreaTest, SiblingFolderIsNotInsideTheGameFolder)
{
    ASSERT_EQ(chdir("/"), 0);
    // "My Game2" starts with the text "My Game", so comparing bare prefixes would take it for the
    // game folder. The match has to end at a folder boundary.
    std::string sibling = m_root + "/Games/My Game2/x.txt";
    // The file really exists, so the false at the end comes from its place and not from a failed
    // lookup.
    Put(sibling, "other game");
    EXPECT_EQ(SavePath(sibling.c_str()), "");
    EXPECT_EQ(BundlePath(sibling.c_str()), "");
    EXPECT_FALSE(LoadSave::BundleFileExists(sibling.c_str()));
}

TEST_F(FileAreaTest, AncestorCurrentFolderKeepsTheGameFolderCase)
{
    // The current folder is the parent of the game folder, so "My Game" is itself part of the path
    // below it and must still not be put in lower case.
    ASSERT_EQ(chdir((m_root + "/Games").c_str()), 0);
    std::string name = m_game + "/Sub Dir/File.TXT";
    EXPECT_EQ(BundlePath(name.c_str()), m_game + "/sub_dir/file.txt");
    EXPECT_EQ(BundlePath("Sub Dir/File.TXT"), m_game + "/sub_dir/file.txt");
    // Stored under the mapped name and then looked up by the original one.
    Put(m_game + "/sub_dir/file.txt", "found");
    EXPECT_TRUE(LoadSave::BundleFileExists("Sub Dir/File.TXT"));
}

TEST_F(FileAreaTest, CurrentFolderInsideTheGameFolder)
{
    std::filesystem::create_directories(m_game + "/sub");
    ASSERT_EQ(chdir((m_game + "/sub").c_str()), 0);
    // Relative names count from the game folder, not the current one, so the result has one "sub"
    // and not sub/sub/a.txt.
    EXPECT_EQ(BundlePath("sub/A.txt"), m_game + "/sub/a.txt");
}

TEST_F(FileAreaTest, BundleLooksUpTheExactNameFirst)
{
    ASSERT_EQ(chdir("/"), 0);
    Put(m_game + "/Data/Level 1.TXT", "exact");
    // The mapping depends on what is on disk: a file with the exact spelling wins, and only
    // without one is the lower-case form used.
    EXPECT_EQ(BundlePath("Data/Level 1.TXT"), m_game + "/Data/Level 1.TXT");
    int size = 0;
    char* data = LoadSave::ReadBundleFile("Data/Level 1.TXT", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(data, static_cast<size_t>(size)), "exact");
    // The reader returns a MemoryManager block that the caller has to free.
    MemoryManager::Free(data);

    // Only the lower-case spelling exists for this one, so both the existence check and the read
    // have to fall back to it.
    Put(m_game + "/data/level_2.txt", "lower");
    EXPECT_TRUE(LoadSave::BundleFileExists("Data/Level 2.TXT"));
    data = LoadSave::ReadBundleFile("Data/Level 2.TXT", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(data, static_cast<size_t>(size)), "lower");
    MemoryManager::Free(data);
    EXPECT_FALSE(LoadSave::BundleFileExists("Data/Level 3.TXT"));
}

TEST_F(FileAreaTest, RelativeBundleNamesIgnoreTheCurrentFolder)
{
    // Both folders hold a file of the same name, so the contents show which one was read.
    Put(m_root + "/elsewhere/levels.txt", "not the game's");
    Put(m_game + "/levels.txt", "the game's");
    ASSERT_EQ(chdir((m_root + "/elsewhere").c_str()), 0);
    int size = 0;
    char* data = LoadSave::ReadBundleFile("levels.txt", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(data, static_cast<size_t>(size)), "the game's");
    MemoryManager::Free(data);
    std::string full = m_root + "/elsewhere/levels.txt";
    data = LoadSave::ReadBundleFile(full.c_str(), &size);  // a full path is read as it stands
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(data, static_cast<size_t>(size)), "not the game's");
    MemoryManager::Free(data);
}

TEST_F(FileAreaTest, NameInsideTheSaveFolderMapsToItself)
{
    std::string inside = SaveFolder() + "/scores/high.dat";
    // A path already in the save folder comes back unchanged; the prefix is not added a second
    // time.
    EXPECT_EQ(SavePath(inside.c_str()), inside);
    // Also when the save folder lies inside the game's own folder.
    SetGame((m_root + "/game.ios").c_str(), m_root.c_str());
    // The game folder is now m_root, which also contains the save folder, so this path lies in
    // both areas and must still map to itself.
    EXPECT_EQ(SavePath(inside.c_str()), inside);
    EXPECT_EQ(SavePath("x.txt"), SaveFolder() + "//x.txt");
}

TEST_F(FileAreaTest, PathThatDoesNotFitIsRefused)
{
    char small[16];
    // The full path needs more than 16 characters. The buffer gets an empty string rather than a
    // cut path, which could name some other file.
    LoadSave::_GetSaveFileName(small, sizeof small, "file.txt");
    EXPECT_STREQ(small, "");
    std::string longName(3000, 'x');
    EXPECT_EQ(SavePath(longName.c_str()), "");
}

TEST_F(FileAreaTest, WriteReadAndExistence)
{
    EXPECT_FALSE(FileExists("saves/slot1.dat"));
    // The zero byte in the middle shows that the given length counts, not the end of the string.
    // The write also has to create the "saves" folder.
    ASSERT_TRUE(LoadSave::WriteFile("saves/slot1.dat", "abc\0def", 7));
    EXPECT_EQ(Get(SaveFolder() + "/saves/slot1.dat"), std::string("abc\0def", 7));
    EXPECT_TRUE(LoadSave::SaveFileExists("saves/slot1.dat"));
    EXPECT_FALSE(LoadSave::BundleFileExists("saves/slot1.dat"));
    // FileExists accepts either area: this file is only in the save folder, and levels.txt below
    // is only in the bundle.
    EXPECT_TRUE(FileExists("saves/slot1.dat"));
    int size = 0;
    char* data = LoadSave::ReadSaveFile("saves/slot1.dat", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 7);
    EXPECT_EQ(std::memcmp(data, "abc\0def", 7), 0);
    MemoryManager::Free(data);

    Put(m_game + "/levels.txt", "bundle");
    EXPECT_TRUE(FileExists("levels.txt"));
    EXPECT_EQ(LoadSave::_GetSize((m_game + "/levels.txt").c_str()), 6);
    EXPECT_EQ(LoadSave::_GetSize((m_game + "/missing").c_str()), -1);
    // The result is 1 for a file of six bytes and 0 where there is none, so it tells presence and
    // not length; _GetSize gives the bytes.
    EXPECT_EQ(LoadSave::GetBundleFileSize("levels.txt"), 1);
    EXPECT_EQ(LoadSave::GetSaveFileSize("levels.txt"), 0);
    EXPECT_FALSE(LoadSave::_FileExists(m_game.c_str()));  // a folder is not a file

    ASSERT_TRUE(LoadSave::WriteFile("empty.txt", "", 0));
    data = LoadSave::ReadSaveFile("empty.txt", &size);
    ASSERT_NE(data, nullptr);
    // An empty file still yields a block, of one byte, with size 0. That sets it apart from a file
    // that cannot be read, which yields null.
    EXPECT_EQ(size, 0);
    EXPECT_EQ(MemoryManager::GetSize(data), 1);
    MemoryManager::Free(data);
}

TEST_F(FileAreaTest, ReadingAMissingFileSaysSo)
{
    // Starts nonzero so that the reset to 0 on failure can be seen.
    int size = 5;
    // Both streams have to be captured before the read, since the error text goes to one and the
    // file name to the other.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(LoadSave::ReadSaveFile("nothing.txt", &size), nullptr);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(size, 0);
    EXPECT_NE(err.find("_ReadFile : " + SaveFolder() + "//nothing.txt"), std::string::npos) << err;
    EXPECT_NE(err.find("No such file or directory"), std::string::npos);
    EXPECT_EQ(out, "filename is " + SaveFolder() + "//nothing.txt\n");
}

TEST_F(FileAreaTest, ShortWriteIsAFailure)
{
    // /dev/full accepts the open and refuses the bytes.
    testing::internal::CaptureStderr();
    // With buffered output ten bytes may be refused only at the flush or close, so success cannot
    // be judged by the write call alone.
    EXPECT_FALSE(LoadSave::_WriteFile("/dev/full", "some bytes", 10));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("_WriteFile"), std::string::npos);
    testing::internal::CaptureStderr();
    // _WriteFile takes the path as given and creates no folders, unlike WriteFile.
    EXPECT_FALSE(LoadSave::_WriteFile((m_root + "/no/such/folder/f").c_str(), "x", 1));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("_WriteFile"), std::string::npos);
    EXPECT_TRUE(LoadSave::_WriteFile((m_root + "/ok").c_str(), "x", 1));
}

TEST_F(FileAreaTest, InMemoryFiles)
{
    // Three bytes of UTF-8 byte order mark, then "line" at offsets 3 to 6 and the CR at 7.
    Put(m_game + "/bom.txt", "\xEF\xBB\xBFline\r\nnext");
    _KVFILE* text = LoadSave::fopen("bom.txt", "rt");
    ASSERT_NE(text, nullptr);
    // Text mode starts behind the mark; binary mode below starts at 0 and returns the mark as
    // data.
    EXPECT_EQ(LoadSave::ftell(text), 3);
    LoadSave::fclose(text);
    _KVFILE* file = LoadSave::fopen("bom.txt", "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(LoadSave::ftell(file), 0);
    EXPECT_EQ(LoadSave::fgetc(file), 0xEF);
    EXPECT_EQ(LoadSave::fseek(file, 7, 0), 0);
    EXPECT_TRUE(LoadSave::kvfeoln(file));  // at the CR
    EXPECT_EQ(LoadSave::fseek(file, 0, 2), 0);
    EXPECT_TRUE(LoadSave::kvfeof(file));
    // The end of the file counts as the end of a line too.
    EXPECT_TRUE(LoadSave::kvfeoln(file));
    EXPECT_EQ(LoadSave::fgetc(file), -1);
    // Reading at the end returns -1 but still moves the position, so it can stand one past the
    // size.
    EXPECT_EQ(LoadSave::ftell(file), file->size + 1);  // the end still advances
    LoadSave::fclose(file);
    EXPECT_EQ(LoadSave::fopen("missing.txt", "rb"), nullptr);
}

TEST_F(FileAreaTest, InMemoryByteFFIsNotTheEnd)
{
    Put(m_game + "/bytes.bin", std::string("\xFF\x80\x01", 3));
    _KVFILE* file = LoadSave::fopen("bytes.bin", "rb");
    ASSERT_NE(file, nullptr);
    // Bytes come back as 0 to 255. Read as a signed char, 0xFF would become -1 and look like the
    // end of the file.
    EXPECT_EQ(LoadSave::fgetc(file), 0xFF);
    EXPECT_EQ(LoadSave::fgetc(file), 0x80);
    EXPECT_EQ(LoadSave::fgetc(file), 0x01);
    EXPECT_EQ(LoadSave::fgetc(file), -1);
    LoadSave::fclose(file);
}

TEST_F(FileAreaTest, InMemorySeekStaysInsideTheFile)
{
    Put(m_game + "/ten.bin", "0123456789");
    _KVFILE* file = LoadSave::fopen("ten.bin", "rb");
    ASSERT_NE(file, nullptr);
    // The cases run in order on one open file, so each starts where the one before left it: 4,
    // then 4 + 2 = 6. Origin 2 counts backwards from the end, so {3, 2} gives 10 - 3 = 7. A target
    // outside 0 to 10 or an unknown origin returns -1 and leaves the position alone.
    struct Case {
        int offset, origin, result, position;
    } cases[] = {
        {4, 0, 0, 4},   {2, 1, 0, 6},  {0, 2, 0, 10},  {3, 2, 0, 7},   {-1, 0, -1, 7}, {11, 0, -1, 7},
        {-8, 1, -1, 7}, {-3, 1, 0, 4}, {11, 2, -1, 4}, {-1, 2, -1, 4}, {0, 5, -1, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoadSave::fseek(file, c.offset, c.origin), c.result) << c.offset << "," << c.origin;
        EXPECT_EQ(LoadSave::ftell(file), c.position) << c.offset << "," << c.origin;
    }
    char buffer[16];
    // From position 4 only 6 of the 8 bytes asked for remain. The result counts bytes, not
    // elements of size 2 as the C library's fread does.
    EXPECT_EQ(LoadSave::fread(buffer, 2, 4, file), 6);  // cut to what remains
    EXPECT_EQ(std::string(buffer, 6), "456789");
    EXPECT_EQ(LoadSave::fread(buffer, 1, 4, file), 0);
    LoadSave::fclose(file);
}

TEST_F(FileAreaTest, InMemoryReadReal)
{
    // The number ends the file: the parse must stop at the last byte.
    Put(m_game + "/reals.txt", "  12.5\n-3e2 x 7.25");
    _KVFILE* file = LoadSave::fopen("reals.txt", "rt");
    ASSERT_NE(file, nullptr);
    double value = 0;
    LoadSave::freadreal(file, &value);
    EXPECT_DOUBLE_EQ(value, 12.5);
    // Two spaces and "12.5" take six characters, so the position rests on the line break, which
    // the next call skips.
    EXPECT_EQ(LoadSave::ftell(file), 6);
    LoadSave::freadreal(file, &value);
    EXPECT_DOUBLE_EQ(value, -300);
    LoadSave::freadreal(file, &value);  // nothing parses at x
    EXPECT_DOUBLE_EQ(value, 0);
    // The blank before the x is consumed even though no number follows; the x itself stays, so the
    // caller has to step over it.
    EXPECT_EQ(LoadSave::ftell(file), 12);
    LoadSave::fgetc(file);
    LoadSave::freadreal(file, &value);
    EXPECT_DOUBLE_EQ(value, 7.25);
    EXPECT_TRUE(LoadSave::kvfeof(file));
    LoadSave::fclose(file);
}

TEST_F(FileAreaTest, SaveAreaIsTheSecondPlaceOfInMemoryFiles)
{
    // The bundle has no file of this name, so the open has to go on to the save area.
    ASSERT_TRUE(LoadSave::WriteFile("only_saved.txt", "saved", 5));
    _KVFILE* file = LoadSave::fopen("only_saved.txt", "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->size, 5);
    LoadSave::fclose(file);
}

TEST(FileNames, Parts)
{
    // A backslash takes precedence over a later slash, so "a\b/c" splits after "a". The extension
    // runs from the last dot without regard to folders, which is why "dir.d/file" gives ".d/file".
    struct Case {
        const char* name;
        const char* path;
        const char* file;
        const char* ext;
    } cases[] = {
        {"a/b/c.txt", "a/b", "c.txt", ".txt"},
        {"c.txt", "", "c.txt", ".txt"},
        {"/c.txt", "", "c.txt", ".txt"},
        {"a\\b/c", "a", "b/c", ""},
        {"dir.d/file", "dir.d", "file", ".d/file"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        char* path = ExtractFilePath(c.name);
        char* file = ExtractFileName(c.name);
        char* ext = ExtractFileExt(c.name);
        EXPECT_STREQ(path, c.path) << c.name;
        EXPECT_STREQ(file, c.file) << c.name;
        EXPECT_STREQ(ext, c.ext) << c.name;
        // Each of the three calls returns a block of its own, even for an empty part, and the
        // caller frees it.
        MemoryManager::Free(path);
        MemoryManager::Free(file);
        MemoryManager::Free(ext);
    }
    const char* drive = "x/y";
    // Returns the very pointer it was given and not a copy, so the result must not be freed.
    EXPECT_EQ(ExtractFileDrive(drive), drive);
    EXPECT_TRUE(IsPathDelimiter("a/b", 1));
    // A slash at index 0 does not count as a delimiter, and neither does an index at the end of
    // the text.
    EXPECT_FALSE(IsPathDelimiter("/ab", 0));
    EXPECT_FALSE(IsPathDelimiter("a/b", 3));
    // A writable array, because the slash is removed in place. The lone "/" below is kept.
    char trailing[] = "abc/";
    EXPECT_STREQ(ExcludeTrailingPathDelimiter(trailing), "abc");
    char root[] = "/";
    EXPECT_STREQ(ExcludeTrailingPathDelimiter(root), "/");
}

TEST_F(FileAreaTest, ForceDirectories)
{
    std::string deep = m_root + "/aa/bb/cc/";
    // ForceDirectories cuts the trailing slash from its argument, so it gets a writable copy, and
    // the terminator has to be added by hand.
    std::vector<char> path(deep.begin(), deep.end());
    path.push_back('\0');
    EXPECT_TRUE(ForceDirectories(path.data()));
    EXPECT_EQ(std::string(path.data()), m_root + "/aa/bb/cc");
    EXPECT_TRUE(std::filesystem::is_directory(m_root + "/aa/bb/cc"));
    EXPECT_TRUE(ForceDirectories(path.data()));  // already there
    char shortPath[] = "x";
    // A name this short reports success without creating anything, as the check below confirms.
    EXPECT_TRUE(ForceDirectories(shortPath));
    EXPECT_FALSE(std::filesystem::exists("x"));
    char empty[] = "";
    EXPECT_FALSE(ForceDirectories(empty));
    EXPECT_FALSE(ForceDirectories(nullptr));
}

TEST_F(FileAreaTest, TempFileNamesNeedNoFolder)
{
    EXPECT_EQ(File_TempDir(), nullptr);
    for (int i = 0; i < 20; ++i) {
        char* name = File_TempFile(".tmp");
        ASSERT_NE(name, nullptr);
        std::string text = name;
        // File_TempDir returns null, and that must not end up in the name as text.
        EXPECT_EQ(text.find("null"), std::string::npos) << text;
        EXPECT_EQ(text[0], 'a') << text;
        EXPECT_EQ(text.substr(text.size() - 4), ".tmp");
        EXPECT_FALSE(FileExists(name));
        // It is a plain name: written, it lands in the save area.
        if (i == 0) {
            // Only the first name is written; the others just have to be unused in both areas.
            ASSERT_TRUE(LoadSave::WriteFile(name, "t", 1));
            EXPECT_TRUE(std::filesystem::exists(SaveFolder() + "/" + text));
        }
        MemoryManager::Free(name);
    }
    // A null extension is accepted and still gives a usable name.
    char* bare = File_TempFile(nullptr);
    EXPECT_NE(std::string(bare).find('a'), std::string::npos);
    MemoryManager::Free(bare);
    // These calls launch nothing that the test waits for; only their fixed results are checked.
    EXPECT_EQ(File_ShellExecute("x", "y", "z"), 0);
    EXPECT_EQ(File_Execute("x", "y", "z", true), 0);
    EXPECT_EQ(CreateTempDir(), 1);
}
