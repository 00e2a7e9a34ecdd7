// A packed game that asks about the system, opens addresses with a stand-in for xdg-open
// on PATH, keeps the achievement cache of its save folder and calls the services of other
// platforms, played by the real runner as bytecode and as source.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "cache_records.h"
#include "game_packings.h"
#include "support/game_run.h"

namespace {

using Lines = std::vector<std::string>;

using nettest::CacheRecord;
using nettest::kPackings;
using nettest::Packing;
using nettest::PackingName;
using nettest::U32;

// Packs whole games, plays them with the real runner and judges them from outside: exit status,
// printed log, files left behind and addresses handed to xdg-open. DeviceGame prepares a temporary
// folder with the packed game and a fake opener, and Play points the runner's PATH and data folder
// into it. A test writes the cache file before Play, because the runner reads it at start, and
// calls Opened afterwards to collect what the openers logged. DevicePause needs none of that and
// only takes the window's focus away. The tests run for both packings.
void Put(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Get(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty string. Opened relies on this, as the log does
    // not exist until the first opener has written to it.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

Lines LinesOf(const std::string& text)
{
    Lines lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        // A last line without a newline is kept, but a final newline adds no empty line: "a\nb"
        // and "a\nb\n" both give a and b.
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return lines;
}

size_t Count(const std::string& text, const std::string& piece)
{
    size_t n = 0;
    // Moves on by one character, so overlapping occurrences count separately.
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

class DeviceGame : public testing::TestWithParam<Packing> {
protected:
    void SetUp() override
    {
        m_Game = m_Folder.Path() + "/device.ios";
        // A fatal failure here makes the framework skip the test body, so no test plays a game
        // that was not packed.
        ASSERT_EQ(gamerun::Pack(gamerun::GameProject("device"), m_Game, GetParam().extra), "");
        // The stand-in opener writes how many arguments it got and the first one.
        m_OpenerLog = m_Folder.Path() + "/opened.txt";
        const std::string opener = m_Folder.Path() + "/bin/xdg-open";
        // Appends, so that several openers share one log. The argument count shows whether an
        // address arrived whole or was split on the way.
        Put(opener, "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" + m_OpenerLog + "'\n");
        // A file written through a stream is not executable, and a search along PATH would pass it
        // over.
        chmod(opener.c_str(), 0755);
    }

    gamerun::Run Play()
    {
        gamerun::RunOptions options;
        const char* path = std::getenv("PATH");
        // The fake opener's folder comes first so that it is found before an installed xdg-open.
        // The rest of PATH stays for the tools the runner and the script need. The language
        // variables account for the "language de" line in the log.
        options.environment = {"PATH=" + m_Folder.Path() + "/bin:" + (path ? path : "/usr/bin:/bin"),
                               "XDG_DATA_HOME=" + m_Folder.Path() + "/data", "LANG=de_DE.UTF-8", "LANGUAGE=de",
                               "RUNNER_NO_NETWORK=1"};
        options.arguments = {"-noerrors"};
        options.timeoutSeconds = 90;
        return gamerun::Play(m_Game, options);
    }

    // The opener's lines once `count` have arrived (the openers run beside the game).
    Lines Opened(size_t count)
    {
        // Polls for at most 100 * 50 ms, five seconds, and stops early once enough lines are
        // there. If too few arrive, the short list is returned and the caller's comparison fails.
        for (int i = 0; i < 100 && LinesOf(Get(m_OpenerLog)).size() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Time enough for one that should not have come.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        Lines lines = LinesOf(Get(m_OpenerLog));
        // The openers may finish in any order, so callers list their expected lines in byte order,
        // where "HTTP" sorts before "https".
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    std::string CacheFile() const { return m_Folder.Path() + "/data/device/achievementcache.dat"; }

    // The game, the opener, its log and the saves all live here. The framework builds a new
    // fixture for each test, so runs do not see each other's files.
    gamerun::TempFolder m_Folder;
    std::string m_Game, m_OpenerLog;
};

TEST_P(DeviceGame, AnswersForThisPlatformAndOpensOnlySafeAddresses)
{
    const std::string cache =
        CacheRecord(1, "high_score", 125000) + CacheRecord(2, "first_blood", 0x42C80000) + CacheRecord(4, "laps", 7);
    Put(CacheFile(), cache);
    const gamerun::Run run = Play();
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    // Compared as a whole, so an extra, missing or reordered line fails the test.
    const Lines expected = {
        "os_type 6 linux 1",
        "os_device -1 os_browser -1",
        "os_version known 1",
        "browser size 200x150",
        "platform 6 device -1",
        "config KAVO_PAID",
        "language de",
        "network 0",
        "domain localhost",
        "dpi known 1",
        "gui 1 480",
        "timer 1",
        "raw mouse of device 6 0",
        "tilt 0 keypad 0",
        "picture -1",
        "open 0",
        "achievements 0 post 0",
        "cloud ids agree 1",
        "facebook IDLE online 0",
        "mplay Unknown [] 0",
        "ads 0",
        "analytics []",
        "step 1",
        "step 2",
        "full screen 1",
        "full screen after opening 0",
        "step 3",
    };
    EXPECT_EQ(run.GameLog(), expected) << run.output;
    // Each address as the opener's one argument; none of the hostile ones reached it.
    const Lines opened = {
        "1|HTTP://example.com/full",
        "1|https://example.com/a?b=1&c=2;d",
        "1|https://example.com/from-full-screen",
        "1|mailto:someone@example.com?subject=Hi%20there",
    };
    EXPECT_EQ(Opened(4), opened);
    EXPECT_EQ(Count(run.output, "url_open: refused"), 4u) << run.output;
    EXPECT_NE(run.output.find("url_open: refused \"file:///etc/passwd\""), std::string::npos);
    // The services' own lines and errors.
    EXPECT_NE(run.output.find("Illegal advertising slot number"), std::string::npos);
    EXPECT_NE(run.output.find("Windows Phone functionality not supported on this platform"), std::string::npos);
    EXPECT_NE(run.output.find("Windows8 functionality not supported"), std::string::npos);
    EXPECT_NE(run.output.find("malformed analytics parameter must be string, number pair"), std::string::npos);
    // The cache of three records was read at start and is there as it was.
    EXPECT_EQ(Get(CacheFile()), cache);
}

TEST_P(DeviceGame, ADamagedAchievementCacheIsReadAsFarAsItIsWholeAndKept)
{
    // The whole records take 4 + 10 + 1 + 4 = 19 and 4 + 11 + 1 + 4 = 20 bytes, so the broken
    // third one starts at byte 39. It has its type and two letters of a name, but no zero byte and
    // no value.
    const std::string damaged =
        CacheRecord(1, "high_score", 125000) + CacheRecord(2, "first_blood", 0x42C80000) + U32(4) + "la";
    Put(CacheFile(), damaged);
    const gamerun::Run run = Play();
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    EXPECT_NE(run.output.find("achievementcache.dat is damaged at byte 39: 2 entries read"), std::string::npos)
        << run.output;
    // The damage does not stop the game, which plays on to its last step.
    EXPECT_EQ(run.GameLog().back(), "step 3");
    // The broken tail is kept too, not just the two entries that could be read.
    EXPECT_EQ(Get(CacheFile()), damaged);
}

// Runs both tests above once as bytecode and once as source, with the packing's name in the test
// name.
INSTANTIATE_TEST_SUITE_P(Packings, DeviceGame, testing::ValuesIn(kPackings), PackingName);

class DevicePause : public testing::TestWithParam<Packing> {};

TEST_P(DevicePause, TheWindowLosingTheFocusIsAPauseForOneStep)
{
    gamerun::TempFolder folder;
    const std::string game = folder.Path() + "/device_pause.ios";
    ASSERT_EQ(gamerun::Pack(gamerun::GameProject("device_pause"), game, GetParam().extra), "");
    gamerun::RunOptions options;
    // The game's own first line, as in the expected log below, with a bar before it.
    options.focusAwayAfter = "| waiting for the focus to go";
    options.timeoutSeconds = 90;
    options.startupLog = true;  // the pause's own lines are the runner's log
    const gamerun::Run run = gamerun::Play(game, options);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    // "paused" appears once, and the following step reports 0, so the pause lasts a single step.
    const Lines expected = {"waiting for the focus to go", "paused", "the step after 0"};
    EXPECT_EQ(run.GameLog(), expected) << run.output;
    std::string missing;
    // The event must be registered before it is unregistered. InOrder gets a string to fill in for
    // the failure message.
    EXPECT_TRUE(gamerun::InOrder(
        run.Lines(), {"Pause event has been registered for this frame", "Pause event has been unregistered"}, &missing))
        << missing;
}

INSTANTIATE_TEST_SUITE_P(Packings, DevicePause, testing::ValuesIn(kPackings), PackingName);

}  // namespace
