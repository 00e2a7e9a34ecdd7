// The file handle built-ins: binary and text handles with their slot limits
// and messages, the older one-file interface, the file-level built-ins, and
// that no file operation of a script writes outside the save area.
#include "library_fixture.h"

#include <filesystem>
#include <set>

namespace {

namespace fs = std::filesystem;

// The helpers turn the real that a built-in returns into an int handle. A failed open gives -1, so
// the tests check for a handle above 0 before they use it.
class FileBuiltins : public LibraryTest {
protected:
    // The modes seen here are 0 for reading, 1 for writing from empty and 2 for reading and
    // writing existing contents.
    int Open(const char* name, int mode) { return static_cast<int>(Real("file_bin_open", {name, mode})); }
    int OpenRead(const char* name) { return static_cast<int>(Real("file_text_open_read", {name})); }
    int OpenWrite(const char* name) { return static_cast<int>(Real("file_text_open_write", {name})); }
    // Reads the file on disk, not through a handle, so the tests close or reset the handles first
    // to be sure the bytes have been written.
    std::string SaveFile(const char* name) const { return Get(SaveFolder() + "/" + name); }
};

TEST_F(FileBuiltins, BinarySlotsRunOutAtThirtyOne)
{
    // Handles run from 1 to 31. Slot 0 is not given out, and that leaves 0 free to mean no file.
    std::vector<int> handles;
    for (int i = 0; i < 31; ++i) handles.push_back(Open(std::string("f").append(std::to_string(i)).c_str(), 1));
    EXPECT_EQ(handles.front(), 1);
    EXPECT_EQ(handles.back(), 31);
    EXPECT_EQ(Open("one-too-many", 1), -1);
    EXPECT_TRUE(Reported("Cannot open another file (maximum exceeded)."));
    // Slot 5 is the only free one after this, so the next open has to return it.
    Real("file_bin_close", {5});
    EXPECT_EQ(Open("again", 1), 5);
    EXPECT_TRUE(Quiet());
}

// Closing every handle at once writes what each open file holds and frees every slot,
// text handles as well as binary ones.
TEST_F(FileBuiltins, CloseAllWritesAndFreesEveryHandle)
{
    int bin = Open("all.bin", 1);
    int text = OpenWrite("all.txt");
    ASSERT_GT(bin, 0);
    ASSERT_GT(text, 0);
    // Neither handle is closed by the script, so the contents checked below can only have come
    // from the reset.
    Real("file_bin_write_byte", {bin, 'Z'});
    Real("file_text_write_string", {text, "kept"});
    File_Reset();
    EXPECT_EQ(SaveFile("all.bin"), "Z");
    EXPECT_EQ(SaveFile("all.txt"), "kept");
    // Binary and text handles are numbered separately: both tables start again at 1, although both
    // files are open together.
    EXPECT_EQ(Open("next.bin", 1), 1);
    EXPECT_EQ(OpenWrite("next.txt"), 1);
    EXPECT_TRUE(Quiet());
}

TEST_F(FileBuiltins, BinaryWriteCloseAndReadBack)
{
    int out = Open("data/bytes.bin", 1);
    ASSERT_GT(out, 0);
    // Bytes are rounded and then wrapped at 256: 65 gives A, 322 gives 322 - 256 = 66, which is B,
    // and 66.5 gives 66 again.
    for (double b : {65.0, 256.0 + 66, 66.5}) Real("file_bin_write_byte", {out, b});
    EXPECT_EQ(Real("file_bin_position", {out}), 3);
    Real("file_bin_close", {out});
    EXPECT_EQ(SaveFile("data/bytes.bin"), "ABB");  // 66.5 rounds to even

    int in = Open("data/bytes.bin", 0);
    EXPECT_EQ(Real("file_bin_size", {in}), 3);
    // Asking for the size must not move the position, so the read below still gets the first byte.
    EXPECT_EQ(Real("file_bin_position", {in}), 0);
    EXPECT_EQ(Real("file_bin_read_byte", {in}), 'A');
    // Seeking counts from the start of the file. After A the position is 1, and 2 skips the middle
    // byte.
    Real("file_bin_seek", {in, 2});
    EXPECT_EQ(Real("file_bin_read_byte", {in}), 'B');
    // Checked before the read at the end, so the error reported next belongs to that read alone.
    EXPECT_TRUE(Quiet());
    // The result 0 could also be a real zero byte; only the reported error tells the two apart.
    EXPECT_EQ(Real("file_bin_read_byte", {in}), 0);
    EXPECT_TRUE(Reported("Error reading byte."));
    // Seeking is clamped to the file: 99 becomes the size, 3, and -4 becomes 0.
    Real("file_bin_seek", {in, 99});
    EXPECT_EQ(Real("file_bin_position", {in}), 3);
    Real("file_bin_seek", {in, -4});
    EXPECT_EQ(Real("file_bin_position", {in}), 0);
    Real("file_bin_write_byte", {in, 1});  // read mode: nothing, silently
    EXPECT_TRUE(Quiet());
    Real("file_bin_close", {in});
    EXPECT_EQ(SaveFile("data/bytes.bin"), "ABB");

    // A missing file is announced on the console, so the capture has to start before the open.
    StartConsole();
    EXPECT_EQ(Open("missing.bin", 0), -1);
    EXPECT_NE(ConsoleText().find("Error opening binary file missing.bin\n"), std::string::npos);
}

TEST_F(FileBuiltins, BinaryHandleMessages)
{
    // Each row gives the function, its arguments, the message and the result. Slots 0, 32 and -1
    // lie outside 1 to 31, while 3 is in range but not open; both sorts get the same message.
    ExpectMessages({
        {"file_bin_rewrite", {3}, "Trying to rewrite unopened file.", 0},
        {"file_bin_close", {0}, "Trying to close unopened file.", 0},
        {"file_bin_close", {32}, "Trying to close unopened file.", 0},
        {"file_bin_position", {3}, "File is not opened.", 0},
        {"file_bin_size", {-1}, "File is not opened.", 0},
        {"file_bin_seek", {3, 0}, "File is not opened.", 0},
        {"file_bin_read_byte", {3}, "File is not opened.", 0},
        {"file_bin_write_byte", {3, 0}, "File is not opened.", 0},
    });
    int write = Open("w.bin", 1);
    // A handle opened for writing cannot be read, and it fails with the same message as a read at
    // the end of the file.
    EXPECT_EQ(Real("file_bin_read_byte", {write}), 0);
    EXPECT_TRUE(Reported("Error reading byte."));
}

TEST_F(FileBuiltins, ReadAndWriteModeMixesReadsAndWrites)
{
    // Reads and writes share one position: a is read at 0, X replaces b at 1, c is read at 2, and
    // d is added at 3.
    Put(SaveFolder() + "/rw.bin", "abc");
    int h = Open("rw.bin", 2);
    ASSERT_GT(h, 0);
    EXPECT_EQ(Real("file_bin_read_byte", {h}), 'a');
    Real("file_bin_write_byte", {h, 'X'});
    EXPECT_EQ(Real("file_bin_read_byte", {h}), 'c');
    EXPECT_EQ(Real("file_bin_size", {h}), 3);
    EXPECT_EQ(Real("file_bin_position", {h}), 3);
    Real("file_bin_write_byte", {h, 'd'});
    Real("file_bin_close", {h});
    EXPECT_EQ(SaveFile("rw.bin"), "aXcd");
    // A new file is created for reading and writing.
    h = Open("fresh.bin", 2);
    Real("file_bin_write_byte", {h, 'z'});
    // Going back to the start makes the byte readable through the same handle, without closing the
    // file in between.
    Real("file_bin_seek", {h, 0});
    EXPECT_EQ(Real("file_bin_read_byte", {h}), 'z');
    EXPECT_TRUE(Quiet());
}

// A shipped file is never changed: writes go to the save area.
TEST_F(FileBuiltins, WriteModesLeaveTheBundleAlone)
{
    Put(m_game + "/level.bin", "shipped");
    // Mode 1 starts from an empty file even when the game ships one, so the saved copy is just N
    // and takes nothing from the shipped bytes.
    int h = Open("level.bin", 1);
    Real("file_bin_write_byte", {h, 'N'});
    Real("file_bin_close", {h});
    EXPECT_EQ(Get(m_game + "/level.bin"), "shipped");
    EXPECT_EQ(SaveFile("level.bin"), "N");

    Put(m_game + "/other.bin", "shipped");
    h = Open("other.bin", 2);
    EXPECT_EQ(Real("file_bin_read_byte", {h}), 's');  // starts from the bundle's bytes
    Real("file_bin_write_byte", {h, 'H'});
    Real("file_bin_close", {h});
    EXPECT_EQ(Get(m_game + "/other.bin"), "shipped");
    // The read moved the position to 1, so H replaces the second byte and the other six come from
    // the shipped file.
    EXPECT_EQ(SaveFile("other.bin"), "sHipped");

    // Reading takes the save area's copy from now on.
    h = Open("other.bin", 0);
    // The capital H is only in the saved copy, so reading it proves which of the two files was
    // opened.
    EXPECT_EQ(Real("file_bin_size", {h}), 7);
    EXPECT_EQ(Real("file_bin_read_byte", {h}), 's');
    EXPECT_EQ(Real("file_bin_read_byte", {h}), 'H');
}

TEST_F(FileBuiltins, RewriteEmptiesTheHandlesOwnFile)
{
    Put(SaveFolder() + "/log.bin", "old contents");
    // A bystander whose name is a bare number: rewriting has to go by the path the handle was
    // opened with, not by a name made from a number.
    Put(SaveFolder() + "/3", "not this one");
    int h = Open("log.bin", 2);
    ASSERT_EQ(h, 1);
    Real("file_bin_rewrite", {h});
    Real("file_bin_write_byte", {h, 'n'});
    // A size of 1 shows that the old contents are gone and that writing started again at position
    // 0.
    EXPECT_EQ(Real("file_bin_size", {h}), 1);
    Real("file_bin_close", {h});
    EXPECT_EQ(SaveFile("log.bin"), "n");
    EXPECT_EQ(SaveFile("3"), "not this one");

    // The earlier file is closed, not left open beside the new one.
    auto openFiles = [] { return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{}); };
    // Opened before the count, so that its own descriptor is part of the starting figure.
    h = Open("log.bin", 2);
    // Listing the directory opens a descriptor too, but it does so in both counts and cancels out.
    // The path exists on Linux only.
    auto before = openFiles();
    // If a rewrite left its earlier file open, the count would be 20 higher afterwards.
    for (int i = 0; i < 20; ++i) Real("file_bin_rewrite", {h});
    EXPECT_EQ(openFiles(), before);
    Real("file_bin_close", {h});

