// A stand-in for the Steam library, built from the runner's own declarations, for the
// whole-game tests. A JSON scenario (the file named in FAKE_STEAM_SCENARIO) says who is
// logged on, their statistics and achievements, the leaderboards with their entries and
// the cloud folder; calls that Steam answers later queue their results, which the
// callback pump delivers on a following step. Every call is logged to standard output as
// a line starting with "steam: ". Built in variants: one without an entry point the
// runner needs (FAKE_STEAM_MISSING_ENTRY) and one whose start-up fails
// (FAKE_STEAM_INIT_FAILS).
#include <json-c/json.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "network/steam/steam_api.h"

// Keeps a small in-memory imitation of the game platform, driven by a pump counter. Interface
// calls either answer at once from lazily loaded scenario data or copy a result record into a
// shared queue. Each SteamAPI_RunCallbacks call advances the counter and hands the records that
// are due to the registered listeners. Notifications go to all listeners registered under their
// number, while a call result goes to the one listener registered for that call, so registration
// has to happen before the pump that delivers it. All state sits in globals that last as long as
// the process.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

namespace fs = std::filesystem;

// The format attribute lets the compiler check arguments against the format string. It sits on its
// own declaration because GCC does not accept it there on a definition.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* format, ...)
{
    std::printf("steam: ");
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::printf("\n");
    // Flushing after each line keeps the log complete up to the last call even if the process then
    // crashes while standard output is a buffered pipe.
    std::fflush(stdout);
}

// Passing null to %s or to a std::string constructor is undefined, so names go through here first.
// A null name is therefore looked up as the text "(null)".
const char* Safe(const char* text) { return text ? text : "(null)"; }

// ---- the scenario

json_object* g_scenario = nullptr;

// Returns a borrowed reference that callers must not release. A null object gives null, so lookups
// can be chained through sections the scenario leaves out.
json_object* Field(json_object* object, const char* key)
{
    json_object* value = nullptr;
    // json-c represents a JSON null as a null pointer, so a key explicitly set to null behaves
    // like a missing key.
    return object && json_object_object_get_ex(object, key, &value) ? value : nullptr;
}

bool Flag(json_object* object, const char* key, bool fallback)
{
    json_object* value = Field(object, key);
    // json-c converts other types: a nonzero number or any non-empty string counts as true, so the
    // string "false" reads as true.
    return value ? json_object_get_boolean(value) : fallback;
}

int64_t Number(json_object* object, const char* key, int64_t fallback)
{
    json_object* value = Field(object, key);
    // The fallback covers only an absent value; a string that is not a number converts to 0.
    return value ? json_object_get_int64(value) : fallback;
}

// Copies the text, because json-c owns the buffer it returns. A value that is not a string comes
// back as its JSON text, so 5 gives "5". The fallback must not be null.
std::string Text(json_object* object, const char* key, const char* fallback)
{
    json_object* value = Field(object, key);
    const char* text = value ? json_object_get_string(value) : nullptr;
    return text ? text : fallback;
}

// Treats a value of the wrong type as absent, since iterating over an object or array requires
// that exact type.
json_object* TypedField(json_object* object, const char* key, json_type type)
{
    json_object* value = Field(object, key);
    return value && json_object_is_type(value, type) ? value : nullptr;
}

// Loads the file on first use and keeps the root for the life of the process, so the pointers
// taken from it stay valid.
json_object* Scenario()
{
    if (g_scenario) return g_scenario;
    const char* path = std::getenv("FAKE_STEAM_SCENARIO");
    g_scenario = path ? json_object_from_file(path) : nullptr;
    if (g_scenario == nullptr || !json_object_is_type(g_scenario, json_type_object)) {
        Log("no scenario (%s): the defaults", Safe(path));
        if (g_scenario) json_object_put(g_scenario);
        // An empty object makes each later lookup use its fallback, and because it is cached, the
        // load and the log line are not repeated.
        g_scenario = json_object_new_object();
    }
    return g_scenario;
}

// A hostile library: answers that are too long, out of range or missing.
bool Hostile() { return Flag(Scenario(), "hostile", false); }

// ---- registrations and the queue of what the pump delivers

std::multimap<int, CCallbackBase*> g_callbacks;
// Holds one listener per call. The entry is removed just before its result is delivered, so a
// listener hears about a call once.
std::map<SteamAPICall_t, CCallbackBase*> g_callResults;
// Starts at 1 because 0 is what a request returns when no call was made.
SteamAPICall_t g_nextCall = 1;
// Counts pumps and acts as the clock that each delivery's due value is compared with.
int g_pump = 0;

