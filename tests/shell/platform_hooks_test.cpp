// The platform hooks without effect, the refusal of encrypted game files and
// the file search back end.
#include "shell/platform_hooks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/file_names.h"
#include "foundation/load_save.h"
#include "gamedata/options.h"
#include "library/find_builtins.h"
#include "script/error.h"

namespace {

namespace fs = std::filesystem;

TEST(PlatformHooks, FixedAnswers)
{
    EXPECT_EQ(Debug_Main::Create(), 0);
    EXPECT_EQ(Splash_Show_Movie("intro.mp4", true), 1);
    EXPECT_EQ(Splash_Show_Image("a.png", 2), 1);
    EXPECT_EQ(Splash_Show_Text("a.txt", 2), 1);
    EXPECT_FALSE(Splash_Is_Shown_In_Main());
    EXPECT_EQ(KVGetFileName(), nullptr);
    EXPECT_EQ(KVGetOpenFileName("*.txt", "", "", "Open"), nullptr);
    EXPECT_EQ(KVGetSaveFileName("*.txt", "", "", "Save"), nullptr);
    EXPECT_EQ(ParamCount(), 0);
    // Starts as a non-null junk pointer, so the null checked afterwards can only have been written
    // by ParamStr.
    char* out = reinterpret_cast<char*>(1);
    ParamStr(&out, 1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(KVGetFileAttributes("x", 0), 0);
    EXPECT_EQ(CheckAttrib(0x10), 1);
}

TEST(PlatformHooks, EncryptedGameFilesAreRefusedWithAMessage)
{
    g_Options.option_displayerrors = false;
    // The error state is global: both flags are cleared first, so that what is checked below comes
    // from this DecryptWad call, and cleared again at the end so the refusal does not leak into
    // later tests.
    g_Errors.aborterror = false;
    g_Errors.Display_Error_Occurred = false;
    unsigned char data[16] = {0x13, 0x37};
    EXPECT_FALSE(DecryptWad(data, sizeof data));
    ASSERT_TRUE(g_Errors.Display_Error_Occurred);
    EXPECT_NE(std::string(g_Errors.Display_Error_Message).find("encrypted"), std::string::npos);
    EXPECT_TRUE(g_Errors.aborterror);  // the game does not start
    EXPECT_EQ(data[0], 0x13);  // the data is left as it was
    g_Errors.aborterror = false;
    g_Errors.Display_Error_Occurred = false;
}

TEST(PlatformHooks, FindDataTakesBaseNamesOfBothPatterns)
{
    // mkdtemp replaces the X's in place, so this has to be a writable array, and root is copied
    // from it only after the call.
    char pattern[] = "/tmp/runner-find-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string root = pattern;
    fs::create_directories(root + "/one/sub");
    fs::create_directories(root + "/two");
    for (const char* name : {"/one/b.txt", "/one/a.txt", "/one/sub/deep.txt", "/two/a.txt", "/two/c.txt"})
        std::ofstream(root + name) << "x";

    kvFindData data;
    CreateFindData(&data, (root + "/one/*.txt").c_str(), (root + "/two/*.txt").c_str(), 0);
    // The first pattern gives a.txt and b.txt, the second a.txt and c.txt; the name in both
    // folders is expected once, in sorted order. Copying into strings keeps the names independent
    // of the Reset below.
    std::vector<std::string> names(data.names, data.names + data.count);
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    data.Reset();
    // A wildcard may stand for a folder too: only sub matches here, and a null second pattern adds
    // nothing.
    CreateFindData(&data, (root + "/one/*/*.txt").c_str(), nullptr, 0);
    // Stops the test before names[0] is read from an empty result.
    ASSERT_EQ(data.count, 1);
    EXPECT_STREQ(data.names[0], "deep.txt");  // no folder part
    data.Reset();
    // A folder that does not exist and a pattern without matches both give an empty result.
    CreateFindData(&data, (root + "/none/*").c_str(), (root + "/*.none").c_str(), 0);
    EXPECT_EQ(data.count, 0);
    fs::remove_all(root);
}

}  // namespace
