// Leaderboards: each board is found (or created) by name once, requests for a board not
// yet found wait in a queue, uploads are retried until Steam accepts them, and a download
// ends in asynchronous event 69 with the entries as JSON text.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/console.h"
#include "library/ds_map.h"
#include "network/http_request.h"
#include "network/steam/steam_callbacks.h"
#include "network/steam/steam_session.h"
#include "network/steam/steam_state.h"
#include "network/steam/steam_user_stats.h"
#include "script/builtin_args.h"

namespace {

// What a finished download leaves in its request record's buffer.
#pragma pack(push, 4)
struct LeaderboardDownloadRecord {
    // The record is copied as raw bytes into the request's buffer and out again, so its members
    // must stay plain data, without pointers or strings that own memory.
    SteamLeaderboard_t handle;
    char name[kLeaderboardNameMax];
    // How many places of entries are filled, counted from the first; the rest stay zero.
    int32_t count;
    LeaderboardEntry_t entries[kLeaderboardDownloadMax];
};
#pragma pack(pop)
// Download asks for a buffer of this size, and both FinishDownload and LeaderboardDownloadAsync
// refuse a smaller one. A changed member or limit shows up here first.
static_assert(sizeof(LeaderboardDownloadRecord) == 2940);

// Board names are compared and kept to this many bytes.
std::string BoardName(const char* name) { return Steam_BoundedText(name, kLeaderboardNameMax - 1); }

// The board's name as Steam reports it.
std::string SteamBoardName(SteamLeaderboard_t board)
{
    // Without the interface the name is empty, which the callers use as it stands. BoardName
    // bounds Steam's text like a script's, so it fits the record's name field.
    ISteamUserStats* stats = Steam_UserStatsInterface();
    return stats ? BoardName(stats->GetLeaderboardName(board)) : std::string();
}

// The pointer leads into the shared list. Don't keep it across AddLeaderboardInfo or
// RemoveLeaderboardInfo, since either may move the entries.
LeaderboardInfo* FindInfo(const std::string& name)
{
    for (LeaderboardInfo& info : g_Steam.leaderboards)
        if (info.name == name) return &info;
    return nullptr;
}

bool LookupLeaderboardHandle(const std::string& name, SteamLeaderboard_t& handle)
{
    const LeaderboardInfo* info = FindInfo(name);
    // Answers false both for a name never seen and for one whose find is still running;
    // SendOrQueue tells the two apart with FindInfo. The handle is then left untouched.
    if (info == nullptr || !info->found) return false;
    handle = info->handle;
    return true;
}

// Enters the name before its find starts, so the find's result has an entry to fill in. Callers
// check with FindInfo first, which keeps one entry per name.
void AddLeaderboardInfo(const std::string& name, bool create)
{
    LeaderboardInfo info;
    info.name = name;
    info.createRequested = create;
    g_Steam.leaderboards.push_back(std::move(info));
}

void RemoveLeaderboardInfo(const std::string& name)
{
    auto& boards = g_Steam.leaderboards;
    auto it = std::find_if(boards.begin(), boards.end(), [&](const LeaderboardInfo& i) { return i.name == name; });
    // An unknown name is no error; there is just nothing to remove.
    if (it == boards.end()) return;
    // The last entry takes the removed one's place.
    if (it + 1 != boards.end()) *it = std::move(boards.back());
    boards.pop_back();
}

// Ends a download's request record: with the record written (status 1), or failed (-1).
void FinishDownload(int contextId, const LeaderboardDownloadRecord* result)
{
    const bool found = HTTP_FinishRecord(contextId, [&](HTTP_REQ_CONTEXT& record) {
        // A null result is how callers report failure. A missing or too small buffer is treated
        // the same way, so the copy below can't run past the buffer.
        if (result == nullptr || record.m_pData == nullptr || record.m_Capacity < int(sizeof *result)) {
            record.m_HttpStatus = -1;
            return;
        }
        // LeaderboardDownloadAsync takes a status of 0 or more as success and also checks the
        // length, so both are set along with the bytes.
        record.m_HttpStatus = 1;
        std::memcpy(record.m_pData, result, sizeof *result);
        record.m_Length = int(sizeof *result);
    });
    if (!found) dbg_csol->Output("ERROR: failed to identify context for leaderboard download result\n");
}

// Declared ahead because the find handler below sends or drops queued requests, while the
// functions that do so are defined after the handlers they start.
void DoLBRequest(const SLBRequest& request, SteamLeaderboard_t handle, bool queued);
void SendLBRequests();
void RemoveLBRequests(const std::string& name);

// One find, from the call to its result. It sets finished once nothing more is to come; after an
// I/O failure it stays unfinished, because it calls again.
class CLeaderboardFindHandler final : public SteamListener {
public:
    CLeaderboardFindHandler(std::string name, bool create, int sort, int display)
        : m_name(std::move(name)), m_create(create), m_sort(sort), m_display(display)
    {}