struct Delivery {
    int due = 0;              // the pump that delivers it
    int number = 0;           // a notification's number, or 0 for a call result
    SteamAPICall_t call = 0;  // a call result's call
    bool ioFailure = false;
    bool nullRecord = false;
    std::vector<uint8_t> record;
};
// Kept in the order of queueing, not of due pump, because delays differ; the pump therefore scans
// all of it.
std::deque<Delivery> g_queue;
int g_nullResults = 1;  // a hostile library hands over the first call result without a record

template <class Record>
void Notify(const Record& record, int delay = 1)
{
    Delivery d;
    // With the default delay of 1, something queued during pump 3 is due on pump 4. A delay of 0
    // reaches the current pump only if queued before that pump collects its deliveries.
    d.due = g_pump + delay;
    d.number = Record::k_iCallback;
    // The record is copied byte by byte because callers pass locals that are gone by delivery
    // time. This requires record types that are plain data without owning pointers.
    d.record.assign(reinterpret_cast<const uint8_t*>(&record),
                    reinterpret_cast<const uint8_t*>(&record) + sizeof record);
    g_queue.push_back(std::move(d));
}

// A new call whose result arrives on the next pump.
template <class Record>
SteamAPICall_t Answer(const Record& record, bool ioFailure = false)
{
    Delivery d;
    d.due = g_pump + 1;
    d.call = g_nextCall++;
    d.ioFailure = ioFailure;
    // The counter is touched only in hostile mode: the first answer tests 1 > 0 and loses its
    // record, and later ones test 0 or less and keep theirs.
    d.nullRecord = Hostile() && g_nullResults-- > 0;
    d.record.assign(reinterpret_cast<const uint8_t*>(&record),
                    reinterpret_cast<const uint8_t*>(&record) + sizeof record);
    g_queue.push_back(d);
    return d.call;
}

// ---- user, friends, statistics

int64_t AppId() { return Number(Scenario(), "app_id", 480); }
SteamId_t OwnId() { return static_cast<SteamId_t>(Number(Scenario(), "steam_id", 76561197960265729LL)); }

// Holds the working copy of the statistics. The setters change only names that the scenario
// listed, and changes last until the process ends.
struct Stats {
    bool loaded = false;
    std::map<std::string, int32_t> ints;
    std::map<std::string, float> floats;
    std::map<std::string, bool> achievements;
    int refusals = 0;
};
Stats g_stats;

json_object* StatsScenario() { return Field(Scenario(), "stats"); }

void LoadStats()
{
    // Loading again would overwrite values changed since by SetStat or the achievement calls with
    // those of the scenario.
    if (g_stats.loaded) return;
    g_stats.loaded = true;
    json_object* stats = StatsScenario();
    if (json_object* ints = TypedField(stats, "ints", json_type_object)) {
        // The json-c macro expands to declarations followed by a loop, so the braces around it are
        // needed for the whole of it to fall under the if.
        json_object_object_foreach(ints, k1, v1) g_stats.ints[k1] = json_object_get_int(v1);
    }
    if (json_object* floats = TypedField(stats, "floats", json_type_object)) {
        json_object_object_foreach(floats, k2, v2) g_stats.floats[k2] = static_cast<float>(json_object_get_double(v2));
    }
    if (json_object* achievements = TypedField(stats, "achievements", json_type_object)) {
        json_object_object_foreach(achievements, k3, v3) g_stats.achievements[k3] = json_object_get_boolean(v3);
    }
    // The number of StoreStats calls that fail before one succeeds.
    g_stats.refusals = static_cast<int>(Number(stats, "store_refusals", 0));
}

// ---- leaderboards

struct Entry {
    SteamId_t user = 0;
    std::string name;
    int32_t score = 0;
    // Counted from 1. Downloads select by this value and not by position, so a scenario may leave
    // gaps or list entries in any order.
    int32_t rank = 0;
};
struct Board {
    std::string name;
    std::vector<Entry> entries;
};
// A board's handle is its index plus 1, so boards may only be appended; removing or reordering
// them would change handles already given out. Appending can also invalidate pointers returned by
// BoardOf.
std::vector<Board> g_boards;
bool g_boardsLoaded = false;
// Both count down, one per affected request, and are set by LoadBoards, so it has to run before
// they are read.
int g_findFailures = 0, g_uploadFailures = 0;
// Each download keeps its own copy of the selected entries under its own handle, so several can be
// read side by side. They are kept until the process ends.
std::map<SteamLeaderboardEntries_t, std::vector<Entry>> g_downloads;
SteamLeaderboardEntries_t g_nextDownload = 1;