    // A file read from the bundle is rewritten in the save area.
    Put(m_game + "/ship.bin", "bundle");
    h = Open("ship.bin", 0);
    // The handle was opened for reading only, yet after the rewrite it accepts writes.
    Real("file_bin_rewrite", {h});
    Real("file_bin_write_byte", {h, 'w'});
    Real("file_bin_close", {h});
    EXPECT_EQ(Get(m_game + "/ship.bin"), "bundle");
    EXPECT_EQ(SaveFile("ship.bin"), "w");
    EXPECT_TRUE(Quiet());
}

TEST_F(FileBuiltins, TextReadingByStringsNumbersAndLines)
{
    // The number read stops after 12, so the string read still gets the space before abc. It in
    // turn stops before the line break, and reading again gives an empty text. Only readln goes
    // past the break, and it returns the break as well.
    Put(m_game + "/t.txt", "12 abc\r\nx");
    int h = OpenRead("t.txt");
    ASSERT_GT(h, 0);
    EXPECT_EQ(Real("file_text_read_real", {h}), 12);
    EXPECT_EQ(Text("file_text_read_string", {h}), " abc");
    EXPECT_EQ(Text("file_text_read_string", {h}), "");
    EXPECT_EQ(Real("file_text_eoln", {h}), 1);
    EXPECT_EQ(Real("file_text_eof", {h}), 0);
    EXPECT_EQ(Text("file_text_readln", {h}), "\r\n");
    EXPECT_EQ(Text("file_text_read_string", {h}), "x");
    // The last line has no break, so after x the handle is at the end of the line and of the file
    // at once.
    EXPECT_EQ(Real("file_text_eof", {h}), 1);
    EXPECT_EQ(Real("file_text_eoln", {h}), 1);
    // Reading past the end gives an empty text or 0 and reports nothing, unlike reading a byte
    // from a binary handle.
    EXPECT_EQ(Text("file_text_read_string", {h}), "");
    EXPECT_EQ(Text("file_text_readln", {h}), "");
    EXPECT_EQ(Real("file_text_read_real", {h}), 0);
    Real("file_text_close", {h});

    // The three leading bytes are the UTF-8 byte order mark, which must not show up in the text.
    // The letter after the last escape must not be a hex digit, or the compiler would take it as
    // part of the escape.
    Put(m_game + "/bom.txt", "\xEF\xBB\xBFhex 0x1p4 -2.5e1");
    h = OpenRead("bom.txt");
    EXPECT_EQ(Text("file_text_read_string", {h}), "hex 0x1p4 -2.5e1");
    Real("file_text_close", {h});
    h = OpenRead("bom.txt");
    // A failed number read uses up nothing, so the readln below still returns the line from its
    // first letter.
    EXPECT_EQ(Real("file_text_read_real", {h}), 0);  // "hex" is no number
    EXPECT_EQ(Text("file_text_readln", {h}), "hex 0x1p4 -2.5e1");
    EXPECT_TRUE(Quiet());

    // The text itself serves as the contents, with no file behind it, and the handle reads like
    // any other.
    h = static_cast<int>(Real("file_text_open_from_string", {"7\nseven"}));
    ASSERT_GT(h, 0);
    EXPECT_EQ(Real("file_text_read_real", {h}), 7);
    // The 7 is already taken, so all that is left of the first line is its break.
    EXPECT_EQ(Text("file_text_readln", {h}), "\n");
    EXPECT_EQ(Text("file_text_read_string", {h}), "seven");
    EXPECT_EQ(Real("file_text_eof", {h}), 1);

    StartConsole();
    EXPECT_EQ(OpenRead("nowhere.txt"), -1);
    // A real in place of the text is refused with -1; it is not converted into a name.
    EXPECT_EQ(Real("file_text_open_read", {5}), -1);
    EXPECT_EQ(Real("file_text_open_from_string", {5}), -1);
    std::string console = ConsoleText();
    EXPECT_NE(console.find("ERROR!!! :: Failed to open file: nowhere.txt\n"), std::string::npos);
    EXPECT_NE(console.find("ERROR!!! :: wrong type for filename\n"), std::string::npos);
}