    void Start()
    {
        // Also the way to retry, so it builds the call anew from the members. Without the
        // interface the call stays 0, which Set refuses just as it does a call Steam refused.
        ISteamUserStats* stats = Steam_UserStatsInterface();
        SteamAPICall_t call = 0;
        if (stats)
            call = m_create ? stats->FindOrCreateLeaderboard(m_name.c_str(), m_sort, m_display)
                            : stats->FindLeaderboard(m_name.c_str());
        // A call Steam refused at once ends as a board not found.
        if (!m_result.Set(call, this, &CLeaderboardFindHandler::OnFindLeaderboardResult)) NotFound();
    }

    void OnFindLeaderboardResult(LeaderboardFindResult_t* p, bool ioFailure)
    {
        // The entry is looked up again by name, because the list may have changed while the call
        // was under way.
        LeaderboardInfo* info = FindInfo(m_name);
        if (info == nullptr) {
            dbg_csol->Output("ERROR: failed to find entry for leaderboard: %s\n", m_name.c_str());
            finished = true;
            return;
        }
        // Tested before the result is read, since a failed call may come with a zeroed record that
        // would pass for a board not found. CCallResult has already cleared the old call, so Start
        // may register a new one from inside this handler.
        if (ioFailure) {
            dbg_csol->Output("IO Error finding leaderboard \"%s\" - retrying\n", m_name.c_str());
            Start();
            return;
        }
        if (!p->m_bLeaderboardFound) {
            NotFound();
            return;
        }
        dbg_csol->Output("found leaderboard: %s\n", m_name.c_str());
        info->handle = p->m_hSteamLeaderboard;
        // Must be set before the queue is sent: SendLBRequests passes over boards that are not
        // marked found.
        info->found = true;
        SendLBRequests();
        finished = true;
    }

private:
    void NotFound()
    {
        dbg_csol->Output("Failed to find leaderboard \"%s\"\n", m_name.c_str());
        // The waiting requests go first, then the entry. With the entry gone, a later request for
        // the same name starts a new find instead of waiting for one that has ended.
        RemoveLBRequests(m_name);
        RemoveLeaderboardInfo(m_name);
        finished = true;
    }

    std::string m_name;
    bool m_create;
    int m_sort, m_display;
    CCallResult<CLeaderboardFindHandler, LeaderboardFindResult_t> m_result;
};

// One score on its way to a known board. It keeps the board and the score so that each retry sends
// the same values.
class CLeaderboardUploadHandler final : public SteamListener {
public:
    CLeaderboardUploadHandler(SteamLeaderboard_t board, int32_t score) : m_board(board), m_score(score) {}

    void Start()
    {
        ISteamUserStats* stats = Steam_UserStatsInterface();
        // Keep-best mode, with no detail values attached. A missing interface gives call 0 and
        // ends like a refusal.
        const SteamAPICall_t call =
            stats ? stats->UploadLeaderboardScore(m_board, kLeaderboardUploadKeepBest, m_score, nullptr, 0) : 0;
        if (m_result.Set(call, this, &CLeaderboardUploadHandler::OnUploadScoreResult)) return;
        // Refused at once: trying again at once would refuse again.
        dbg_csol->Output("Failed to upload score %d to \"%s\"\n", m_score, SteamBoardName(m_board).c_str());
        finished = true;
    }

    void OnUploadScoreResult(LeaderboardScoreUploaded_t* p, bool ioFailure)
    {
        const std::string name = SteamBoardName(m_board);
        // Both must hold: the call came through and Steam took the score. Otherwise the score is
        // sent again.
        if (!ioFailure && p->m_bSuccess) {
            dbg_csol->Output("uploaded score %d to lb %s\n", m_score, name.c_str());
            finished = true;
            return;
        }
        if (ioFailure)
            dbg_csol->Output("IO Error uploading score %d to \"%s\"\n", m_score, name.c_str());
        else
            dbg_csol->Output("Failed to upload score %d to \"%s\"\n", m_score, name.c_str());
        dbg_csol->Output("Retrying upload...\n");
        // The next attempt starts only now that a result has arrived, so one handler has at most
        // one upload under way.
        Start();
    }

private:
    SteamLeaderboard_t m_board;
    int32_t m_score;
    CCallResult<CLeaderboardUploadHandler, LeaderboardScoreUploaded_t> m_result;
};

// One download, tied by id to the request record that Download created. Whichever way it ends, it
// finishes that record through FinishDownload.
class CLeaderboardDownloadHandler final : public SteamListener {
public:
    explicit CLeaderboardDownloadHandler(int contextId) : m_contextId(contextId) {}