void LoadBoards()
{
    if (g_boardsLoaded) return;
    g_boardsLoaded = true;
    g_findFailures = static_cast<int>(Number(Scenario(), "find_io_failures", 0));
    g_uploadFailures = static_cast<int>(Number(Scenario(), "upload_failures", 0));
    json_object* boards = TypedField(Scenario(), "leaderboards", json_type_array);
    // Without a list the boards start empty, and FindOrCreateLeaderboard can still add some.
    if (boards == nullptr) return;
    for (size_t i = 0; i < json_object_array_length(boards); ++i) {
        json_object* b = json_object_array_get_idx(boards, i);
        Board board;
        board.name = Text(b, "name", "");
        if (json_object* entries = TypedField(b, "entries", json_type_array))
            for (size_t j = 0; j < json_object_array_length(entries); ++j) {
                json_object* e = json_object_array_get_idx(entries, j);
                // An entry without a rank takes its position, so the first one gets rank 1.
                board.entries.push_back({static_cast<SteamId_t>(Number(e, "user", 0)), Text(e, "name", ""),
                                         static_cast<int32_t>(Number(e, "score", 0)),
                                         static_cast<int32_t>(Number(e, "rank", int64_t(j) + 1))});
            }
        // Made-up entries after those written out.
        for (int64_t n = 0, count = Number(b, "generate", 0); n < count; ++n) {
            // Ranks continue from the number of entries so far. With two written out and
            // "generate" 3, the ranks are 3, 4 and 5, the users 1003 to 1005 and the scores 99997
            // to 99995.
            const int32_t rank = static_cast<int32_t>(board.entries.size() + 1);
            board.entries.push_back({1000 + SteamId_t(rank), "player" + std::to_string(rank), 100000 - rank, rank});
        }
        g_boards.push_back(std::move(board));
    }
}

// Handle 1 is the first board; 0 or anything past the end gives null. Use the pointer before
// another board is appended.
Board* BoardOf(SteamLeaderboard_t handle)
{
    LoadBoards();
    return handle >= 1 && handle <= g_boards.size() ? &g_boards[handle - 1] : nullptr;
}

// Compares names exactly and returns the first match, so a second board with the same name cannot
// be reached by name. A result of 0 means not found.
SteamLeaderboard_t HandleOf(const std::string& name)
{
    LoadBoards();
    for (size_t i = 0; i < g_boards.size(); ++i)
        if (g_boards[i].name == name) return i + 1;
    return 0;
}

// ---- the cloud

json_object* CloudScenario() { return Field(Scenario(), "cloud"); }
// Without a folder in the scenario this is empty, and CloudPath then turns down all names.
std::string CloudFolder() { return Text(CloudScenario(), "folder", ""); }
std::set<std::string> g_forgotten;

// A cloud file's path; empty for a name that would leave the folder.
std::string CloudPath(const char* name)
{
    const std::string folder = CloudFolder();
    // Only plain names directly in the folder pass. The test for ".." is on the whole text, so a
    // name such as "a..b" is refused too.
    if (folder.empty() || name == nullptr || *name == '\0' || std::strstr(name, "..") || std::strchr(name, '/'))
        return "";
    return folder + "/" + name;
}

// Adds up regular files directly in the folder, without descending into subfolders. A folder that
// cannot be opened counts as 0 bytes, because the error code form yields an empty iteration.
int64_t CloudUsed()
{
    int64_t used = 0;
    std::error_code error;
    for (const auto& file : fs::directory_iterator(CloudFolder(), error))
        if (file.is_regular_file()) used += static_cast<int64_t>(file.file_size());
    return used;
}

// Returns -1 when there is no size to read, which keeps a missing file distinct from an empty one;
// callers turn it into 0 where needed.
int64_t FileSizeOf(const std::string& path)
{
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return error ? -1 : static_cast<int64_t>(size);
}

// ---- the interfaces

class FakeClient final : public ISteamClient {
public:
    void SetWarningMessageHook(SteamAPIWarningMessageHook_t hook) override
    {
        Log("SetWarningMessageHook");
        // Calls the hook at once, before returning, so whatever the hook uses must be ready when
        // it is set.
        if (hook) hook(0, "fake library warning\n");
    }
};

