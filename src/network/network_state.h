// Everything the networking subsystem holds while a game runs: the socket pool, the
// networking event's map, the debugger link, the HTTP request list, the system-query
// flags, the achievement cache and the legacy multiplayer flags, in one struct that
// Network_Reset brings back to the start.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "foundation/mutex.h"
#include "network/packet_framing.h"

class kvSocket;
class kvServer;
class CDS_Map;
class CInstance;
class HTTP_REQ_CONTEXT;
class HttpClient;

constexpr int kSocketPoolSize = 64;
constexpr int kNetworkingEvent = 68;

struct SocketPoolSlot {
    bool inUse = false;
    kvSocket* socket = nullptr;  // owned
    kvServer* server = nullptr;  // owned
};

// The flags of the device and system queries.
struct KavoState {
    // The window lost its key status (the input focus) since the last step; the step that
    // follows sees it as a pause for exactly one step.
    bool osPauseEventRaised = false;
    bool osPauseEvent = false;
    bool keypadOpen = false;                   // nothing on this platform opens an on-screen keypad
    float accelX = 0, accelY = 0, accelZ = 0;  // device tilt; nothing sets it here
    // The language code, fixed at its first query.
    bool languageKnown = false;
    std::string languageName;
    // The URL openers started and not yet collected.
    std::vector<int> urlOpeners;
};

// One achievement or score waiting to be posted.
struct SAchivementCache {
    int32_t type = 0;  // 1 and 4: a score; 2 and 3: an achievement; others are invalid
    std::string name;
    uint32_t value = 0;  // the score, or the bits of a single-precision percentage
};

// The posting state machine's states.
enum eComsState : int {
    eComsState_Idle = 0,
    eComsState_Posting = 1,
    eComsState_Posted = 2,
    eComsState_Failed = 3,
    eComsState_Waiting = 4,
};

struct AchievementState {
    std::list<SAchivementCache> cache;  // oldest first
    bool onlineSystemAvailable = false;
    int comsState = eComsState_Idle;
    // The entry being posted; valid while hasPosting.
    std::list<SAchivementCache>::iterator posting;
    bool hasPosting = false;
    int sleepCount = 0;  // steps left to wait
    // The cache differs from the file: a write is due (after a failed one, at quit).
    bool dirty = false;
    // Guards comsState against a back end that reports from another thread.
    Mutex comsMutex;
};

// The legacy multiplayer flags: no transport ever changes the two statuses.
struct DPlayState {
    int connectStatus = 0;
    int sessionStatus = 0;
    bool migrateHost = false;  // stored by mplay_session_mode, read by nothing
};

struct NetworkState {
    SocketPoolSlot socketPool[kSocketPoolSize];
    // The map of every networking event, kept for the run; the object is remembered so
    // that a map the game destroyed (and whose id went to another map) is not reused.
    int networkMap = -1;
    CDS_Map* networkMapObject = nullptr;
    // Polls in progress: sockets and servers released meanwhile wait here until the
    // outermost poll ends, so the running poll never uses a freed one.
    int pollDepth = 0;
    std::vector<kvSocket*> retiredSockets;
    std::vector<kvServer*> retiredServers;
    // What every connection keeps of packets that have not wholly arrived.
    FrameBudget unfinishedFrames;
    // The debugger link: its server (open only when the command line asks for it) and
    // the instance that watch expressions run on.
    kvServer* debugServer = nullptr;
    CInstance* debugDummy = nullptr;
    // The asynchronous request list, newest first, and the id counter that every kind of
    // request shares. The worker thread of the HTTP client completes records, so the
    // list links and every listed record's results are guarded by httpListMutex.
    HTTP_REQ_CONTEXT* httpHead = nullptr;
    int httpId = 0;
    Mutex httpListMutex;
    // The HTTP client and its worker thread, made by the first transfer.
    std::unique_ptr<HttpClient> httpClient;

    KavoState kavo;
    AchievementState achievements;
    DPlayState dplay;
};

extern NetworkState g_Network;

// Closes every socket and server and forgets the networking map, the debugger link, the
// in-app purchase layer (Store_Reset), every pending HTTP request, the system-query flags,
// the achievement cache (in memory; its file stays) and the multiplayer flags, as at start.
void Network_Reset();
HttpClient& Network_HttpClient();