    void Start(SteamLeaderboard_t board, int type, int32_t first, int32_t last)
    {
        ISteamUserStats* stats = Steam_UserStatsInterface();
        const SteamAPICall_t call = stats ? stats->DownloadLeaderboardEntries(board, type, first, last) : 0;
        if (!m_result.Set(call, this, &CLeaderboardDownloadHandler::OnDownloadScoreResult)) {
            // A refused call takes the same path as a failed one, with an empty record that is not
            // read. The request record may therefore be finished before Start returns.
            LeaderboardScoresDownloaded_t none{};
            OnDownloadScoreResult(&none, true);
        }
    }

    void OnDownloadScoreResult(LeaderboardScoresDownloaded_t* p, bool ioFailure)
    {
        // Set at the top so that both ways out are covered: a failed download is not retried, it
        // ends its record as failed.
        finished = true;
        if (ioFailure) {
            dbg_csol->Output("Download leaderboard scores: IO Failure\n");
            FinishDownload(m_contextId, nullptr);
            return;
        }
        auto result = std::make_unique<LeaderboardDownloadRecord>();
        // FinishDownload copies the whole structure, unused entries and the rest of the name field
        // included, so those bytes are zeroed.
        std::memset(result.get(), 0, sizeof *result);
        result->handle = p->m_hSteamLeaderboard;
        const std::string name = SteamBoardName(p->m_hSteamLeaderboard);
        // Copies the terminator too. It fits because BoardName keeps the text one byte shorter
        // than the field.
        std::memcpy(result->name, name.c_str(), name.size() + 1);
        // Steam's count is held to the places in the record, and a negative one becomes 0.
        const int count = std::clamp(p->m_cEntryCount, 0, kLeaderboardDownloadMax);
        dbg_csol->Output("got scores for lb:%s %d entries\n", name.c_str(), count);
        // Only the entries Steam hands over are kept.
        ISteamUserStats* stats = Steam_UserStatsInterface();
        // The index follows Steam's numbering while result->count follows the places filled. With
        // 5 entries of which index 2 fails, entries 0, 1, 3 and 4 land in places 0 to 3 and the
        // count is 4.
        for (int i = 0; i < count && stats; ++i) {
            LeaderboardEntry_t entry{};
            if (stats->GetDownloadedLeaderboardEntry(p->m_hSteamLeaderboardEntries, i, &entry, nullptr, 0))
                result->entries[result->count++] = entry;
        }
        FinishDownload(m_contextId, result.get());
    }

private:
    int m_contextId;
    CCallResult<CLeaderboardDownloadHandler, LeaderboardScoresDownloaded_t> m_result;
};

void StartFind(const std::string& name, bool create, int sort, int display)
{
    // Steam_KeepCall takes ownership before Start runs, so the handler outlives this function and
    // its result can still reach it.
    Steam_KeepCall(std::make_unique<CLeaderboardFindHandler>(name, create, sort, display))->Start();
}

void UploadScore(SteamLeaderboard_t board, int32_t score)
{
    Steam_KeepCall(std::make_unique<CLeaderboardUploadHandler>(board, score))->Start();
}

void DownloadEntries(SteamLeaderboard_t board, int type, int32_t first, int32_t last, int contextId)
{
    Steam_KeepCall(std::make_unique<CLeaderboardDownloadHandler>(contextId))->Start(board, type, first, last);
}

// The same, creating the board when Steam has none of the name.
bool GetLeaderboardHandleCreate(const std::string& name, SteamLeaderboard_t& handle, int sort, int display)
{
    LeaderboardInfo* info = FindInfo(name);
    // A known board needs no call to Steam, and the sort and display asked for now are then
    // ignored.
    if (info && info->found) {
        handle = info->handle;
        return true;
    }
    // A creating find is already under way, so a second one would be of no use.
    if (info && info->createRequested) return false;
    // An upload or download may have entered the name already. That entry is marked instead of
    // adding another under the same name.
    if (info)
        info->createRequested = true;
    else
        AddLeaderboardInfo(name, true);
    StartFind(name, true, sort, display);
    return false;
}

// Performs a request on its board; one that waited in the queue says so.
void DoLBRequest(const SLBRequest& request, SteamLeaderboard_t handle, bool queued)
{
    // The flag changes only what is logged; the request is carried out the same way.
    if (queued) {
        const std::string name = SteamBoardName(handle);
        if (request.upload)
            dbg_csol->Output("Sending queued LB post: %s, %d \n", name.c_str(), request.score);
        else
            dbg_csol->Output("Sending queued LB get: %s, %d, %d, %d, %d \n", name.c_str(), request.contextId,
                             request.type, request.first, request.last);
    }
    if (request.upload)
        UploadScore(handle, request.score);
    else
        DownloadEntries(handle, request.type, request.first, request.last, request.contextId);
}

// Performs the request when its board is known; otherwise queues it and, for a board never
// named, starts a find (which may end the request at once when Steam refuses the find).
void SendOrQueue(SLBRequest request)
{
    SteamLeaderboard_t handle = 0;
    if (LookupLeaderboardHandle(request.name, handle)) {
        DoLBRequest(request, handle, false);
        return;
    }
    // Copied first, because the request is moved into the queue on the next line and its name may
    // be gone after that.
    const std::string name = request.name;
    // Queued before the find starts: a find refused at once drops the requests of its board, and
    // this one must be among them. New requests go to the front, so of scores 10 and then 20
    // waiting for one board, 20 is sent first.
    g_Steam.lbQueue.push_front(std::move(request));
    // The name has an entry, so its find is still running and will send this request when it
    // succeeds.
    if (FindInfo(name)) return;
    AddLeaderboardInfo(name, false);
    // Sort and display are 0 because a find that does not create the board never passes them on.
    StartFind(name, false, 0, 0);
}

void SendLBRequests()
{
    auto& queue = g_Steam.lbQueue;
    for (auto it = queue.begin(); it != queue.end();) {
        SteamLeaderboard_t handle = 0;
        // Requests for other boards still being looked for stay where they are; those of each
        // found board are sent.
        if (!LookupLeaderboardHandle(it->name, handle)) {
            ++it;
            continue;
        }
        // Copied out because erase destroys the queued one, and removed before it is performed, so
        // it can't be sent twice.
        const SLBRequest request = *it;
        it = queue.erase(it);
        DoLBRequest(request, handle, true);
    }
}

// The board does not exist: its uploads are dropped and its downloads end failed.
void RemoveLBRequests(const std::string& name)
{
    auto& queue = g_Steam.lbQueue;
    for (auto it = queue.begin(); it != queue.end();) {
        if (it->name != name) {
            ++it;
            continue;
        }
        // A script holds this download's id and waits for its event, so the record is finished as
        // failed. Uploads have no record to finish.
        if (!it->upload) FinishDownload(it->contextId, nullptr);
        it = queue.erase(it);
    }
}

double Download(const char* text, int type, double first, double last)
{
    // Checked before a request record is made, so the -1 means that no event will follow.
    if (!Steam_User_LoggedOn()) {
        dbg_csol->Output("Download scores failed: must be logged on\n");
        return -1;
    }
    // The request record waits in the request list until the download ends.
    const int id =
        (new HTTP_REQ_CONTEXT(nullptr, sizeof(LeaderboardDownloadRecord), LeaderboardDownloadAsync, nullptr, nullptr))
            ->m_ID;
    // From here the record is known only by its id; the queue and the handler carry that number,
    // not a pointer.
    SLBRequest request;
    request.name = BoardName(text);
    request.type = type;
    request.first = Trunc_Int32(first);
    request.last = Trunc_Int32(last);
    request.contextId = id;
    SendOrQueue(std::move(request));
    // Returned even when the download has already failed by now. The script matches it against the
    // "id" of the event, whose "status" tells how it went.
    return id;
}

// A persona name inside a JSON string: quotes and backslashes escaped, and control
// characters too, so that no name breaks the text.
void AppendJsonText(std::string& out, const std::string& text)
{
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative
            // there and be taken for a control character. Bytes from 0x20 up, other than the two
            // above, pass unchanged.
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
}

std::string EntriesText(const LeaderboardDownloadRecord& record, int count)
{
    std::string text = "{\n\"entries\": [\n";
    for (int i = 0; i < count; ++i) {
        const LeaderboardEntry_t& entry = record.entries[i];
        text += "{ \"name\":\"";
        // Entries hold only Steam ids, so the names are looked up now, when the event is built,
        // not when the scores arrived.
        AppendJsonText(text, Steam_Friends_GetFriendPersonaName(entry.m_steamIDUser));
        // Large enough: the fixed text takes 24 characters and each 32-bit number at most 11,
        // which makes 46 and a terminator. The text starts with the quote that closes the name.
        char numbers[64];
        std::snprintf(numbers, sizeof numbers, "\" , \"score\":%d , \"rank\":%d }", entry.m_nScore,
                      entry.m_nGlobalRank);
        text += numbers;
        // JSON allows no comma after the last element. With no entries the loop is skipped and the
        // array is empty.
        text += i + 1 < count ? ",\n" : "\n";
    }
    return text + "]}";
}

}  // namespace