TEST_F(FileBuiltins, TextWritingAndAppending)
{
    // The test does not create the notes folder, so opening the file for writing has to.
    int h = OpenWrite("notes/out.txt");
    ASSERT_GT(h, 0);
    Real("file_text_write_string", {h, "a"});
    Real("file_text_write_string", {h, 5});  // a real writes nothing
    // Each real is followed by a space, and large values use the exponent form. That is why the
    // line ends in a space before its break.
    Real("file_text_write_real", {h, 3.5});
    Real("file_text_write_real", {h, 1e20});
    Real("file_text_writeln", {h});
    Real("file_text_close", {h});
    EXPECT_EQ(SaveFile("notes/out.txt"), "a3.5 1e+20 \n");
    // Appending keeps the existing contents, so b lands on the second line, after the break.
    h = static_cast<int>(Real("file_text_open_append", {"notes/out.txt"}));
    Real("file_text_write_string", {h, "b"});
    Real("file_text_close", {h});
    EXPECT_EQ(SaveFile("notes/out.txt"), "a3.5 1e+20 \nb");
    EXPECT_TRUE(Quiet());
}

TEST_F(FileBuiltins, TextHandleMessages)
{
    // One handle of each direction, so the rows can use an open file in the wrong way as well as
    // slots that are closed or out of range.
    int reading = static_cast<int>(Real("file_text_open_from_string", {"x"}));
    int writing = OpenWrite("w.txt");
    // The last seven rows belong to the interface without handles, which fails because no file has
    // been opened through it.
    ExpectMessages({
        {"file_text_close", {0}, "Trying to close unexisting text file.", 0},
        {"file_text_close", {32}, "Trying to close unexisting text file.", 0},
        {"file_text_read_string", {writing}, "File is not opened for reading.", 0},
        {"file_text_read_real", {9}, "File is not opened for reading.", 0},
        {"file_text_readln", {0}, "File is not opened for reading.", 0},
        {"file_text_eof", {writing}, "File is not opened for reading.", 0},
        {"file_text_eoln", {40}, "File is not opened for reading.", 0},
        {"file_text_write_string", {reading, "x"}, "File not opened for writing.", 0},
        {"file_text_write_real", {9, 1}, "File not opened for writing.", 0},
        {"file_text_writeln", {reading}, "File not opened for writing.", 0},
        {"file_read_string", {}, "File not opened for reading.", 0},
        {"file_read_real", {}, "File not opened for reading.", 0},
        {"file_readln", {}, "File not opened for reading.", 0},
        {"file_eof", {}, "File is not opened for reading.", 0},
        {"file_write_string", {"x"}, "File not opened for writing.", 0},
        {"file_write_real", {1}, "File not opened for writing.", 0},
        {"file_writeln", {}, "File not opened for writing.", 0},
    });
    Real("file_text_close", {9});  // in range, not open: accepted silently
    EXPECT_TRUE(Quiet());

    // The two handles above take two of the 31 slots and these take the other 29. Reading and
    // writing handles share one table, so both kinds of open fail afterwards.
    for (int i = 0; i < 29; ++i) EXPECT_GT(Real("file_text_open_from_string", {"s"}), 0);
    EXPECT_EQ(Real("file_text_open_from_string", {"s"}), -1);
    EXPECT_TRUE(Reported("Cannot open another file (maximum exceeded)."));
    EXPECT_EQ(OpenWrite("more.txt"), -1);
    EXPECT_TRUE(Reported("Cannot open another file (maximum exceeded)."));
}

