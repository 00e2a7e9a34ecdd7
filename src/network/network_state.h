// Everything the networking subsystem holds while a game runs: the socket pool, the
// networking event's map, the debugger link and the HTTP request list, in one struct
// that Network_Reset brings back to the start.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/mutex.h"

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
};

extern NetworkState g_Network;

// Closes every socket and server and forgets the networking map, the debugger link, the
// in-app purchase layer (Store_Reset) and every pending HTTP request, as at start.
void Network_Reset();
HttpClient& Network_HttpClient();
