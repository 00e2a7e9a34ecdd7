// Packed games that use Steam, played by the real runner with the stand-in Steam library
// (tests/fakesteam) beside it in a folder of its own: the application id file, a runner
// without the library or with a broken one, the user and the overlay, statistics and
// achievements, leaderboards with their event 69, cloud files and publishing, and a
// library whose answers are out of bounds. Each game is packed as bytecode and as source.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "game_packings.h"
#include "support/game_run.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

using nettest::kPackings;
using nettest::Packing;
using nettest::PackingName;
using nettest::ReadText;
using nettest::WriteText;

// The lines of the stand-in library's log ("steam: ..."), without the marker.
Lines LibraryLog(const gamerun::Run& run)
{
    Lines log;
    for (const std::string& line : run.Lines())
        if (line.rfind("steam: ", 0) == 0) log.push_back(line.substr(7));
    return log;
}

bool Has(const Lines& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string Dump(const gamerun::Run& run) { return run.output + "\n--- errors\n" + run.errors; }

#define EXPECT_IN_ORDER(lines, ...)                                                                                    \
    do {                                                                                                               \
        std::string missing;                                                                                           \
        EXPECT_TRUE(gamerun::InOrder(lines, __VA_ARGS__, &missing)) << missing;                                        \
    } while (false)

class SteamGame : public testing::TestWithParam<Packing> {
protected:
    void SetUp() override
    {
        fs::create_directories(Bin());
        fs::create_directories(GameFolder());
        fs::create_directories(Cloud());
        // The runner must be in a folder of its own, for the library beside it.
        std::error_code error;
        fs::create_hard_link(std::string(RUNNER_BINARY_DIR) + "/runner", Runner(), error);
        if (error) fs::copy_file(std::string(RUNNER_BINARY_DIR) + "/runner", Runner());
    }

    std::string Bin() const { return m_temp.Path() + "/bin"; }
    std::string Runner() const { return Bin() + "/runner"; }
    std::string GameFolder() const { return m_temp.Path() + "/game"; }
    std::string GameFile() const { return GameFolder() + "/steam.ios"; }
    std::string Cloud() const { return m_temp.Path() + "/cloud"; }
    std::string SaveFolder() const { return m_temp.Path() + "/data/steam"; }
    std::string AppIdFile() const { return Bin() + "/steam_appid.txt"; }

    // A build of the stand-in library as libsteam_api.so in the folder.
    static void PutLibrary(const char* build, const std::string& folder)
    {
        fs::copy_file(build, folder + "/libsteam_api.so", fs::copy_options::overwrite_existing);
    }

    // Packs the game with this application id.
    void PackGame(int appId = 480)
    {
        const std::string project = m_temp.Path() + "/project";
        fs::copy(gamerun::GameProject("steam"), project, fs::copy_options::recursive);
        std::string json = ReadText(project + "/game.json");
        const std::string key = "\"steam_app_id\": 480";
        json.replace(json.find(key), key.size(), "\"steam_app_id\": " + std::to_string(appId));
        WriteText(project + "/game.json", json);
        const std::string packed = gamerun::Pack(project, GameFile(), GetParam().extra);
        ASSERT_EQ(packed, "");
    }

    // Plays the plan with the scenario (which may name the cloud folder as CLOUD).
    gamerun::Run Play(const std::string& plan, std::string scenario = "{}")
    {
        for (size_t at = scenario.find("CLOUD"); at != std::string::npos; at = scenario.find("CLOUD", at + 1))
            scenario.replace(at, 5, Cloud());
        WriteText(m_temp.Path() + "/scenario.json", scenario);
        gamerun::RunOptions options;
        options.runner = Runner();
        options.environment = {"STEAM_PLAN=" + plan, "FAKE_STEAM_SCENARIO=" + m_temp.Path() + "/scenario.json",
                               "XDG_DATA_HOME=" + m_temp.Path() + "/data",
                               "XDG_CONFIG_HOME=" + m_temp.Path() + "/config"};
        options.startupLog = true;  // it says when the library starts and shuts down
        gamerun::Run run = gamerun::Play(GameFile(), options);
        EXPECT_EQ(run.exitStatus, 0) << Dump(run);
        return run;
    }

    gamerun::TempFolder m_temp;
};

// What every Steam function answers while Steam is off: -1, the texts empty, and
// steam_initialised 0.
const Lines kSteamOff = {
    "initialised 0",
    "steam_activate_overlay -1",
    "steam_is_overlay_enabled -1",
    "steam_get_persona_name []",
    "steam_initialised 0",
    "steam_is_cloud_enabled_for_app -1",
    "steam_is_cloud_enabled_for_account -1",
    "steam_file_persisted -1",
    "steam_get_quota_total -1",
    "steam_get_quota_free -1",
    "steam_file_write -1",
    "steam_file_write_file -1",
    "steam_file_read []",
    "steam_file_delete -1",
    "steam_file_exists -1",
    "steam_file_size -1",
    "steam_file_share -1",
    "steam_publish_workshop_file -1",
    "steam_is_screenshot_requested -1",
    "steam_send_screenshot -1",
    "steam_is_user_logged_on -1",
    "steam_get_user_steam_id -1",
    "steam_set_achievement -1",
    "steam_get_achievement -1",
    "steam_clear_achievement -1",
    "steam_set_stat_int -1",
    "steam_set_stat_float -1",
    "steam_set_stat_avg_rate -1",
    "steam_get_stat_int -1",
    "steam_get_stat_float -1",
    "steam_get_stat_avg_rate -1",
    "steam_reset_all_stats -1",
    "steam_reset_all_stats_achievements -1",
    "steam_stats_ready -1",
    "steam_create_leaderboard -1",
    "steam_upload_score -1",
    "steam_download_scores_around_user -1",
    "steam_download_scores -1",
    "steam_download_friends_scores -1",
};

bool StartsWith(const std::string& line, const std::string& start) { return line.rfind(start, 0) == 0; }

bool AnyStartsWith(const Lines& lines, const std::string& start)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return StartsWith(l, start); });
}

