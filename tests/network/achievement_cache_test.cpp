// The achievement cache and its file, the posting state machine, the achievement and cloud
// built-ins, and the map of the cloud event.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "builtin_cases.h"
#include "cache_records.h"
#include "foundation/file_fixture.h"
#include "network/achievement_cache.h"
#include "network/http_request.h"
#include "network/network_state.h"

namespace {

using servicetest::ExpectCases;

using nettest::CacheRecord;
using nettest::U32;
// Checks the achievement cache from both sides: the list in g_Network.achievements and the exact
// bytes of its file. Tests lay out a file with CacheRecord, load it through UpdateCache, then
// change, flush or quit and compare the bytes again. The posting test steps UpdateAchievementCache
// by hand and supplies the service's reports through Threaded_UpdateComsState. The last two tests
// cover the built-ins when no service exists and the map that CloudFuncAsync builds from a
// finished request. As the state is global, the fixture resets it before and after a test.
uint32_t FloatBits(float f)
{
    uint32_t bits;
    // Copying the bytes is the defined way to see a float's bits; 100.0f gives 0x42C80000.
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

class AchievementCache : public FileAreaTest {
protected:
    void SetUp() override
    {
        FileAreaTest::SetUp();
        textmath::RegisterFamilies();
        Network_Reset();
    }
    void TearDown() override
    {
        // Clears the global list so that no entry reaches the next test, which would also stop
        // that test's UpdateCache from reading its file.
        Network_Reset();
        FileAreaTest::TearDown();
    }
    std::string CacheFile() const { return SavePath(kAchievementCacheFile); }
    // A reference to the live global list, so sizes and names follow every update. Iterators into
    // it should not be kept across calls that remove or reorder entries.
    static std::list<SAchivementCache>& Cache() { return g_Network.achievements.cache; }
    static std::string Names()
    {
        std::string names;
        // A separator is added only once there is some text, so an empty name shows as a trailing
        // space after others but leaves no trace when it comes first.
        for (const SAchivementCache& e : Cache()) names += (names.empty() ? "" : " ") + e.name;
        return names;
    }
    // What the cache printed while it loaded the file.
    static std::string Load()
    {
        ConsoleCapture console;
        UpdateCache();
        return console.Text();
    }
};

TEST_F(AchievementCache, AFileOfThreeRecordsLoadsInFileOrderAndIsWrittenBackUnchanged)
{
    // The third record has a type the posting machine would drop, an empty name and a value with
    // all bits set. Loading keeps it all the same: validity is judged when posting, not when
    // reading.
    const std::string file = CacheRecord(1, "high_score", 125000) + CacheRecord(2, "first_blood", FloatBits(100.0f)) +
                             CacheRecord(7, "", 0xFFFFFFFFu);
    Put(CacheFile(), file);
    EXPECT_EQ(Load(), "");
    ASSERT_EQ(Cache().size(), 3u);
    auto e = Cache().begin();
    EXPECT_EQ(e->type, 1);
    EXPECT_EQ(e->name, "high_score");
    EXPECT_EQ(e->value, 125000u);
    ++e;
    EXPECT_EQ(e->type, 2);
    EXPECT_EQ(e->value, FloatBits(100.0f));
    ++e;
    EXPECT_EQ(e->type, 7);
    EXPECT_EQ(e->name, "");
    EXPECT_EQ(e->value, 0xFFFFFFFFu);
    ASSERT_TRUE(FlushAchievementCache());
    EXPECT_EQ(Get(CacheFile()), file);
    // The new contents are written beside the file under this name, and nothing of that may remain
    // after a successful flush.
    EXPECT_FALSE(std::filesystem::exists(SavePath("achievementcache.dat.new")));
    // A cache that holds entries is not read again.
    Put(CacheFile(), CacheRecord(1, "other", 1));
    UpdateCache();
    EXPECT_EQ(Names(), "high_score first_blood ");
    // An empty cache writes an empty file.
    Network_Reset();
    // Flushing writes whatever the cache holds, even nothing, so the "other" record is replaced by
    // an empty file. Quitting differs: it leaves the file alone when no change is due.
    ASSERT_TRUE(FlushAchievementCache());
    EXPECT_EQ(Get(CacheFile()), "");
}

TEST_F(AchievementCache, ADamagedOrOversizedFileIsRefusedAndLeftAsItIs)
{
    // Each record takes 4 + 1 + 1 + 4 = 10 bytes, so the first incomplete one starts at byte 20.
    // The message gives that start, not the place where the data breaks off. In the oversized case
    // the name alone is as long as the limit, and type, zero byte and value add 9: 1048576 + 9 =
    // 1048585.
    const std::string two = CacheRecord(1, "a", 1) + CacheRecord(4, "b", 2);
    const struct {
        const char* what;
        std::string bytes;
        const char* names;
        const char* printed;
    } cases[] = {
        {"cut in a type", two + "\x01\x00", "a b", "achievementcache.dat is damaged at byte 20: 2 entries read"},
        {"a name without its end", two + U32(2) + "unended", "a b", "is damaged at byte 20"},
        {"cut in a value", two + U32(2) + "c" + std::string(1, '\0') + "\x01\x02", "a b", "is damaged at byte 20"},
        {"nothing whole", "\x05", "", "is damaged at byte 0: 0 entries read"},
        {"empty", "", "", ""},
        {"too large", CacheRecord(1, std::string(kAchievementCacheFileLargest, 'x'), 3), "",
         "achievementcache.dat is 1048585 bytes, more than 1048576: not read\n"},
    };
    for (const auto& c : cases) {
        // Without this reset the entries of the previous case would remain, and a cache that holds
        // entries does not read the file.
        Network_Reset();
        Put(CacheFile(), c.bytes);
        const std::string printed = Load();
        EXPECT_EQ(Names(), c.names) << c.what;
        // An empty text is found in any string, so a case that must print nothing needs an exact
        // comparison.
        if (*c.printed == '\0') {
            EXPECT_EQ(printed, "") << c.what;
        } else {
            EXPECT_NE(printed.find(c.printed), std::string::npos) << c.what << ": " << printed;
        }
        // Nothing changed: quitting leaves the file for whoever can read it.
        QuitAchievementCache();
        EXPECT_EQ(Get(CacheFile()), c.bytes) << c.what;
    }
}

TEST_F(AchievementCache, AFailedWriteIsReportedAndLeavesTheOldFile)
{
    const std::string file = CacheRecord(1, "a", 1) + CacheRecord(2, "b", 2);
    Put(CacheFile(), file);
    UpdateCache();
    // A folder where the new file would go: the write beside the file fails.
    std::filesystem::create_directories(SavePath("achievementcache.dat.new"));
    {
        ConsoleCapture console;
        // The result is true although the write fails: it tells that the entry was taken into the
        // cache, not that it reached the disk.
        EXPECT_TRUE(AddAchievementCacheBlock(3, "c", 3));
        EXPECT_NE(console.Text().find("Failed to write achievementcache.dat"), std::string::npos) << console.Text();
    }
    EXPECT_EQ(Get(CacheFile()), file);
    EXPECT_TRUE(std::filesystem::is_directory(SavePath("achievementcache.dat.new")));
    // The change is still due: quitting writes it once the way is free.
    std::filesystem::remove(SavePath("achievementcache.dat.new"));
    QuitAchievementCache();
    EXPECT_EQ(Get(CacheFile()), file + CacheRecord(3, "c", 3));
}

TEST_F(AchievementCache, HoldsAtMost2049Entries)
{
    std::string file;
    // The records come to less than 30000 bytes, far below the file size limit, so it is the limit
    // on entries that stops the loading.
    for (int i = 0; i < kAchievementCacheMost + 5; ++i)
        file += CacheRecord(1, std::string("s").append(std::to_string(i)), uint32_t(i));
    Put(CacheFile(), file);
    UpdateCache();
    EXPECT_EQ(Cache().size(), 2049u);
    // Names count from s0, so s2048 is the 2049th record: the first ones in the file are kept and
    // the rest ignored.
    EXPECT_EQ(Cache().back().name, "s2048");
    // A full cache refuses a new entry and does not push out an old one.
    EXPECT_FALSE(AddAchievementCacheBlock(1, "more", 1));
    EXPECT_EQ(Cache().size(), 2049u);
}

TEST_F(AchievementCache, ThePostingMachineDropsInvalidEntriesRetriesFailuresAndRemovesPosts)
{
    Put(CacheFile(),
        CacheRecord(7, "bad", 0) + CacheRecord(1, "score", 10) + CacheRecord(2, "medal", FloatBits(50.0f)));
    UpdateCache();
    AchievementState& a = g_Network.achievements;
    // Off: nothing moves.
    UpdateAchievementCache();
    // With the system off, even the invalid entry stays. Dropping it is part of the machine's
    // work, not of loading.
    EXPECT_EQ(a.comsState, eComsState_Idle);
    EXPECT_EQ(Cache().size(), 3u);

    Set_AchievementSystem(true);
    UpdateAchievementCache();  // the invalid entry goes, and the machine waits
    EXPECT_EQ(Names(), "score medal");
    EXPECT_EQ(Get(CacheFile()), CacheRecord(1, "score", 10) + CacheRecord(2, "medal", FloatBits(50.0f)));
    EXPECT_EQ(a.comsState, eComsState_Waiting);
    // Starts at 1 to stop one call short of the full wait. The single call after the loop must be
    // the one that ends it, so the wait is exactly kAchievementRetrySteps updates.
    for (int step = 1; step < kAchievementRetrySteps; ++step) UpdateAchievementCache();
    EXPECT_EQ(a.comsState, eComsState_Waiting);
    UpdateAchievementCache();
    EXPECT_EQ(a.comsState, eComsState_Idle);

    UpdateAchievementCache();  // the oldest is posted and the machine waits for the report
    EXPECT_EQ(a.comsState, eComsState_Posting);
    // With no report yet, further updates neither post again nor leave the posting state.
    UpdateAchievementCache();
    EXPECT_EQ(a.comsState, eComsState_Posting);
    // Only records the outcome. The list and the file change in the next UpdateAchievementCache.
    Threaded_UpdateComsState(eComsState_Failed);
    UpdateAchievementCache();  // a failure puts it last and waits
    EXPECT_EQ(Names(), "medal score");
    EXPECT_EQ(Get(CacheFile()), CacheRecord(2, "medal", FloatBits(50.0f)) + CacheRecord(1, "score", 10));
    EXPECT_EQ(a.comsState, eComsState_Waiting);
    for (int step = 0; step < kAchievementRetrySteps; ++step) UpdateAchievementCache();
    EXPECT_EQ(a.comsState, eComsState_Idle);

    // After the failure "medal" is at the front, so it is the one posted here. Success removes it
    // and returns straight to idle, without the wait that follows a failure.
    UpdateAchievementCache();
    Threaded_UpdateComsState(eComsState_Posted);
    UpdateAchievementCache();  // posted: it goes
    EXPECT_EQ(Names(), "score");
    EXPECT_EQ(Get(CacheFile()), CacheRecord(1, "score", 10));
    EXPECT_EQ(a.comsState, eComsState_Idle);
}

TEST_F(AchievementCache, TheBuiltInsWithoutAnOnlineService)
{
    const char* count = "Illegal argument count";
    const char* type = "Illegal argument type";
    // Taken before the calls, since the cloud built-ins answer with this id. Reading it again at
    // the end proves that none of them used it up.
    const double next = HTTP_PeekNextId();
    Put(SavePath("progress.txt"), "level 3");
    ExpectCases({
        {"achievement_available", {}, 0},
        {"Kavo_AchievementsAvailable", {1}, 0, count},
        {"achievement_post", {"medal", 50}, 0},
        {"Kavo_PostScore", {"score", 1000.7}, 0},
        {"achievement_post", {"medal"}, 0, count},
        {"achievement_post", {5, 50}, 0, type},
        {"achievement_post_score", {"score", "lots"}, 0, type},
        {"achievement_login", {}, 0},
        {"achievement_login", {1}, 0, count},
        {"Kavo_LogoutAchievements", {"x"}, 0, count},
        {"achievement_show_achievements", {1}, 0},
        {"achievement_show_leaderboards", {}, 0},
        // No request is ever made: the next id stays the next one.
        {"cloud_string_save", {"data", "save 1"}, next},
        {"cloud_string_save", {"data", "save 1"}, next},
        {"cloud_string_save", {"data"}, 0, count},
        {"cloud_string_save", {"data", 1}, 0, type},
        {"cloud_synchronise", {}, next},
        {"cloud_file_save", {"progress.txt", "level"}, next},
        {"cloud_file_save", {"missing.txt", "level"}, 0, "", "ERROR!!! :: Failed to open file: missing.txt\n"},
        {"cloud_file_save", {"progress.txt"}, 0, count},
    });
    // Posting without a service answers 0 and queues nothing for later, so no cache file appears
    // either.
    EXPECT_TRUE(Cache().empty());
    EXPECT_FALSE(std::filesystem::exists(CacheFile()));
    EXPECT_EQ(HTTP_PeekNextId(), next);
}

TEST_F(AchievementCache, TheCloudEventMapNamesWhatTheStatusSays)
{
    // Status -1 makes the data the error text, and 200 makes it the result. For 0 the data splits
    // at its first zero byte into description and result, and without such a byte the result is
    // empty. The explicit length 14 is 6 + 1 + 7; a plain literal would end at the embedded zero.
    const struct {
        int status;
        std::string data;
        const char* error;
        const char* result;
        const char* description;
    } cases[] = {
        {-1, "no connection", "no connection", nullptr, nullptr},
        {200, "the saved text", nullptr, "the saved text", nullptr},
        {0, std::string("save 1\0level 3", 14), nullptr, "level 3", "save 1"},
        {0, "no second text", nullptr, "", "no second text"},
        {5, "", nullptr, "", nullptr},
    };
    for (const auto& c : cases) {
        HTTP_REQ_CONTEXT* record = new HTTP_REQ_CONTEXT(nullptr, 0, CloudFuncAsync, nullptr, nullptr);
        record->m_HttpStatus = c.status;
        if (!c.data.empty()) {
            // Exactly the data's bytes, with no zero added: m_Length alone marks the end of the
            // text.
            record->m_pData = static_cast<uint8_t*>(std::malloc(c.data.size()));
            std::memcpy(record->m_pData, c.data.data(), c.data.size());
            record->m_Length = static_cast<int>(c.data.size());
        }
        int map = -1;
        EXPECT_EQ(CloudFuncAsync(record, nullptr, &map), 67);
        ASSERT_GE(map, 0);
        // The map has five entries whatever the status. A text that does not apply reads back as
        // the real 0, which the checks below keep apart from one that applies but is empty.
        EXPECT_EQ(textmath::Real("ds_map_size", {map}), 5);
        EXPECT_EQ(textmath::Real("ds_map_find_value", {map, "id"}), record->m_ID);
        EXPECT_EQ(textmath::Real("ds_map_find_value", {map, "status"}), c.status);
        const struct {
            const char* key;
            const char* text;
        } texts[] = {{"errorString", c.error}, {"resultString", c.result}, {"description", c.description}};
        for (const auto& t : texts) {
            const textmath::Result r = textmath::Call("ds_map_find_value", {map, t.key});
            if (t.text == nullptr) {
                EXPECT_FALSE(r.IsString()) << c.status << " " << t.key;
                EXPECT_EQ(r.real, 0) << c.status << " " << t.key;
            } else {
                EXPECT_TRUE(r.IsString()) << c.status << " " << t.key;
                EXPECT_EQ(r.text, t.text) << c.status << " " << t.key;
            }
        }
        textmath::Call("ds_map_destroy", {map});
        HTTP_ClearRequests();
    }
}

}  // namespace