// Names built at run time live in m_name, so a returned pointer holds only until the next call
// that asks for a name.
class FakeFriends final : public ISteamFriends {
public:
    const char* GetPersonaName() override
    {
        Log("GetPersonaName");
        if (Hostile()) {
            // A name of 5003 characters with quotes and a newline tests the caller's length limit
            // and escaping together.
            m_name = "\"" + std::string(5000, 'x') + "\"\n";
            return m_name.c_str();
        }
        m_name = Text(Scenario(), "persona", "Tester");
        return m_name.c_str();
    }
    const char* GetFriendPersonaName(SteamId_t user) override
    {
        Log("GetFriendPersonaName %llu", static_cast<unsigned long long>(user));
        // Odd users get no name at all and even ones get a name with a backslash, a quote and a
        // newline, so a scenario picks the case through the user number.
        if (Hostile()) return user % 2 ? nullptr : "bad\\\"name\n";
        if (user == OwnId()) return GetPersonaName();
        // Searches the boards loaded so far and takes the first match. Before a leaderboard call
        // has loaded them, the result is the empty string.
        for (const Board& board : g_boards)
            for (const Entry& entry : board.entries)
                if (entry.user == user) {
                    m_name = entry.name;
                    return m_name.c_str();
                }
        return "";
    }
    void ActivateGameOverlay(const char* dialog) override { Log("ActivateGameOverlay %s", Safe(dialog)); }

private:
    std::string m_name;
};

class FakeUtils final : public ISteamUtils {
public:
    AppId_t GetAppID() override { return static_cast<AppId_t>(AppId()); }
    bool IsOverlayEnabled() override
    {
        Log("IsOverlayEnabled");
        return Flag(Scenario(), "overlay_enabled", true);
    }
};

class FakeUser final : public ISteamUser {
public:
    bool BLoggedOn() override
    {
        Log("BLoggedOn");
        return Flag(Scenario(), "logged_on", true);
    }
    SteamId_t GetSteamID() override
    {
        Log("GetSteamID");
        return OwnId();
    }
};

class FakeScreenshots final : public ISteamScreenshots {
public:
    void HookScreenshots(bool hook) override { Log("HookScreenshots %d", hook ? 1 : 0); }
    ScreenshotHandle AddScreenshotToLibrary(const char* file, const char* thumbnail, int width, int height) override
    {
        // Logging only the file name keeps the line the same wherever the runner stores its
        // screenshots.
        const std::string name = fs::path(Safe(file)).filename().string();
        Log("AddScreenshotToLibrary %s %s %d %d", name.c_str(), Safe(thumbnail), width, height);
        return 77;
    }
};