// The id file beside the runner holds exactly the id, with no line end; an id of 0 keeps
// Steam off without touching the library, and a negative id starts Steam without the file.
TEST_P(SteamGame, TheApplicationIdDecidesTheIdFileAndTheStart)
{
    PutLibrary(FAKE_STEAM_LIB_FULL, Bin());
    struct Case {
        int appId;
        const char* file;  // null: none
        const char* initialised;
    };
    for (const Case& c : {Case{480, "480", "initialised 1"}, Case{0, nullptr, "initialised 0"},
                          Case{2147483647, "2147483647", "initialised 1"}, Case{-5, nullptr, "initialised 1"}}) {
        SCOPED_TRACE(c.appId);
        fs::remove(AppIdFile());
        fs::remove_all(m_temp.Path() + "/project");
        PackGame(c.appId);
        const gamerun::Run run = Play(c.appId == 0 ? "every" : "start");
        EXPECT_EQ(run.GameLog().front(), c.initialised);
        if (c.file) {
            EXPECT_EQ(ReadText(AppIdFile()), c.file);
            // The file is written before the library is loaded.
            const size_t file = run.output.find("steamfile:" + AppIdFile() + "\nSteam_Init\n");
            EXPECT_NE(file, std::string::npos) << Dump(run);
            EXPECT_LT(file, run.output.find("steam: Init 1"));
        } else {
            EXPECT_FALSE(fs::exists(AppIdFile()));
        }
        if (c.appId == 0) {
            EXPECT_EQ(run.GameLog(), kSteamOff);
            EXPECT_TRUE(LibraryLog(run).empty()) << Dump(run);
            EXPECT_EQ(run.output.find("Steam_Init"), std::string::npos);
        }
    }
}

// Without the library beside the runner, Steam stays off, even with one beside the game
// file: a game must not bring native code for the runner to run.
TEST_P(SteamGame, WithoutTheLibraryEveryFunctionAnswersMinusOne)
{
    PutLibrary(FAKE_STEAM_LIB_FULL, GameFolder());
    PackGame();
    const gamerun::Run run = Play("every");
    EXPECT_EQ(run.GameLog(), kSteamOff);
    EXPECT_EQ(ReadText(AppIdFile()), "480");
    EXPECT_TRUE(AnyStartsWith(run.Lines(), "Error: Failed to load libsteam_api.so: " + Bin() + "/libsteam_api.so"))
        << Dump(run);
    EXPECT_TRUE(LibraryLog(run).empty()) << Dump(run);
    EXPECT_EQ(run.output.find("Steam_Shutdown"), std::string::npos);
}