TEST_F(FileBuiltins, TheOlderOneFileInterface)
{
    // This interface keeps one current file, so no call takes a handle. Its reals are padded to
    // ten characters with four decimals, 3.14159 becoming four spaces and 3.1416, and no space
    // follows.
    Real("file_open_write", {"old.txt"});
    Real("file_write_string", {"line one"});
    Real("file_writeln");
    Real("file_write_real", {3.14159});
    Real("file_writeln");
    Real("file_write_string", {"end"});
    Real("file_close");
    EXPECT_EQ(SaveFile("old.txt"), "line one\n    3.1416\nend");
    Real("file_open_append", {"old.txt"});
    Real("file_write_string", {"!"});
    Real("file_close");

    Real("file_open_read", {"old.txt"});
    // Here a string read also uses up the line break, so the number read below starts on the
    // second line. The number read leaves its break behind, and readln returns it.
    EXPECT_EQ(Text("file_read_string"), "line one");
    EXPECT_EQ(Real("file_read_real"), 3.1416);
    EXPECT_EQ(Text("file_readln"), "\n");
    EXPECT_EQ(Real("file_eof"), 0);
    EXPECT_EQ(Text("file_read_string"), "end!");
    EXPECT_EQ(Real("file_eof"), 1);
    EXPECT_EQ(Text("file_read_string"), "");
    Real("file_close");
    // Closing again with no file open is accepted silently.
    Real("file_close");
    EXPECT_TRUE(Quiet());

    // Shipped files are read from the bundle.
    Put(m_game + "/readme.txt", "shipped\r\nsecond");
    Real("file_open_read", {"readme.txt"});
    EXPECT_EQ(Text("file_read_string"), "shipped");
    EXPECT_EQ(Text("file_read_string"), "");  // the LF after the CR ends an empty read
    EXPECT_EQ(Text("file_read_string"), "second");
    // Part of readme.txt has been read by now, but it is no longer the current file after this
    // failed open. The next read therefore reports an error instead of going on with it.
    Real("file_open_read", {"missing.txt"});
    Real("file_read_string");
    EXPECT_TRUE(Reported("File not opened for reading."));
}

