// The networking subsystem's state and its one reset.
#include "network/network_state.h"

#include "network/debugger_link.h"
#include "network/http_request.h"
#include "network/platform/http_client.h"
#include "network/socket_pool.h"
#include "network/store/store_state.h"

NetworkState g_Network;

void Network_Reset()
{
    Store_Reset();
    Debug_CloseRemoteInterface();
    SocketPool_Clear();
    HTTP_ClearRequests();
}

HttpClient& Network_HttpClient()
{
    if (!g_Network.httpClient) g_Network.httpClient = std::make_unique<HttpClient>();
    return *g_Network.httpClient;
}