// A library without an entry point the runner calls, or one that will not start, leaves
// Steam off with its own message.
TEST_P(SteamGame, ABrokenLibraryLeavesSteamOff)
{
    PackGame();
    struct Case {
        const char* build;
        const char* scenario;
        const char* message;  // the start of the line
    };
    const Case cases[] = {
        {FAKE_STEAM_LIB_MISSING_ENTRY, "{}", "ERROR: Failed to find function SteamAPI_UnregisterCallResult :error "},
        {FAKE_STEAM_LIB_INIT_FAILS, "{}", "SteamAPI_Init() failed"},
        {FAKE_STEAM_LIB_FULL, R"({"init": false})", "SteamAPI_Init() failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.build);
        PutLibrary(c.build, Bin());
        const gamerun::Run run = Play("every", c.scenario);
        EXPECT_EQ(run.GameLog(), kSteamOff);
        EXPECT_TRUE(AnyStartsWith(run.Lines(), c.message)) << Dump(run);
        EXPECT_FALSE(AnyStartsWith(run.Lines(), "Error: Failed to load")) << Dump(run);
        // Nothing of the library was called beyond its start.
        const Lines calls = LibraryLog(run);
        EXPECT_LE(calls.size(), 1u) << Dump(run);
        EXPECT_EQ(run.output.find("Steam_Shutdown"), std::string::npos);
    }
}

// The user, the overlay and screenshots; at the end every registration with the library
// is undone.
TEST_P(SteamGame, UserFriendsOverlayAndScreenshots)
{
    PutLibrary(FAKE_STEAM_LIB_FULL, Bin());
    PackGame();
    gamerun::Run run = Play("user", R"({"persona": "Ann \"Ace\"", "screenshot_requests": [2]})");
    const Lines expected = {
        "initialised 1",
        "persona [Ann \"Ace\"]",
        "logged on 1",
        "steam id high word 17825793",
        "overlay enabled 1",
        "overlay -1 0 6 0",
        "overlay 0 1",
        "overlay 1 1",
        "overlay 2 1",
        "overlay 3 1",
        "overlay 4 1",
        "overlay 5 1",
        "overlay 2.9 1",
        "send screenshot 77",
        "send missing screenshot -1",
        "step 1 screenshot requested 0",
        "step 2 screenshot requested 1",
        "step 3 screenshot requested 0",
        "step 4 screenshot requested 0",
    };
    EXPECT_EQ(run.GameLog(), expected) << Dump(run);
    EXPECT_IN_ORDER(LibraryLog(run), {"SetWarningMessageHook", "RegisterCallback 2302", "HookScreenshots 1",
                                      "ActivateGameOverlay Friends", "ActivateGameOverlay Community",
                                      "ActivateGameOverlay Players", "ActivateGameOverlay Settings",
                                      "ActivateGameOverlay OfficialGameGroup", "ActivateGameOverlay Achievements",
                                      "ActivateGameOverlay Players", "AddScreenshotToLibrary shot.png (null) 320 240",
                                      "Shutdown with 0 callbacks and 0 call results registered"});
    EXPECT_IN_ORDER(run.Lines(), {"fake library warning", "steam_send_screenshot: failed to find file missing.png",
                                  "Steam_Shutdown"});

    // Without the friends and utilities interfaces.
    run = Play("user", R"({"friends": false, "utils": false})");
    const Lines log = run.GameLog();
    ASSERT_GE(log.size(), 7u) << Dump(run);
    EXPECT_EQ(log[1], "persona [Unknown]");
    EXPECT_EQ(log[4], "overlay enabled 0");
    EXPECT_EQ(log[6], "overlay 0 0");
}

