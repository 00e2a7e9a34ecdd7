// The network_* built-ins over the socket pool. Each checks its argument count and
// kinds first; ids outside the pool, empty slots and missing buffers give the default
// result, and a size outside its buffer is refused, so no byte past a buffer is sent.
#include "network/network_builtins.h"

#include "library/buffer_table.h"
#include "network/http_request.h"
#include "network/network_state.h"
#include "network/platform/server.h"
#include "network/platform/socket.h"
#include "network/socket_pool.h"
#include "network/store/purchase_events.h"
#include "runtime/async_sources.h"
#include "script/buffer.h"
#include "script/builtin_args.h"
#include "script/function_registry.h"

namespace {

constexpr int kMaxServerClients = 1023;

const SocketPoolSlot* SlotArg(int argc, const RValue* args, int i)
{
    const int id = Arg_Round(argc, args, i);
    if (id < 0 || id >= kSocketPoolSize || !g_Network.socketPool[id].inUse) return nullptr;
    return &g_Network.socketPool[id];
}

// The socket a send goes through: the slot's own, or its server's.
kvSocket* SendingSocketArg(int argc, const RValue* args, int i)
{
    const SocketPoolSlot* slot = SlotArg(argc, args, i);
    if (slot == nullptr) return nullptr;
    if (slot->socket) return slot->socket;
    return slot->server ? slot->server->m_pSocket : nullptr;
}

// A socket that network_connect may connect: one made by network_create_socket.
kvSocket* ClientSocketArg(int argc, const RValue* args, int i)
{
    const SocketPoolSlot* slot = SlotArg(argc, args, i);
    if (slot == nullptr || slot->server || slot->socket == nullptr || slot->socket->m_Accepted) return nullptr;
    return slot->socket;
}

// The first `size` bytes of the buffer named by argument i; false when there is no
// such buffer (reported when a message is given) or the size lies outside it.
bool BytesArg(int argc, const RValue* args, int i, const char* message, const uint8_t** bytes, int* size)
{
    const IBuffer* buffer = GetIBuffer(Arg_Round(argc, args, i));
    if (buffer == nullptr) {
        if (message) Error_Show_Action(message, false);
        return false;
    }
    const double n = Arg_Real(argc, args, i + 1);
    if (!(n >= 0 && n <= buffer->m_Size)) return false;
    *size = Round_Int32(n);
    if (*size > buffer->m_Size) *size = buffer->m_Size;
    *bytes = buffer->m_pData;
    return true;
}

bool PortArg(int argc, const RValue* args, int i, int* port)
{
    *port = Arg_Round(argc, args, i);
    return *port >= 0 && *port <= 65535;
}

void ReportBluetooth(int type)
{
    if (type == eSocketType_Bluetooth) Error_Show_Action("Error: Bluetooth not yet implemented", false);
}

BUILTIN(F_NETWORK_Create_Socket)
{
    Result_Real(result, -1);
    if (!Arg_CheckKinds(argc, args, "r")) return;
    const int type = Arg_Round(argc, args, 0);
    ReportBluetooth(type);
    const int id = AllocSocket();
    if (id < 0) return;
    kvSocket* socket = new kvSocket(static_cast<eSocketType>(type));
    socket->m_ID = id;
    socket->m_Receive.resize(kvSocket::kReceiveSize);
    if (type == eSocketType_UDP) socket->CreateSocket();
    g_Network.socketPool[id].socket = socket;
    Result_Real(result, id);
}

BUILTIN(F_NETWORK_Create_Server)
{
    Result_Real(result, -1);
    if (!Arg_CheckKinds(argc, args, "rrr")) return;
    if (Arg_Round(argc, args, 2) > kMaxServerClients) {
        Error_Show_Action("Illegal number of clients for server", false);
        return;
    }
    const int type = Arg_Round(argc, args, 0);
    ReportBluetooth(type);
    int port = 0;
    if (!PortArg(argc, args, 1, &port)) return;
    const int id = AllocSocket();
    if (id < 0) return;
    kvServer* server = new kvServer();
    g_Network.socketPool[id].server = server;
    if (server->Init(static_cast<eSocketType>(type), port, Arg_Round(argc, args, 2), false) != 0) {
        FreeSocket(id);
        return;
    }
    server->SetSocketID(id);
    Result_Real(result, id);
}

template <bool Handshake>
BUILTIN(F_NETWORK_Connect)
{
    if (!Arg_CheckKinds(argc, args, "rsr")) return;
    kvSocket* socket = ClientSocketArg(argc, args, 0);
    int port = 0;
    if (socket == nullptr || !PortArg(argc, args, 2, &port)) {
        Result_Real(result, -1);
        return;
    }
    const char* host = Arg_TextOrEmpty(argc, args, 1);
    // The handshake serves the game's own servers, whose events may release this very
    // socket: it stays alive until the call is over.
    PollScope scope;
    Result_Real(result, Handshake ? socket->ConnectTSS(host, port) : socket->Connect(host, port));
}

template <bool Framed>
BUILTIN(F_NETWORK_Send)
{
    Result_Real(result, -1);
    if (!Arg_CheckKinds(argc, args, "rrr")) return;
    kvSocket* socket = SendingSocketArg(argc, args, 0);
    const uint8_t* bytes = nullptr;
    int size = 0;
    if (socket == nullptr || !BytesArg(argc, args, 1, nullptr, &bytes, &size)) return;
    Result_Real(result, Framed ? socket->SendPacket(bytes, size) : socket->Write(bytes, size));
}

BUILTIN(F_NETWORK_Send_Broadcast)
{
    if (!Arg_CheckKinds(argc, args, "rrrr")) return;
    kvSocket* socket = SendingSocketArg(argc, args, 0);
    if (socket == nullptr) return;
    const uint8_t* bytes = nullptr;
    int size = 0, port = 0;
    if (!BytesArg(argc, args, 2, "Illegal Buffer ID", &bytes, &size) || !PortArg(argc, args, 1, &port)) {
        Result_Real(result, -1);
        return;
    }
    Result_Real(result, socket->Broadcast(port, bytes, size));
}

BUILTIN(F_NETWORK_Send_UDP)
{
    Result_Real(result, -1);
    if (!Arg_CheckKinds(argc, args, "rsrrr")) return;
    kvSocket* socket = SendingSocketArg(argc, args, 0);
    const uint8_t* bytes = nullptr;
    int size = 0, port = 0;
    if (socket == nullptr || !PortArg(argc, args, 2, &port) || !BytesArg(argc, args, 3, nullptr, &bytes, &size)) return;
    Result_Real(result, socket->SendUDPPacket(Arg_TextOrEmpty(argc, args, 1), port, bytes, size));
}

BUILTIN(F_NETWORK_Resolve)
{
    Result_Text(result, "");
    if (!Arg_CheckKinds(argc, args, "s")) return;
    Result_Text(result, kvSocket::ResolveToString(Arg_TextOrEmpty(argc, args, 0)));
}

BUILTIN(F_NETWORK_Receive_Packet)
{
    if (!Arg_CheckKinds(argc, args, "rrr")) return;
    if (GetIBuffer(Arg_Round(argc, args, 1)) == nullptr) Error_Show_Action("Illegal Buffer ID", false);
}

BUILTIN(F_NETWORK_Destroy)
{
    Result_Real(result, -1);
    if (!Arg_CheckKinds(argc, args, "r")) return;
    FreeSocket(Arg_Round(argc, args, 0));
}

BUILTIN(F_NETWORK_Set_Timeout)
{
    if (!Arg_CheckKinds(argc, args, "rrr")) return;
    kvSocket* socket = SendingSocketArg(argc, args, 0);
    if (socket == nullptr) return;
    Result_Real(result, socket->SetTimeout(Arg_Round(argc, args, 1), Arg_Round(argc, args, 2)));
}

const FunctionEntry kNetworkFunctions[] = {
    {"network_create_socket", F_NETWORK_Create_Socket, 1},
    {"network_create_server", F_NETWORK_Create_Server, 3},
    {"network_connect", F_NETWORK_Connect<true>, 3},
    {"network_connect_raw", F_NETWORK_Connect<false>, 3},
    {"network_send_packet", F_NETWORK_Send<true>, 3},
    {"network_send_raw", F_NETWORK_Send<false>, 3},
    {"network_send_broadcast", F_NETWORK_Send_Broadcast, 4},
    {"network_send_udp", F_NETWORK_Send_UDP, 5},
    {"network_resolve", F_NETWORK_Resolve, 1},
    {"network_receive_packet", F_NETWORK_Receive_Packet, 3},
    {"network_destroy", F_NETWORK_Destroy, 1},
    {"network_set_timeout", F_NETWORK_Set_Timeout, 3},
};

}  // namespace

void InitNetworkingFunctions()
{
    Network_Reset();
    Function_Add_Table(kNetworkFunctions);
    // The step's asynchronous phase: the store's alerts and event 66 first, then the
    // finished requests (and the dialogs' answers); a restart forgets the requests.
    Async_AddSource({KVIAPEventsDispatch, nullptr});
    Async_AddSource({HTTP_DispatchFinished, HTTP_ClearRequests});
}

void QuitNetworkingFunctions() { Network_Reset(); }