double Steam_UserStats_CreateLeaderboard(const char* name, double sort, double display)
{
    if (!Steam_User_LoggedOn()) {
        dbg_csol->Output("Create leaderboard failed: must be logged on\n");
        return 0;
    }
    // The handle is not used here. The call is made to get the board into the list, where later
    // uploads and downloads find it by name.
    SteamLeaderboard_t handle = 0;
    GetLeaderboardHandleCreate(BoardName(name), handle, Trunc_Int32(sort), Trunc_Int32(display));
    // Says that the request was taken, not that the board exists; the find may still be running or
    // may already have failed.
    return 1;
}

double Steam_UserStats_UploadScore(const char* text, double score)
{
    if (!Steam_User_LoggedOn()) {
        dbg_csol->Output("Upload score failed: must be logged on\n");
        return 0;
    }
    SLBRequest request;
    request.name = BoardName(text);
    request.upload = true;
    // The score arrives rounded from the script binding, so the truncation only changes its type.
    request.score = Trunc_Int32(score);
    SendOrQueue(std::move(request));
    // As with creating a board, 1 means taken on: the upload may still wait in the queue, and its
    // outcome reaches only the console.
    return 1;
}

double Steam_UserStats_DownloadScores(const char* name, double first, double last)
{
    // The three download functions differ only in the request type, which decides how Steam reads
    // first and last.
    return Download(name, kLeaderboardRequestGlobal, first, last);
}

