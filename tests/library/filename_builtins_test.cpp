// File-name parts, programs, parameters and the environment.
#include "library_fixture.h"

namespace {

class FileNameBuiltins : public LibraryTest {};

TEST_F(FileNameBuiltins, NamePartsTable)
{
    struct Case {
        const char* name;
        std::vector<Arg> args;
        std::string expected;
    };
    // The rows pin down edge cases: a slash at position 0 counts as no folder, so "/file.txt" has
    // an empty path, and filename_drive hands back the whole of "c:\x". A new extension gets its
    // dot when it lacks one, and an empty name or extension gives an empty result.
    const Case cases[] = {
        {"filename_name", {"dir/sub\\file.txt"}, "file.txt"},
        {"filename_name", {"a\\b/c.txt"}, "b/c.txt"},  // the last backslash counts first
        {"filename_name", {"plain"}, "plain"},
        {"filename_path", {"dir/sub/file.txt"}, "dir/sub/"},
        {"filename_path", {"/file.txt"}, ""},
        {"filename_path", {"file.txt"}, ""},
        {"filename_dir", {"dir/sub/file.txt"}, "dir/sub"},
        {"filename_dir", {"c:\\games\\x.ini"}, "c:\\games"},
        {"filename_dir", {"x.ini"}, ""},
        {"filename_drive", {"c:\\x"}, "c:\\x"},
        {"filename_ext", {"a.b/c.tar.gz"}, ".gz"},
        {"filename_ext", {"my.dir/file"}, ".dir/file"},  // a dot in a folder name counts
        {"filename_ext", {"noext"}, ""},
        {"filename_change_ext", {"pic.txt", ".png"}, "pic.png"},
        {"filename_change_ext", {"pic", "png"}, "pic.png"},
        {"filename_change_ext", {"", "png"}, ""},
        {"filename_change_ext", {"pic.txt", ""}, ""},
        {"filename_name", {5}, ""},
        {"parameter_string", {1}, ""},
        {"environment_get_variable", {"RUNNER_TEST_UNSET_VARIABLE"}, ""},
    };
    // c must stay a reference: &c - cases is the row's index, which tells apart rows that share a
    // built-in's name, and the address of a copy would not give it.
    for (const Case& c : cases) EXPECT_EQ(Text(c.name, c.args), c.expected) << c.name << " " << &c - cases;
    setenv("RUNNER_TEST_VARIABLE", "value 1", 1);
    EXPECT_EQ(Text("environment_get_variable", {"RUNNER_TEST_VARIABLE"}), "value 1");
    // Removed again so that the process environment does not carry the value into later tests.
    unsetenv("RUNNER_TEST_VARIABLE");
    EXPECT_EQ(Real("parameter_count"), 0);
}

TEST_F(FileNameBuiltins, ProgramsAreNeverLaunched)
{
    StartConsole();
    // touch would create the file "ran", so its absence below shows that neither call started the
    // program, whatever they return.
    EXPECT_EQ(Real("execute_program", {"/bin/touch", (m_root + "/ran").c_str(), 1}), -1);
    EXPECT_EQ(Real("execute_shell", {"/bin/touch", (m_root + "/ran").c_str()}), -1);
    std::string console = ConsoleText();
    EXPECT_NE(console.find("Cannot execute /bin/touch\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(m_root + "/ran"));
    EXPECT_TRUE(Quiet());
}

}  // namespace