class FakeUserStats final : public ISteamUserStats {
public:
    // Returns true straight away; the real outcome comes in the notification. The scenario can set
    // another game number or a failing result, so the listener's handling of both can be tested.
    bool RequestCurrentStats() override
    {
        Log("RequestCurrentStats");
        json_object* stats = StatsScenario();
        UserStatsReceived_t received{};
        received.m_nGameID = static_cast<uint64_t>(Number(stats, "game_id", AppId()));
        received.m_eResult = static_cast<int32_t>(Number(stats, "result", kSteamResultOK));
        received.m_steamIDUser = OwnId();
        if (Hostile()) {
            // A notification with no record comes first.
            Delivery d;
            d.due = g_pump + 1;
            d.number = kUserStatsReceived;
            d.nullRecord = true;
            g_queue.push_back(d);
        }
        // With the default delay of 2, a request made before the first pump is answered on the
        // second, which gives the runner a step without statistics.
        Notify(received, static_cast<int>(Number(stats, "delay", 2)));
        return true;
    }
    // Integers and floats are kept in separate maps, so asking for a statistic as the wrong type
    // fails like an unknown name. On failure the output is left untouched.
    bool GetStat(const char* name, int32_t* value) override
    {
        LoadStats();
        auto it = g_stats.ints.find(Safe(name));
        Log("GetStat int %s", Safe(name));
        if (it == g_stats.ints.end()) return false;
        *value = it->second;
        return true;
    }
    bool GetStat(const char* name, float* value) override
    {
        LoadStats();
        auto it = g_stats.floats.find(Safe(name));
        Log("GetStat float %s", Safe(name));
        if (it == g_stats.floats.end()) return false;
        *value = it->second;
        return true;
    }
    bool SetStat(const char* name, int32_t value) override
    {
        LoadStats();
        Log("SetStat int %s %d", Safe(name), value);
        auto it = g_stats.ints.find(Safe(name));
        if (it == g_stats.ints.end()) return false;
        it->second = value;
        return true;
    }
    bool SetStat(const char* name, float value) override
    {
        LoadStats();
        // Nine significant digits are enough to tell any two float values apart, so the log shows
        // exactly what was passed.
        Log("SetStat float %s %.9g", Safe(name), value);
        auto it = g_stats.floats.find(Safe(name));
        if (it == g_stats.floats.end()) return false;
        it->second = value;
        return true;
    }
    bool UpdateAvgRateStat(const char* name, float count, double length) override
    {
        LoadStats();
        Log("UpdateAvgRateStat %s %.9g %.17g", Safe(name), count, length);
        auto it = g_stats.floats.find(Safe(name));
        // Refusing a length of zero or less also keeps the division below from dividing by zero.
        if (it == g_stats.floats.end() || length <= 0) return false;
        // The rate replaces the old value and is not averaged with it: a count of 30 over a length
        // of 2 stores 15.
        it->second = static_cast<float>(count / length);
        return true;
    }
    bool GetAchievement(const char* name, bool* achieved) override
    {
        LoadStats();
        Log("GetAchievement %s", Safe(name));
        auto it = g_stats.achievements.find(Safe(name));
        if (it == g_stats.achievements.end()) return false;
        *achieved = it->second;
        return true;
    }
    bool SetAchievement(const char* name) override { return Achieve(name, true); }
    bool ClearAchievement(const char* name) override { return Achieve(name, false); }
    bool StoreStats() override
    {
        LoadStats();
        // A refused store queues nothing and leaves m_achievementChanged set, so the next
        // successful store still reports the achievement.
        if (g_stats.refusals > 0) {
            --g_stats.refusals;
            Log("StoreStats refused");
            return false;
        }
        Log("StoreStats");
        UserStatsStored_t stored{};
        stored.m_nGameID = static_cast<uint64_t>(AppId());
        stored.m_eResult = static_cast<int32_t>(Number(StatsScenario(), "stored_result", kSteamResultOK));
        Notify(stored);
        // One notification covers all changes since the last successful store. It is queued after
        // the statistics one with the same due pump, so it arrives second.
        if (m_achievementChanged) {
            UserAchievementStored_t achievement{};
            achievement.m_nGameID = static_cast<uint64_t>(AppId());
            // Fills the whole name field and leaves no terminating zero, so a listener must limit
            // its reading to the field's size.
            std::memset(achievement.m_rgchAchievementName, 'A', sizeof achievement.m_rgchAchievementName);
            Notify(achievement);
            m_achievementChanged = false;
        }
        return true;
    }
    bool ResetAllStats(bool achievementsToo) override
    {
        LoadStats();
        Log("ResetAllStats %d", achievementsToo ? 1 : 0);
        // The bindings are references, so the map's own values are cleared while the names stay
        // known to later calls.
        for (auto& [name, value] : g_stats.ints) value = 0;
        for (auto& [name, value] : g_stats.floats) value = 0;
        if (achievementsToo)
            for (auto& [name, value] : g_stats.achievements) value = false;
        return true;
    }
    // An unknown name still gets a call; its result then says that nothing was found.
    SteamAPICall_t FindLeaderboard(const char* name) override
    {
        Log("FindLeaderboard %s", Safe(name));
        return Found(HandleOf(Safe(name)));
    }
    SteamAPICall_t FindOrCreateLeaderboard(const char* name, int sort, int display) override
    {
        Log("FindOrCreateLeaderboard %s %d %d", Safe(name), sort, display);
        SteamLeaderboard_t handle = HandleOf(Safe(name));
        if (handle == 0) {
            g_boards.push_back({Safe(name), {}});
            // The new board was appended last, so the size is its index plus 1. HandleOf has
            // already loaded the scenario's boards, so they keep the lower handles.
            handle = g_boards.size();
        }
        return Found(handle);
    }
    const char* GetLeaderboardName(SteamLeaderboard_t handle) override
    {
        const Board* board = BoardOf(handle);
        if (board == nullptr) return nullptr;
        if (Hostile()) {
            // Built in a member so that the pointer outlives the call. The 400 extra characters
            // test how the caller copes with a name longer than expected.
            m_name = board->name + std::string(400, 'n');
            return m_name.c_str();
        }
        return board->name.c_str();
    }
    SteamAPICall_t DownloadLeaderboardEntries(SteamLeaderboard_t handle, int request, int first, int last) override
    {
        Log("DownloadLeaderboardEntries %s %d %d %d", Safe(GetLeaderboardName(handle)), request, first, last);
        const Board* board = BoardOf(handle);
        // An unknown board returns 0 and queues nothing, so no result will ever arrive for it.
        if (board == nullptr) return 0;
        std::vector<Entry> entries;
        int32_t from = first, to = last;
        if (request == kLeaderboardRequestAroundUser) {
            int32_t own = 1;
            for (const Entry& e : board->entries)
                if (e.user == OwnId()) own = e.rank;
            // The range is relative to the user's own rank: with rank 5, first -2 and last 2
            // select ranks 3 to 7. A user who is not on the board counts as rank 1.
            from = own + first;
            to = own + last;
        }
        // Both ends of the range are included. A friends request ignores the range and takes the
        // whole board.
        for (const Entry& e : board->entries)
            if (request == kLeaderboardRequestFriends || (e.rank >= from && e.rank <= to)) entries.push_back(e);
        LeaderboardScoresDownloaded_t result{};
        result.m_hSteamLeaderboard = handle;
        result.m_hSteamLeaderboardEntries = g_nextDownload++;
        // The size has to be read before the entries are moved away below. A hostile count
        // promises more than is stored, and reading past the real end then returns false.
        result.m_cEntryCount = Hostile() ? 100000 : static_cast<int32_t>(entries.size());
        g_downloads[result.m_hSteamLeaderboardEntries] = std::move(entries);
        return Answer(result);
    }
    bool GetDownloadedLeaderboardEntry(SteamLeaderboardEntries_t handle, int index, LeaderboardEntry_t* entry,
                                       int32_t* details, int detailsMax) override
    {
        auto it = g_downloads.find(handle);
        if (it == g_downloads.end() || index < 0 || index >= static_cast<int>(it->second.size()) || !entry)
            return false;
        // The index counts within the download, not the board: after fetching ranks 3 to 7 from an
        // ordered board, index 0 is rank 3.
        const Entry& e = it->second[static_cast<size_t>(index)];
        *entry = LeaderboardEntry_t{e.user, e.rank, e.score, 0, 0};
        return true;
    }
    SteamAPICall_t UploadLeaderboardScore(SteamLeaderboard_t handle, int method, int32_t score, const int32_t* details,
                                          int detailsCount) override
    {
        // Asking for the name also loads the boards, and with them the failure count tested below;
        // without this line the count could still be unset. The upload leaves the board's entries
        // as they are.
        Log("UploadLeaderboardScore %s %d %d %d", Safe(GetLeaderboardName(handle)), method, score, detailsCount);
        LeaderboardScoreUploaded_t result{};
        result.m_hSteamLeaderboard = handle;
        result.m_nScore = score;
        result.m_bSuccess = 1;
        // A failed upload arrives as a normal result with the success field 0, not as an I/O
        // failure. With "upload_failures" 2, the first two report 0 and the third reports 1.
        if (g_uploadFailures > 0) {
            --g_uploadFailures;
            result.m_bSuccess = 0;
        }
        return Answer(result);
    }

private:
    bool Achieve(const char* name, bool achieved)
    {
        LoadStats();
        Log("%s %s", achieved ? "SetAchievement" : "ClearAchievement", Safe(name));
        auto it = g_stats.achievements.find(Safe(name));
        if (it == g_stats.achievements.end()) return false;
        it->second = achieved;
        // Set even if the achievement already had this value, so repeating a call also leads to a
        // notification on the next store.
        m_achievementChanged = true;
        return true;
    }
    SteamAPICall_t Found(SteamLeaderboard_t handle)
    {
        LeaderboardFindResult_t result{};
        result.m_hSteamLeaderboard = handle;
        result.m_bLeaderboardFound = handle != 0;
        // Taken before the counter goes down so that this call is the one that fails. Callers
        // obtain the handle through HandleOf, which has loaded the counter by now.
        const bool ioFailure = g_findFailures > 0;
        if (ioFailure) --g_findFailures;
        return Answer(result, ioFailure);
    }

