// The socket pool and the networking event. Events run at once from inside the poll,
// so a release asked for by an event takes effect when the outermost poll ends.
#include "network/socket_pool.h"

#include <cstring>

#include "gamedata/object.h"
#include "gamedata/object_lists.h"
#include "library/buffer_table.h"
#include "library/ds_ids.h"
#include "library/ds_map.h"
#include "network/platform/server.h"
#include "network/platform/socket.h"
#include "runtime/event_dispatch.h"
#include "runtime/events.h"
#include "runtime/instance.h"
#include "script/buffer.h"

namespace {

void DeleteRetired()
{
    // Deleting a server may not release further sockets, so one pass empties both lists.
    std::vector<kvServer*> servers;
    servers.swap(g_Network.retiredServers);
    for (kvServer* s : servers) delete s;
    std::vector<kvSocket*> sockets;
    sockets.swap(g_Network.retiredSockets);
    for (kvSocket* s : sockets) delete s;
}

// Takes an accepted client out of its server before the client goes.
void Detach(kvSocket* socket)
{
    if (socket && socket->m_pServer) socket->m_pServer->ForgetClient(socket);
}

// The networking map, emptied; made anew when the game destroyed it.
int PrepareNetworkMap()
{
    if (g_Network.networkMap >= 0 && g_Network.networkMapObject &&
        GetDsMap(g_Network.networkMap) == g_Network.networkMapObject) {
        g_Network.networkMapObject->Clear();
        return g_Network.networkMap;
    }
    const int id = FindFreeDsMapIndex();
    CDS_Map* map = new CDS_Map(8);
    themaps.Set(id, map);
    g_Network.networkMap = id;
    g_Network.networkMapObject = map;
    return id;
}

// Event (other, 68) on every instance of every object that has it; none is skipped.
void PerformNetworkingEvent()
{
    const std::vector<int>& objects = obj_has_event[EVENT_OTHER][kNetworkingEvent];
    for (size_t i = 0; i < objects.size(); ++i) {
        const CObjectTS* object = Object_Data(objects[i]);
        if (object == nullptr) continue;
        for (auto* node = object->m_Instances.GetFirst(); node != nullptr;) {
            auto* next = node->next;
            Perform_Event(node->item, node->item, EVENT_OTHER, kNetworkingEvent);
            node = next;
        }
    }
}

void RunNetworkingEvent(int map)
{
    g_HTTP_AsyncLoad = map;
    PerformNetworkingEvent();
    g_HTTP_AsyncLoad = -1;
}

}  // namespace

int AllocSocket()
{
    for (int i = 0; i < kSocketPoolSize; ++i) {
        SocketPoolSlot& slot = g_Network.socketPool[i];
        if (slot.inUse) continue;
        slot = SocketPoolSlot{true, nullptr, nullptr};
        return i;
    }
    return -1;
}

bool SocketPoolHasRoom()
{
    for (const SocketPoolSlot& slot : g_Network.socketPool)
        if (!slot.inUse) return true;
    return false;
}

void RetireSocket(kvSocket* socket)
{
    if (socket == nullptr) return;
    Detach(socket);
    socket->m_Retired = true;
    if (g_Network.pollDepth > 0)
        g_Network.retiredSockets.push_back(socket);
    else
        delete socket;
}

void RetireServer(kvServer* server)
{
    if (server == nullptr) return;
    server->m_Retired = true;
    if (g_Network.pollDepth > 0)
        g_Network.retiredServers.push_back(server);
    else
        delete server;
}

void FreeSocket(int id)
{
    if (id < 0 || id >= kSocketPoolSize || !g_Network.socketPool[id].inUse) return;
    SocketPoolSlot slot = g_Network.socketPool[id];
    g_Network.socketPool[id] = SocketPoolSlot{};
    RetireServer(slot.server);
    RetireSocket(slot.socket);
}

int FreeSocket(kvSocket* socket)
{
    for (int i = 0; i < kSocketPoolSize; ++i) {
        if (!g_Network.socketPool[i].inUse || g_Network.socketPool[i].socket != socket) continue;
        FreeSocket(i);
        return i;
    }
    return -1;
}

PollScope::PollScope() { ++g_Network.pollDepth; }

PollScope::~PollScope()
{
    if (--g_Network.pollDepth == 0) DeleteRetired();
}

void ProcessNetworking()
{
    PollScope scope;
    for (int i = 0; i < kSocketPoolSize; ++i) {
        // Read afresh each time: an event may have changed any slot.
        const SocketPoolSlot& slot = g_Network.socketPool[i];
        if (!slot.inUse) continue;
        if (slot.server)
            slot.server->Process();
        else if (slot.socket && !slot.socket->m_Accepted)
            slot.socket->Poll();
    }
}

void PollServersOnly()
{
    PollScope scope;
    for (int i = 0; i < kSocketPoolSize; ++i) {
        const SocketPoolSlot& slot = g_Network.socketPool[i];
        if (slot.inUse && slot.server) slot.server->Process();
    }
}

void ThrowConnectingSocketNetworkEvent(int serverId, int socketId, bool connected)
{
    const int map = PrepareNetworkMap();
    const char* ip = "";
    if (socketId >= 0 && socketId < kSocketPoolSize && g_Network.socketPool[socketId].socket)
        ip = g_Network.socketPool[socketId].socket->m_IP.c_str();
    F_DsMapAdd_Internal(map, "type", connected ? 1.0 : 2.0);
    F_DsMapAdd_Internal(map, "id", double(serverId));
    F_DsMapAdd_Internal(map, "socket", double(socketId));
    F_DsMapAdd_Internal(map, "ip", ip);
    RunNetworkingEvent(map);
}

void ThrowNetworkEvent(int socketId, const char* ip, const uint8_t* data, int size)
{
    const int buffer = CreateBuffer(size, eBuffer_Format_Fixed, 1);
    IBuffer* b = GetIBuffer(buffer);
    if (b == nullptr) return;
    std::memcpy(b->m_pData, data, static_cast<size_t>(size));
    const int map = PrepareNetworkMap();
    F_DsMapAdd_Internal(map, "type", 3.0);
    F_DsMapAdd_Internal(map, "id", double(socketId));
    F_DsMapAdd_Internal(map, "buffer", double(buffer));
    F_DsMapAdd_Internal(map, "size", double(size));
    F_DsMapAdd_Internal(map, "ip", ip ? ip : "");
    RunNetworkingEvent(map);
    // The game copies what it needs during the event; a buffer it deleted is not freed twice.
    if (GetIBuffer(buffer) == b) FreeIBuffer(buffer);
}

void SocketPool_Clear()
{
    for (int i = 0; i < kSocketPoolSize; ++i) FreeSocket(i);
    DeleteRetired();
    g_Network.pollDepth = 0;
    g_Network.networkMap = -1;
    g_Network.networkMapObject = nullptr;
}