// Statistics and achievements answer 0 until they have arrived; a change is stored on the
// next step, and again on each step while Steam refuses.
TEST_P(SteamGame, StatisticsAndAchievementsWaitUntilTheyArrive)
{
    PutLibrary(FAKE_STEAM_LIB_FULL, Bin());
    PackGame();
    const char* scenario = R"({"stats": {"delay": 3, "ints": {"kills": 3}, "floats": {"accuracy": 0.75, "rate": 1.5},
        "achievements": {"WIN": false, "LOSE": true}, "store_refusals": 2}})";
    const gamerun::Run run = Play("stats", scenario);
    const Lines expected = {
        "initialised 1",
        "step 1 ready 0 set WIN 0 kills 0",
        "step 2 ready 0 set WIN 0 kills 0",
        "step 3 ready 1 set WIN 1 kills 3",
        "WIN 1 LOSE 1",
        "set kills 1 -> 8",
        "set accuracy 1 -> 100000001.49",
        "set rate 1 -> 2.50",
        "set unknown 0 get unknown 0",
        "clear LOSE 1 -> 0",
        "reset 1 kills 0 WIN 1",
        "reset with achievements 1 WIN 0",
    };
    EXPECT_EQ(run.GameLog(), expected) << Dump(run);
    const Lines lines = run.Lines();
    // Nothing was asked of the statistics before they arrived, and nothing stored.
    const auto received = std::find(lines.begin(), lines.end(), "Received stats and achievements from Steam");
    ASSERT_NE(received, lines.end()) << Dump(run);
    EXPECT_EQ(std::find(lines.begin(), received, "steam: SetAchievement WIN"), received);
    EXPECT_EQ(std::find(lines.begin(), received, "StoreStats called"), received);
    EXPECT_IN_ORDER(Lines(received, lines.end()),
                    {"| step 3 ready 1 set WIN 1 kills 3", "StoreStats called", "steam: StoreStats refused",
                     "StoreStats called", "steam: StoreStats refused", "StoreStats called", "steam: StoreStats",
                     "StoreStats - success", "achievement store SUCCESS", "| reset 1 kills 0 WIN 1",
                     "StoreStats called", "steam: StoreStats", "StoreStats - success"});
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "StoreStats called"), 4);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "steam: SetStat int kills 8"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "steam: UpdateAvgRateStat rate 10 4"), 1);

    // Statistics that fail to arrive, or arrive for another game, never make it ready.
    struct Case {
        const char* stats;
        const char* message;  // null: none
    };
    for (const Case& c : {Case{R"({"result": 2})", "RequestStats - failed: 2"}, Case{R"({"game_id": 7})", nullptr}}) {
        SCOPED_TRACE(c.stats);
        const gamerun::Run other = Play("stats", std::string(R"({"stats": )") + c.stats + "}");
        EXPECT_TRUE(Has(other.GameLog(), "step 3 ready 0 set WIN 0 kills 0")) << Dump(other);
        EXPECT_EQ(other.output.find("Received stats"), std::string::npos);
        EXPECT_EQ(other.output.find("StoreStats called"), std::string::npos);
        if (c.message) {
            EXPECT_TRUE(Has(other.Lines(), c.message)) << Dump(other);
        }
    }
}