    bool m_achievementChanged = false;
    std::string m_name;
};

class FakeRemoteStorage final : public ISteamRemoteStorage {
public:
    bool FileWrite(const char* name, const void* data, int32_t size) override
    {
        Log("FileWrite %s %d", Safe(name), size);
        const std::string path = CloudPath(name);
        if (path.empty() || size < 0 || (size > 0 && data == nullptr)) return false;
        // The file being replaced gives its bytes back. With a quota of 100, 90 in use, an old
        // size of 30 and a new one of 35, the total is 95 and the write is accepted.
        const int64_t old = std::max<int64_t>(FileSizeOf(path), 0);
        if (CloudUsed() - old + size > Number(CloudScenario(), "quota", 1 << 20)) {
            Log("FileWrite %s refused: over the quota", Safe(name));
            return false;
        }
        // The temporary stream truncates the old file and closes at the end of the statement, so
        // the new size is on disk for later calls.
        std::ofstream(path, std::ios::binary).write(static_cast<const char*>(data), size);
        g_forgotten.erase(name);
        return true;
    }
    int32_t FileRead(const char* name, void* data, int32_t size) override
    {
        Log("FileRead %s %d", Safe(name), size);
        const std::string path = CloudPath(name);
        if (path.empty() || size <= 0 || data == nullptr) return 0;
        std::ifstream in(path, std::ios::binary);
        in.read(static_cast<char*>(data), size);
        // A file shorter than the buffer gives its own length, and one that cannot be opened gives
        // 0.
        const int32_t read = static_cast<int32_t>(in.gcount());
        // Claims 10 bytes more than were placed in the buffer, to test whether the caller checks
        // the count against its own size.
        return Hostile() ? read + 10 : read;
    }
    bool FileDelete(const char* name) override
    {
        Log("FileDelete %s", Safe(name));
        const std::string path = CloudPath(name);
        std::error_code error;
        return !path.empty() && fs::remove(path, error);
    }
    // Does not look at the folder, so the outcome depends on the scenario alone and not on whether
    // the file exists.
    SteamAPICall_t FileShare(const char* name) override
    {
        Log("FileShare %s", Safe(name));
        RemoteStorageFileShareResult_t result{};
        result.m_eResult = static_cast<int32_t>(Number(CloudScenario(), "share_result", kSteamResultOK));
        result.m_hFile = 5;
        return Answer(result);
    }
    bool SetSyncPlatforms(const char* name, int platforms) override
    {
        Log("SetSyncPlatforms %s %d", Safe(name), platforms);
        return true;
    }
    bool FileExists(const char* name) override
    {
        const std::string path = CloudPath(name);
        return !path.empty() && fs::is_regular_file(path);
    }
    // The order matters: FileExists is false for a null name, so the set lookup never builds a
    // string from null.
    bool FilePersisted(const char* name) override { return FileExists(name) && !g_forgotten.count(name); }
    int32_t GetFileSize(const char* name) override
    {
        if (Hostile() && Safe(name) == std::string("huge.txt")) return INT32_MAX;
        const int64_t size = FileSizeOf(CloudPath(name));
        // A missing file reports 0, the same as an empty one, so callers need FileExists to tell
        // them apart.
        return size < 0 ? 0 : static_cast<int32_t>(size);
    }
    bool GetQuota(int32_t* total, int32_t* available) override
    {
        const int64_t quota = Number(CloudScenario(), "quota", 1 << 20);
        *total = static_cast<int32_t>(quota);
        *available = static_cast<int32_t>(quota - CloudUsed());
        return true;
    }
    bool IsCloudEnabledForAccount() override { return Flag(CloudScenario(), "enabled_for_account", true); }
    bool IsCloudEnabledForApp() override { return Flag(CloudScenario(), "enabled_for_app", true); }
    SteamAPICall_t PublishWorkshopFile(const char* file, const char* preview, AppId_t consumer, const char* title,
                                       const char* description, int visibility, const SteamParamStringArray_t* tags,
                                       int fileType) override
    {
        // A tag count of -1 in the log means no tag list was passed, as opposed to 0 for an empty
        // one.
        Log("PublishWorkshopFile %s [%s] %u %s / %s %d %d %d", Safe(file), Safe(preview), consumer, Safe(title),
            Safe(description), visibility, tags ? tags->m_nNumStrings : -1, fileType);
        RemoteStoragePublishFileResult_t result{};
        result.m_eResult = static_cast<int32_t>(Number(CloudScenario(), "publish_result", kSteamResultOK));
        result.m_nPublishedFileId = 9;
        return Answer(result);
    }
};