TEST_F(FileBuiltins, FileLevelBuiltins)
{
    Put(m_game + "/shipped.txt", "ship");
    Put(SaveFolder() + "/saved.txt", "save");
    // Both places are searched, the shipped files and the save area, and a real in place of a name
    // counts as not found.
    EXPECT_EQ(Real("file_exists", {"shipped.txt"}), 1);
    EXPECT_EQ(Real("file_exists", {"saved.txt"}), 1);
    EXPECT_EQ(Real("file_exists", {"none.txt"}), 0);
    EXPECT_EQ(Real("file_exists", {1}), 0);

    // Deleting works on the save area only, so a shipped file survives the call.
    Real("file_delete", {"shipped.txt"});
    EXPECT_TRUE(fs::exists(m_game + "/shipped.txt"));
    EXPECT_EQ(Real("file_copy", {"shipped.txt", "copy.txt"}), 0);
    EXPECT_EQ(SaveFile("copy.txt"), "ship");
    // Source and target are the same file here; emptying the target first would lose the contents,
    // so they are compared afterwards.
    EXPECT_EQ(Real("file_copy", {"saved.txt", "saved.txt"}), 0);
    EXPECT_EQ(SaveFile("saved.txt"), "save");
    StartConsole();
    EXPECT_EQ(Real("file_copy", {"none.txt", "x.txt"}), -1);
    EXPECT_NE(ConsoleText().find("Unable to open source file none.txt\n"), std::string::npos);
    // Copying does not create missing folders, unlike opening a text file for writing.
    EXPECT_EQ(Real("file_copy", {"saved.txt", "no/such/folder/x.txt"}), -1);

    Real("file_rename", {"saved.txt", "renamed.txt"});
    EXPECT_EQ(SaveFile("renamed.txt"), "save");
    EXPECT_FALSE(fs::exists(SaveFolder() + "/saved.txt"));
    // Renaming a shipped file does nothing at all: it stays where it is, and no copy appears under
    // the new name.
    Real("file_rename", {"shipped.txt", "moved.txt"});
    EXPECT_TRUE(fs::exists(m_game + "/shipped.txt"));
    EXPECT_FALSE(fs::exists(SaveFolder() + "/moved.txt"));
    Real("file_delete", {"renamed.txt"});
    EXPECT_FALSE(fs::exists(SaveFolder() + "/renamed.txt"));

    fs::create_directories(m_game + "/levels");
    EXPECT_EQ(Real("directory_exists", {"levels"}), 1);
    EXPECT_EQ(Real("directory_exists", {"a/b"}), 0);
    // Both levels are made in one call, since the folder a does not exist yet.
    Real("directory_create", {"a/b"});
    EXPECT_TRUE(fs::is_directory(SaveFolder() + "/a/b"));
    EXPECT_EQ(Real("directory_exists", {"a/b"}), 1);
    // A file of that name exists in the save area, but it is not a folder.
    EXPECT_EQ(Real("directory_exists", {"copy.txt"}), 0);
    EXPECT_EQ(Real("file_attributes", {"copy.txt", 0}), 0);
    EXPECT_TRUE(Quiet());
}