double Steam_UserStats_DownloadScoresAroundUser(const char* name, double first, double last)
{
    return Download(name, kLeaderboardRequestAroundUser, first, last);
}

double Steam_UserStats_DownloadFriendsScores(const char* name, double first, double last)
{
    return Download(name, kLeaderboardRequestFriends, first, last);
}

// Given to the request record in Download. It turns the finished record into the map a script
// reads and answers the number of the event to run.
int LeaderboardDownloadAsync(HTTP_REQ_CONTEXT* context, void*, int* mapId)
{
    const double id = context->m_ID;
    int map;
    // A failed download carries status -1. The length is checked as well, so that a whole record
    // is there to be copied.
    if (context->m_HttpStatus >= 0 && context->m_pData &&
        context->m_Length >= static_cast<int>(sizeof(LeaderboardDownloadRecord))) {
        LeaderboardDownloadRecord record;
        // Copied into a local record instead of reading the buffer through a cast pointer, so the
        // buffer's alignment does not matter.
        std::memcpy(&record, context->m_pData, sizeof record);
        const int count = std::clamp(record.count, 0, kLeaderboardDownloadMax);
        const std::string name = Steam_FieldText(record.name, sizeof record.name);
        const std::string entries = EntriesText(record, count);
        // Each key is followed by a number and a text, and the text is null where the number
        // counts. Scripts see status 0 for success, although the record itself held 1.
        map = CreateDsMap(5, "id", id, nullptr, "status", 0.0, nullptr, "lb_name", 0.0, name.c_str(), "num_entries",
                          double(count), nullptr, "entries", 0.0, entries.c_str());
    } else {
        // The failed event has the same five keys, so a script may read them before it looks at
        // the status of -1.
        map = CreateDsMap(5, "id", id, nullptr, "status", -1.0, nullptr, "lb_name", 0.0, nullptr, "num_entries", 0.0,
                          nullptr, "entries", 0.0, nullptr);
    }
    if (mapId) *mapId = map;
    return kSteamLeaderboardEvent;
}
