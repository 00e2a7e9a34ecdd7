// Buffers, files, INI and JSON driven by game code: source text compiled and
// run by the runner's compiler and interpreter, checked by what it returns,
// prints and writes.
#include "library_fixture.h"

#include "support/script_harness.h"

namespace {

class LibraryScripts : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        ResetScriptState();
    }
    // A failed compile is recorded with its error text but does not stop the test, so the caller's
    // own checks still run on whatever result came back.
    ScriptRun Run(const std::string& source)
    {
        ScriptRun r = RunProgram(source);
        EXPECT_TRUE(r.compiled) << r.error;
        return r;
    }
};

TEST_F(LibraryScripts, ABufferRoundTripsThroughAFile)
{
    ScriptRun r = Run(R"(
        b = buffer_create(4, 1, 1);
        buffer_write(b, 11, "hello");
        buffer_write(b, 6, -5);
        buffer_write(b, 9, 2.5);
        buffer_save(b, "saves/slot1.dat");
        buffer_delete(b);
        c = buffer_load("saves/slot1.dat");
        s = buffer_read(c, 11);
        n = buffer_read(c, 6);
        f = buffer_read(c, 9);
        show_debug_message(buffer_md5(c, 0, 6));
        buffer_delete(c);
        return s + " " + string(n) + " " + string(f);
    )");
    EXPECT_EQ(r.text, "hello -5 2.50");
    EXPECT_NE(r.output.find("335ff91495180428cd62decb5b5e4cb8"), std::string::npos)
        << r.output;  // "hello" and its zero byte
    std::string bytes = Get(SaveFolder() + "/saves/slot1.dat");
    // The text and its zero byte take 6 of these bytes, which leaves at least 12 for the two
    // numbers. Only a lower bound is checked, so a longer file also passes.
    ASSERT_GE(bytes.size(), 18u);
    // The length is passed because a plain C string would end before the zero byte that is being
    // checked.
    EXPECT_EQ(bytes.substr(0, 6), std::string("hello\0", 6));
}

TEST_F(LibraryScripts, SettingsInAnIniFileAndJson)
{
    ScriptRun r = Run(R"(
        ini_open("options.ini");
        ini_write_real("audio", "volume", 0.5);
        ini_write_string("player", "name", "Ann");
        text = ini_close();
        ini_open("options.ini");
        v = ini_read_real("audio", "volume", 1);
        name = ini_read_string("player", "name", "");
        ini_close();
        m = json_decode('{ "hp": 3, "items": [ "key", "map" ] }');
        items = ds_map_find_value(m, "items");
        out = json_encode(m);
        show_debug_message(out);
        return name + " " + string(v) + " " + string(ds_list_size(items)) + " " + ds_list_find_value(items, 1);
    )");
    EXPECT_EQ(r.text, "Ann 0.50 2 map");
    // The two entries are looked for separately, so the test does not depend on their order in the
    // encoded map.
    EXPECT_NE(r.output.find("\"items\": [ \"key\", \"map\" ]"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\"hp\": 3.000000"), std::string::npos) << r.output;
    // The section written last comes first in the file, so [player] precedes [audio]. The real is
    // stored with six decimals, while string() above shows 0.50.
    EXPECT_EQ(Get(SaveFolder() + "/options.ini"), "[player]\r\nname=Ann\r\n[audio]\r\nvolume=0.500000\r\n");
}

TEST_F(LibraryScripts, TextFilesAndTheirErrors)
{
    ScriptRun r = Run(R"(
        f = file_text_open_write("log.txt");
        file_text_write_string(f, "score");
        file_text_write_real(f, 42);
        file_text_writeln(f);
        file_text_close(f);
        f = file_text_open_read("log.txt");
        line = file_text_read_string(f);
        file_text_close(f);
        file_text_read_string(f);
        return line;
    )");
    // The space after 42 comes from writing the real, and the read stops before the line end.
    EXPECT_EQ(r.text, "score42 ");
    // Reading after the close reports an error, yet the script carries on and still returns the
    // line it read earlier.
    EXPECT_TRUE(Reported("File is not opened for reading."));
    EXPECT_EQ(Get(SaveFolder() + "/log.txt"), "score42 \n");
}

}  // namespace