// Every way a script writes a file, given names that try to leave the save
// area: nothing may appear anywhere but in the save area.
TEST_F(FileBuiltins, NoWriteLeavesTheSaveArea)
{
    // The home folder is set inside the test's own tree, so a name in which ~ were expanded would
    // leave a file where the snapshot can see it.
    fs::create_directories(m_root + "/home");
    setenv("HOME", (m_root + "/home").c_str(), 1);
    Put(SaveFolder() + "/src.txt", "s");
    const std::string outside = m_root + "/outside";
    fs::create_directories(outside);
    // The names cover steps upwards, with and without a folder in front, backslashes as
    // separators, the home folder, and absolute paths both far from the save folder and close to
    // it.
    const std::vector<std::string> hostile = {
        "../escape.txt",
        "../../escape.txt",
        "../../../../../../../../tmp/escape.txt",
        "sub/../../escape.txt",
        "..\\escape.txt",
        "..\\..\\escape.txt",
        "~/escape.txt",
        outside + "/escape.txt",
        outside + "/../escape.txt",
        m_root + "/data/escape.txt",
        m_root + "/data/t/../escape.txt",
    };
    // Collects the paths of files and folders under the test root, leaving out what lies inside
    // the save folder.
    auto snapshot = [&] {
        std::set<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(m_root)) {
            std::string path = entry.path().string();
            // Searching backwards from position 0 tests for a prefix. The slash after the folder
            // keeps a neighbour whose name merely begins the same from being left out.
            if (path.rfind(SaveFolder() + "/", 0) != 0) files.insert(path);
        }
        return files;
    };
    // Taken after the setup, so the folders made above are part of the expected state.
    const std::set<std::string> before = snapshot();
    for (const std::string& name : hostile) {
        const char* n = name.c_str();
        SCOPED_TRACE(name);
        for (int mode : {1, 2, 5}) {
            // A name may be refused or led into the save area, and either is fine here. The writes
            // run only on a handle that was given out, and the rewrite opens the path a second
            // time.
            int h = Open(n, mode);
            if (h > 0) {
                Real("file_bin_write_byte", {h, 1});
                Real("file_bin_rewrite", {h});
                Real("file_bin_write_byte", {h, 1});
                Real("file_bin_close", {h});
            }
        }
        for (const char* open : {"file_text_open_write", "file_text_open_append"}) {
            int h = static_cast<int>(Real(open, {n}));
            if (h > 0) {
                Real("file_text_write_string", {h, "x"});
                Real("file_text_close", {h});
            }
        }
        for (const char* open : {"file_open_write", "file_open_append"}) {
            Real(open, {n});
            // Runs even if the open was refused; the error this gives is cleared at the end of the
            // round.
            Real("file_write_string", {"x"});
            Real("file_close");
        }
        Real("file_copy", {"src.txt", n});
        Real("file_rename", {"src.txt", n});
        // The rename may have moved the source away, so it is put back for the next name.
        Put(SaveFolder() + "/src.txt", "s");
        Real("directory_create", {n});
        // The ini file is taken through to its close, so that a write put off until then still
        // happens before the snapshot.
        Real("ini_open", {n});
        Real("ini_write_string", {"s", "k", "v"});
        Call("ini_close");
        // Four bytes are enough for both ways of saving, in full and as a part of two bytes. The
        // buffer is deleted in the same round.
        int buffer = static_cast<int>(Real("buffer_create", {4, 0, 1}));
        Real("buffer_save", {buffer, n});
        Real("buffer_save_ext", {buffer, n, 0, 2});
        Real("buffer_delete", {buffer});
        EXPECT_EQ(snapshot(), before);
        // Takes away what the refused calls reported, so that one name's errors do not carry over
        // to the next.
        TakeError();
    }
    // This target lies outside the test root, where the snapshot does not look, so it needs its
    // own check.
    EXPECT_FALSE(fs::exists("/tmp/escape.txt"));
    // Names that stay inside land in the save area.
    int h = Open("inside/../kept.bin", 1);
    Real("file_bin_close", {h});
    EXPECT_TRUE(fs::exists(SaveFolder() + "/kept.bin"));
    // An absolute path into the game folder is accepted, but the file goes to the same relative
    // place in the save area.
    h = Open((m_game + "/absolute.bin").c_str(), 1);
    Real("file_bin_close", {h});
    EXPECT_TRUE(fs::exists(SaveFolder() + "/absolute.bin"));
    EXPECT_FALSE(fs::exists(m_game + "/absolute.bin"));
}

TEST_F(FileBuiltins, FinaliseClosesEveryBinaryFile)
{
    int a = Open("a.bin", 1);
    // The open for writing creates the file at once, so the same name can be opened for reading
    // while the first handle is still in use.
    int b = Open("a.bin", 0);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    FINALIZE_Function_File();
    // The old number is no longer valid after the finalise, and closing it is reported like any
    // unopened slot.
    Real("file_bin_close", {a});
    EXPECT_TRUE(Reported("Trying to close unopened file."));
    // Getting slot 1 again shows that both slots were freed, not just that the files were closed.
    EXPECT_EQ(Open("c.bin", 1), 1);
}

}  // namespace
