// The networking subsystem's state and its one reset.
#include "network/network_state.h"

#include "network/debugger_link.h"
#include "network/http_request.h"
#include "network/platform/http_client.h"
#include "network/platform/url_opener.h"
#include "network/socket_pool.h"
#include "network/store/store_state.h"

// Holds the one state object that the networking code shares, resets it, and makes the HTTP client
// on first use. The reset calls the reset functions of the other modules first, then restores the
// flags kept here.
NetworkState g_Network;

void Network_Reset()
{
    Store_Reset();
    Debug_CloseRemoteInterface();
    SocketPool_Clear();
    HTTP_ClearRequests();
    // Openers still running are kept, to be collected when they end.
    std::vector<int> openers = std::move(g_Network.kavo.urlOpeners);
    ReapURLOpeners(openers);
    g_Network.kavo = KavoState();
    g_Network.kavo.urlOpeners = std::move(openers);
    AchievementState& a = g_Network.achievements;
    a.cache.clear();
    a.onlineSystemAvailable = false;
    a.comsState = eComsState_Idle;
    // Clearing the cache invalidated the posting iterator, so this flag must drop with it.
    a.hasPosting = false;
    a.sleepCount = 0;
    a.dirty = false;
    g_Network.dplay = DPlayState();
}

HttpClient& Network_HttpClient()
{
    if (!g_Network.httpClient) g_Network.httpClient = std::make_unique<HttpClient>();
    return *g_Network.httpClient;
}