// There is one instance of each interface for the whole process, so pointers handed to the runner
// stay valid and state such as m_achievementChanged carries over between calls.
FakeClient g_client;
FakeFriends g_friends;
FakeUtils g_utils;
FakeUser g_user;
FakeScreenshots g_screenshots;
FakeUserStats g_userStats;
FakeRemoteStorage g_remoteStorage;

void Deliver(const Delivery& d)
{
    void* record = d.nullRecord ? nullptr : const_cast<uint8_t*>(d.record.data());
    if (d.number != 0) {
        // The listeners are copied first because a handler may register or unregister callbacks
        // while it runs, which could invalidate the iterators.
        std::vector<CCallbackBase*> listeners;
        for (auto [it, end] = g_callbacks.equal_range(d.number); it != end; ++it) listeners.push_back(it->second);
        Log("deliver notification %d to %zu", d.number, listeners.size());
        for (CCallbackBase* listener : listeners) listener->Run(record);
        return;
    }
    auto it = g_callResults.find(d.call);
    // The call was unregistered, or never registered, before its result came due; the result is
    // dropped and only logged.
    if (it == g_callResults.end()) {
        Log("deliver call %llu: nobody waits", static_cast<unsigned long long>(d.call));
        return;
    }
    CCallbackBase* target = it->second;
    // Erased before running, so the handler can register for a new call or unregister itself
    // without disturbing this lookup. The target is saved first because erasing invalidates the
    // iterator.
    g_callResults.erase(it);
    Log("deliver call %llu result %d%s", static_cast<unsigned long long>(d.call), target->m_iCallback,
        d.ioFailure ? " io failure" : "");
    target->Run(record, d.ioFailure, d.call);
}

}  // namespace