// Leaderboards: requests wait until their board is found (newest first), a failed find is
// retried, an upload Steam refuses is sent again, a download ends in event 69 with the
// entries as JSON text, and a board that does not exist ends its download with status -1.
TEST_P(SteamGame, LeaderboardsFindUploadAndDownload)
{
    PutLibrary(FAKE_STEAM_LIB_FULL, Bin());
    PackGame();
    const char* scenario = R"({"persona": "Ann \"Ace\" O\\Neil", "steam_id": 76561197960265729,
        "find_io_failures": 1, "upload_failures": 1,
        "leaderboards": [
          {"name": "high", "entries": [
             {"user": 11, "name": "Bea", "score": 900, "rank": 1},
             {"user": 76561197960265729, "name": "Ann", "score": 800, "rank": 2},
             {"user": 12, "name": "Cy \"the\" Best", "score": 700, "rank": 3},
             {"user": 13, "name": "Dee", "score": 600, "rank": 4}]},
          {"name": "big", "generate": 250}]})";
    const gamerun::Run run = Play("boards", scenario);
    const Lines log = run.GameLog();
    const std::string highEntries = "entries {~\"entries\": [~"
                                    "{ \"name\":\"Bea\" , \"score\":900 , \"rank\":1 },~"
                                    "{ \"name\":\"Ann \\\"Ace\\\" O\\\\Neil\" , \"score\":800 , \"rank\":2 },~"
                                    "{ \"name\":\"Cy \\\"the\\\" Best\" , \"score\":700 , \"rank\":3 }~]}";
    const Lines expected = {
        "initialised 1",      "upload 1",
        "download global 0",  "download around 1",
        "download missing 2", "download friends of big 3",
        "create 1",           "event 69 id 2 status -1 lb_name 0 num_entries 0 keys 5",
        "entries 0",          "event 69 id 3 status 0 lb_name big num_entries 100 keys 5",
    };
    ASSERT_GE(log.size(), expected.size()) << Dump(run);
    EXPECT_EQ(Lines(log.begin(), log.begin() + long(expected.size())), expected) << Dump(run);
    EXPECT_IN_ORDER(log, {"decoded 100 [player1][player2][player3][player4]",
                          "event 69 id 1 status 0 lb_name high num_entries 3 keys 5", highEntries,
                          "decoded 3 [Bea][Ann \"Ace\" O\\Neil][Cy \"the\" Best]",
                          "event 69 id 0 status 0 lb_name high num_entries 3 keys 5", highEntries, "upload to fresh 1",
                          "download fresh 4", "event 69 id 4 status 0 lb_name fresh num_entries 0 keys 5",
                          "entries {~\"entries\": [~]}", "downloads 5"});
    EXPECT_IN_ORDER(run.Lines(), {"steam: FindLeaderboard high",
                                  "steam: FindLeaderboard missing",
                                  "steam: FindLeaderboard big",
                                  "steam: FindOrCreateLeaderboard fresh 2 1",
                                  "IO Error finding leaderboard \"high\" - retrying",
                                  "steam: FindLeaderboard high",
                                  "Failed to find leaderboard \"missing\"",
                                  "found leaderboard: big",
                                  "Sending queued LB get: big, 3, 2, 1, 300 ",
                                  "found leaderboard: fresh",
                                  "found leaderboard: high",
                                  "Sending queued LB get: high, 1, 1, -1, 1 ",
                                  "steam: DownloadLeaderboardEntries high 1 -1 1",
                                  "Sending queued LB get: high, 0, 0, 1, 3 ",
                                  "Sending queued LB post: high, 500 ",
                                  "steam: UploadLeaderboardScore high 1 500 0",
                                  "got scores for lb:big 100 entries",
                                  "got scores for lb:high 3 entries",
                                  "Failed to upload score 500 to \"high\"",
                                  "Retrying upload...",
                                  "steam: UploadLeaderboardScore high 1 500 0",
                                  "uploaded score 500 to lb high",
                                  "steam: UploadLeaderboardScore fresh 1 8 0",
                                  "uploaded score 8 to lb fresh",
                                  "got scores for lb:fresh 0 entries"});

    // A user who is not logged on starts nothing.
    const gamerun::Run offline = Play("boards", R"({"logged_on": false})");
    EXPECT_IN_ORDER(offline.GameLog(), {"upload 0", "download global -1", "download around -1", "download missing -1",
                                        "download friends of big -1", "create 0", "upload to fresh 0",
                                        "download fresh -1", "downloads 0"});
    EXPECT_IN_ORDER(offline.Lines(),
                    {"Upload score failed: must be logged on", "Download scores failed: must be logged on",
                     "Create leaderboard failed: must be logged on"});
    EXPECT_FALSE(AnyStartsWith(LibraryLog(offline), "Find")) << Dump(offline);
}

