// Everything the Steam layer holds while a game runs: the loaded library and its entry
// points, whether the interface is up, the listeners of its notifications, the calls in
// flight, and the state of its statistics, leaderboard and cloud modules, in one struct
// that Steam_Reset brings back to the start.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "network/steam/steam_library.h"

// A listener of notifications or a call in flight; a call marks itself finished after its
// final result and is deleted after the callbacks of the step.
class SteamListener {
public:
    virtual ~SteamListener() = default;
    bool finished = false;
};

struct LeaderboardInfo {
    SteamLeaderboard_t handle = 0;
    std::string name;  // at most kLeaderboardNameMax - 1 bytes
    bool found = false;
    bool createRequested = false;
};

// A leaderboard request waiting for its board to be found.
struct SLBRequest {
    std::string name;
    bool upload = false;
    int type = kLeaderboardRequestGlobal;  // downloads
    int32_t score = 0;                     // uploads
    int32_t first = 0, last = 0;           // downloads
    int contextId = -1;                    // downloads: the waiting request record
};

struct SteamState {
    SteamState() = default;
    SteamState(const SteamState&) = delete;
    SteamState& operator=(const SteamState&) = delete;
    SteamState& operator=(SteamState&&) = default;
    // What is left at the process's end is freed without calling the library, whose own
    // objects may be gone by then.
    ~SteamState() { api = SteamEntryPoints(); }

    void* library = nullptr;  // the loader's handle, kept for the run
    SteamEntryPoints api;
    bool initialised = false;  // g_bSteamInitialised

    // Screenshots: the listener of the requests and its latch.
    std::unique_ptr<SteamListener> screenshotListener;
    bool screenshotRequested = false;

    // Statistics and achievements.
    std::unique_ptr<SteamListener> userStatListener;
    bool statsReady = false;  // m_bStatsReady
    bool storeStats = false;  // m_bStoreStats

    // Leaderboards: the boards named so far and the requests waiting for theirs, newest
    // first.
    std::vector<LeaderboardInfo> leaderboards;
    std::deque<SLBRequest> lbQueue;

    // Cloud files and the workshop publish.
    std::unique_ptr<SteamListener> remoteStorageListener;
    bool publishInProgress = false;
    bool publishFailed = false;
    int fileShareCount = 0;
    std::string wsFilename, wsPreview, wsTitle, wsDesc;

    // Calls in flight, each owned here until its final result.
    std::vector<std::unique_ptr<SteamListener>> calls;
};

extern SteamState g_Steam;

// Shuts the interface down when it is up and forgets everything but the loaded library.
void Steam_Reset();
// Keeps a call in flight until it finishes; returns it.
template <class Call>
Call* Steam_KeepCall(std::unique_ptr<Call> call)
{
    Call* kept = call.get();
    g_Steam.calls.push_back(std::move(call));
    return kept;
}
// Deletes the calls that have finished.
void Steam_SweepCalls();
