// The INI built-ins: one open document, read from either area, written byte
// for byte into the save area, and written at the end of the game.
#include "library_fixture.h"

#include "foundation/ini_file.h"
#include "library/ini_builtins.h"

namespace {

// Close hands back the document text that ini_close returns, and SaveFile reads what reached the
// save area. Comparing both with one expected string shows that the returned text and the bytes on
// disk agree.
class IniBuiltins : public LibraryTest {
protected:
    std::string Close() { return Call("ini_close").text; }
    std::string SaveFile(const char* name) const { return Get(SaveFolder() + "/" + name); }
};

TEST_F(IniBuiltins, ANewFileIsWrittenInTheSaveArea)
{
    Real("ini_open", {"settings.ini"});
    Real("ini_write_string", {"Game", "Name", "Hero"});
    EXPECT_EQ(Close(), "[Game]\r\nName=Hero\r\n");
    EXPECT_EQ(SaveFile("settings.ini"), "[Game]\r\nName=Hero\r\n");
    EXPECT_FALSE(std::filesystem::exists(m_game + "/settings.ini"));

    Real("ini_open", {"config/more.ini"});
    Real("ini_write_real", {"Audio", "Volume", 0.75});
    Real("ini_write_string", {"Audio", "Mode", "stereo; wide"});
    Real("ini_write_string", {"Video", "Size", "2"});
    // A write to the section SYSTEM_COMMAND is not stored as data, so the expected text below has
    // no trace of it.
    Real("ini_write_string", {"SYSTEM_COMMAND", "Anything", "ignored"});
    // New sections and keys go to the front: Video was written after Audio and Mode after Volume,
    // yet each comes first. The text with a semicolon is put in quotes, and the real 0.75 gets six
    // decimals.
    const std::string expected = "[Video]\r\nSize=2\r\n[Audio]\r\nMode=\"stereo; wide\"\r\nVolume=0.750000\r\n";
    EXPECT_EQ(Close(), expected);
    EXPECT_EQ(SaveFile("config/more.ini"), expected);
}

TEST_F(IniBuiltins, ReadsFromTheBundleAndWritesTheChangedCopy)
{
    Put(m_game + "/game.ini", "[Player]\r\nName=Ann\r\nLives=3\r\n");
    Real("ini_open", {"game.ini"});
    EXPECT_EQ(Text("ini_read_string", {"Player", "Name", "nobody"}), "Ann");
    EXPECT_EQ(Text("ini_read_string", {"Player", "Level", "none"}), "none");
    EXPECT_EQ(Text("ini_read_string", {"player", "Name", "nobody"}), "nobody");  // exact case
    EXPECT_EQ(Real("ini_read_real", {"Player", "Lives", 0}), 3);
    EXPECT_EQ(Real("ini_read_real", {"Player", "Speed", 1.5}), 1.5);
    // The default may be a text too and is then converted to a number: "2.25" gives 2.25.
    EXPECT_EQ(Real("ini_read_real", {"Player", "Speed", "2.25"}), 2.25);
    EXPECT_EQ(Real("ini_read_real", {"Player", "Speed", ""}), 0);
    EXPECT_EQ(Real("ini_key_exists", {"Player", "Lives"}), 1);
    EXPECT_EQ(Real("ini_key_exists", {"Player", "Gold"}), 0);
    EXPECT_EQ(Real("ini_section_exists", {"Player"}), 1);
    EXPECT_EQ(Real("ini_section_exists", {"Enemy"}), 0);
    // Unchanged: nothing is written.
    EXPECT_EQ(Close(), "[Player]\r\nLives=3\r\nName=Ann\r\n");
    // The text returned above lists Lives before Name, the reverse of the bundle's file, but
    // reordering alone does not count as a change.
    EXPECT_FALSE(std::filesystem::exists(SaveFolder() + "/game.ini"));

    Real("ini_open", {"game.ini"});
    Real("ini_write_real", {"Player", "Lives", 2});
    Real("ini_key_delete", {"Player", "Name"});
    Real("ini_write_string", {"Extra", "Gone", "x"});
    Real("ini_section_delete", {"Extra"});
    // The real 2 replaces the text 3 in its new six-decimal form. Extra was added and deleted
    // while the document was open, so not even its section header remains.
    const std::string expected = "[Player]\r\nLives=2.000000\r\n";
    EXPECT_EQ(Close(), expected);
    EXPECT_EQ(SaveFile("game.ini"), expected);
    EXPECT_EQ(Get(m_game + "/game.ini"), "[Player]\r\nName=Ann\r\nLives=3\r\n");

    // The save area's copy is read from now on.
    Real("ini_open", {"game.ini"});
    // The bundle still says 3, so reading 2.000000 proves that the save area's copy wins.
    EXPECT_EQ(Text("ini_read_string", {"Player", "Lives", ""}), "2.000000");
    EXPECT_TRUE(Quiet());
}

TEST_F(IniBuiltins, FromAStringNothingIsWritten)
{
    Real("ini_open_from_string", {"[s]\r\nk=v\r\n"});
    EXPECT_EQ(Text("ini_read_string", {"s", "k", ""}), "v");
    Real("ini_write_string", {"s", "n", "w"});
    // The write does change the document, and the returned text shows it, but a document opened
    // from a string has no file to go to.
    EXPECT_EQ(Close(), "[s]\r\nn=w\r\nk=v\r\n");
    EXPECT_EQ(Close(), "");
    // The existence test must come first, because is_empty throws on a path that does not exist.
    EXPECT_FALSE(std::filesystem::exists(SaveFolder()) && !std::filesystem::is_empty(SaveFolder()));
}

TEST_F(IniBuiltins, OpeningAgainWritesTheOpenDocumentFirst)
{
    Real("ini_open", {"first.ini"});
    Real("ini_write_string", {"a", "b", "c"});
    Real("ini_open", {"second.ini"});
    // Read before any ini_close, so it is the second ini_open that wrote the file.
    EXPECT_EQ(SaveFile("first.ini"), "[a]\r\nb=c\r\n");
    // This section, key and value together are a command to write the open document at once. No
    // ordinary key was written to second.ini, yet the file must appear.
    Real("ini_write_string", {"SYSTEM_COMMAND", "INI_FILE_FLUSH", "NOW"});
    EXPECT_TRUE(std::filesystem::exists(SaveFolder() + "/second.ini"));
    Real("ini_open_from_string", {""});
    EXPECT_TRUE(Quiet());
}

TEST_F(IniBuiltins, AnOpenDocumentIsWrittenAtTheEndOfTheGame)
{
    Real("ini_open", {"progress.ini"});
    Real("ini_write_string", {"Run", "Room", "3"});
    // Writes stay in memory until the document is closed, flushed or replaced, or the game ends.
    EXPECT_FALSE(std::filesystem::exists(SaveFolder() + "/progress.ini"));
    Ini_EndOfGame();
    EXPECT_EQ(SaveFile("progress.ini"), "[Run]\r\nRoom=3\r\n");
    EXPECT_EQ(g_IniFile, nullptr);
    Ini_EndOfGame();  // nothing open: nothing happens
}

TEST_F(IniBuiltins, MessagesAndArgumentChecks)
{
    // This table has to run before anything is opened, since its "undefined" rows rely on there
    // being no document. The last row shows that ini_read_real checks its argument types even
    // before it looks for a document.
    ExpectMessages({
        {"ini_read_string", {"s", "k", "d"}, "Trying to read from undefined INI file"},
        {"ini_read_real", {"s", "k", 4}, "Trying to read from undefined INI file"},
        {"ini_write_string", {"s", "k", "v"}, "Trying to read from undefined INI file"},
        {"ini_write_real", {"s", "k", 1}, "Trying to read from undefined INI file"},
        {"ini_key_exists", {"s", "k"}, "Trying to read from undefined INI file"},
        {"ini_section_exists", {"s"}, "Trying to read from undefined INI file"},
        {"ini_key_delete", {"s", "k"}, "Trying to change undefined INI file"},
        {"ini_section_delete", {"s"}, "Trying to change undefined INI file"},
        {"ini_read_real", {"s", 1, 4}, "ini_read_real wrong type of arguments", 0},
    });
    // With no document ini_read_real answers its default, ini_read_string 0.
    EXPECT_EQ(Real("ini_read_real", {"s", "k", 4}), 4);
    TakeError();
    EXPECT_EQ(Real("ini_read_string", {"s", "k", "d"}), 0);
    TakeError();

    Real("ini_open_from_string", {"[s]\r\nk=1\r\n"});
    // With a document open the same built-ins get as far as their type checks. A missing argument
    // is reported like one of the wrong type.
    ExpectMessages({
        {"ini_read_string", {"s", "k", 5}, "ini_read_string wrong type of arguments"},
        {"ini_read_string", {"s", "k"}, "ini_read_string wrong type of arguments"},
        {"ini_read_real", {1, "k", 5}, "ini_read_real wrong type of arguments"},
        {"ini_write_string", {"s", "k", 5}, "Wrong argument types for ini_write_string"},
        {"ini_write_real", {"s", "k", "5"}, "Wrong argument types for ini_write_real"},
        {"ini_write_real", {"s", "k"}, "Wrong argument types for ini_write_real"},
    });

    EXPECT_EQ(Text("ini_read_string", {"s", "k", 5}), "");
    TakeError();
    // A key of the wrong type is answered with 0 and no message, which the Quiet check at the end
    // confirms.
    EXPECT_EQ(Real("ini_key_exists", {"s", 1}), 0);
    // Still the value from the opening text: the rejected writes of 5 and "5" above left the key
    // alone.
    EXPECT_EQ(Text("ini_read_string", {"s", "k", ""}), "1");
    EXPECT_TRUE(Quiet());
}

}  // namespace