// Cloud files: written, read back, replaced, copied from a local file (the save folder's
// before the bundle's), shared and published; a write that fails keeps the old copy.
TEST_P(SteamGame, CloudFilesShareAndPublish)
{
    PutLibrary(FAKE_STEAM_LIB_FULL, Bin());
    PackGame();
    WriteText(GameFolder() + "/bundled.txt", "from the bundle");
    WriteText(GameFolder() + "/local.txt", "the bundle's local.txt");
    gamerun::Run run = Play("cloud", R"({"cloud": {"folder": "CLOUD", "quota": 64}})");
    const Lines expected = {
        "initialised 1",
        "enabled app 1 account 1",
        "quota 64 free 64",
        "write 1",
        "exists 1 size 11 persisted 1",
        "read [hello world] free 53",
        "write part 1 [hello]",
        "write past the text 1 size 3",
        "write negative 0 exists 0",
        "write too much 0 [hello world]",
        "write empty 1 []",
        "read missing []",
        "write file 1 [from the save folder]",
        "write bundle file 1 [from the bundle]",
        "write missing file 0",
        "delete 1 exists 0 again 0",
        "share 1",
        "share never written 0",
        "publish 1",
        "publish again 0",
        "publish without its preview 0",
        "publish with a preview 1",
    };
    EXPECT_EQ(run.GameLog(), expected) << Dump(run);
    EXPECT_EQ(ReadText(Cloud() + "/save.txt"), "hello world");
    EXPECT_EQ(ReadText(Cloud() + "/past.txt"), "abc");
    EXPECT_IN_ORDER(run.Lines(), {"steam: FileWrite save.txt 11",
                                  "steam: SetSyncPlatforms save.txt -1",
                                  "steam: FileWrite save.txt refused: over the quota",
                                  "| write too much 0 [hello world]",
                                  "File read failed: file does not exist",
                                  "Failed to find local file nowhere.txt",
                                  "Uploading save.txt to cloud...",
                                  "File share failed: \"never.txt\" does not exist, must write first",
                                  "workshop publish - uploading to cloud...",
                                  "Workshop publish already in progress...",
                                  "File share success",
                                  "File share success",
                                  "steam: PublishWorkshopFile save.txt [] 480 My level / A level 0 0 0",
                                  "workshop publish success",
                                  "Write file \"nopreview.png\" to remote storage first",
                                  "steam: FileShare save.txt",
                                  "steam: FileShare copy.txt",
                                  "File share success",
                                  "File share success",
                                  "steam: PublishWorkshopFile save.txt [copy.txt] 480 With / Preview 0 0 0",
                                  "workshop publish success"});
    EXPECT_FALSE(Has(LibraryLog(run), "FileWrite neg.txt -1"));

    // Shares that fail end the publish without publishing, so the next one may start.
    fs::remove_all(Cloud());
    fs::create_directories(Cloud());
    run = Play("cloud", R"({"cloud": {"folder": "CLOUD", "quota": 64, "share_result": 2}})");
    EXPECT_TRUE(Has(run.GameLog(), "publish with a preview 1")) << Dump(run);
    const Lines lines = run.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "File share failed with error: 2"), 4);
    EXPECT_FALSE(AnyStartsWith(LibraryLog(run), "PublishWorkshopFile")) << Dump(run);
}

// A library whose answers are out of bounds: a persona name of 5,000 bytes, board names of
// 400, a download claiming 100,000 entries, names that are null or hold a quote and a line
// end, a read that claims more bytes than asked, a file size of 2 GiB, notifications and
// call results without their records. The game runs on with bounded answers.
TEST_P(SteamGame, AHostileLibraryNeverFaults)
{
    PutLibrary(FAKE_STEAM_LIB_FULL, Bin());
    PackGame();
    const char* scenario = R"({"hostile": true, "cloud": {"folder": "CLOUD"},
        "leaderboards": [{"name": "high", "entries": [{"user": 11, "name": "Bea", "score": 9, "rank": 1},
                                                      {"user": 12, "name": "Cy", "score": 8, "rank": 2}]}]})";
    const gamerun::Run run = Play("hostile", scenario);
    const std::string board = "high" + std::string(123, 'n');
    const Lines expected = {
        "initialised 1",
        "persona length 128",
        "upload 1",
        "download 0",
        "write 1",
        "read of more than asked []",
        "write huge 1 read []",
        "event 69 id 0 status 0 lb_name " + board + " num_entries 2 keys 5",
        "entries {~\"entries\": [~{ \"name\":\"\" , \"score\":9 , \"rank\":1 },~"
        "{ \"name\":\"bad\\\\\\\"name\\u000a\" , \"score\":8 , \"rank\":2 }~]}",
        "decoded 2 [][bad\\\"name",
        "downloads 1",
    };
    EXPECT_EQ(run.GameLog(), expected) << Dump(run);
    EXPECT_IN_ORDER(run.Lines(), {"IO Error finding leaderboard \"high\" - retrying", "found leaderboard: high",
                                  "got scores for lb:" + board + " 100 entries", "uploaded score 1 to lb " + board});
}

INSTANTIATE_TEST_SUITE_P(Packings, SteamGame, testing::ValuesIn(kPackings), PackingName);

}  // namespace