FAKE_EXPORT bool SteamAPI_Init()
{
#ifdef FAKE_STEAM_INIT_FAILS
    Log("Init refused");
    return false;
#else
    const bool up = Flag(Scenario(), "init", true);
    Log("Init %d", up ? 1 : 0);
    return up;
#endif
}

FAKE_EXPORT void SteamAPI_RunCallbacks()
{
    // Advances before anything is collected, so the first pump is number 1, and a scenario asks
    // for a screenshot on it with the value 1.
    ++g_pump;
    // A screenshot asked for through the overlay on chosen pumps.
    if (json_object* requests = TypedField(Scenario(), "screenshot_requests", json_type_array))
        for (size_t i = 0; i < json_object_array_length(requests); ++i)
            if (json_object_get_int(json_object_array_get_idx(requests, i)) == g_pump)
                Notify(ScreenshotRequested_t{}, 0);
    // Due items leave the queue before any handler runs, because handlers may queue more and that
    // would invalidate the iterators. What they queue waits for a later pump.
    std::vector<Delivery> due;
    for (auto it = g_queue.begin(); it != g_queue.end();) {
        // Going through the whole queue lets a short delay overtake a longer one queued earlier,
        // while items due together keep their order.
        if (it->due <= g_pump) {
            due.push_back(std::move(*it));
            it = g_queue.erase(it);
        } else {
            ++it;
        }
    }
    for (const Delivery& d : due) Deliver(d);
}

FAKE_EXPORT void SteamAPI_Shutdown()
{
    // The counts show what the runner left registered; nothing is cleared here.
    Log("Shutdown with %zu callbacks and %zu call results registered", g_callbacks.size(), g_callResults.size());
}

FAKE_EXPORT ISteamClient* SteamClient() { return &g_client; }
// Setting "friends" to false makes the interface itself missing, which tests the runner's null
// check.
FAKE_EXPORT ISteamFriends* SteamFriends() { return Flag(Scenario(), "friends", true) ? &g_friends : nullptr; }
FAKE_EXPORT ISteamRemoteStorage* SteamRemoteStorage() { return &g_remoteStorage; }
FAKE_EXPORT ISteamScreenshots* SteamScreenshots() { return &g_screenshots; }
FAKE_EXPORT ISteamUser* SteamUser() { return &g_user; }
FAKE_EXPORT ISteamUserStats* SteamUserStats() { return &g_userStats; }
FAKE_EXPORT ISteamUtils* SteamUtils() { return Flag(Scenario(), "utils", true) ? &g_utils : nullptr; }

FAKE_EXPORT void SteamAPI_RegisterCallback(CCallbackBase* callback, int number)
{
    Log("RegisterCallback %d", number);
    // A callback may be registered under several numbers, and listeners under the same number run
    // in the order they registered.
    g_callbacks.emplace(number, callback);
}

// Goes through the whole map because the caller gives no number; each registration of this
// callback is removed.
FAKE_EXPORT void SteamAPI_UnregisterCallback(CCallbackBase* callback)
{
    for (auto it = g_callbacks.begin(); it != g_callbacks.end();) {
        if (it->second == callback) {
            Log("UnregisterCallback %d", it->first);
            it = g_callbacks.erase(it);
        } else {
            ++it;
        }
    }
}

FAKE_EXPORT void SteamAPI_RegisterCallResult(CCallbackBase* callback, SteamAPICall_t call)
{
    // Registering again for the same call replaces the earlier listener.
    g_callResults[call] = callback;
}

#ifndef FAKE_STEAM_MISSING_ENTRY
FAKE_EXPORT void SteamAPI_UnregisterCallResult(CCallbackBase* callback, SteamAPICall_t call)
{
    auto it = g_callResults.find(call);
    // Checking the owner keeps one object from removing another's registration. After delivery the
    // entry is already gone, and this does nothing.
    if (it != g_callResults.end() && it->second == callback) g_callResults.erase(it);
}
#endif
