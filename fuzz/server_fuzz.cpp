// A game's TCP server fed by several connections at once: the first byte says how many
// (1 to 4); then each record is one read of one connection (a byte naming the connection
// and the read's length, a longer length in two more bytes, then the bytes), delivered
// through the server's own handling of what a read brings: the handshake of a greeted
// client, then the splitting into packets and network events, with what the connections
// keep of unfinished packets drawn from one small budget. A budget passed, or memory
// still counted after every connection went, is a finding.
#include "fuzz_target.h"
#include "network/network_state.h"
#include "network/platform/server.h"
#include "network/platform/socket.h"
#include "network/socket_pool.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

kvServer* s_server = nullptr;

// The most a connection keeps of its own and all of them beyond it, kept small so that
// inputs of a few kilobytes pass them.
constexpr size_t kOwn = 256, kShared = 1024;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInit();
    g_Network.unfinishedFrames.own = kOwn;
    g_Network.unfinishedFrames.shared = kShared;
    g_Network.unfinishedFrames.perConnection = 4 * kShared;
    const int id = AllocSocket();
    s_server = new kvServer();
    g_Network.socketPool[id].server = s_server;
    // Port 0: whatever port the system gives; nothing connects to it.
    if (s_server->Init(eSocketType_TCP, 0, 8, false) != 0) __builtin_trap();
    s_server->SetSocketID(id);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20)) return 0;
    const int connections = (data[0] & 3) + 1;
    kvSocket* clients[4] = {};
    int peers[4] = {-1, -1, -1, -1};
    {
        // As in a poll: what an event or a refusal releases goes when the scope ends.
        PollScope scope;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (int i = 0; i < connections; ++i) {
            int pair[2];
            if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) __builtin_trap();
            peers[i] = pair[1];
            clients[i] = s_server->Admit(pair[0], address);
        }
        size_t at = 1;
        while (at < size) {
            const int which = data[at] & 3;
            size_t n = size_t(data[at] >> 2) + 1;
            ++at;
            if (n == 64 && at + 2 <= size) {
                n = size_t(data[at]) | size_t(data[at + 1]) << 8;
                at += 2;
            }
            if (n > size - at) n = size - at;
            kvSocket* client = clients[which];
            if (client && !client->m_Retired && n > 0) s_server->ProcessDataPacket(client, data + at, int(n));
            at += n;
            if (g_Network.unfinishedFrames.drawn > kShared) __builtin_trap();
        }
        for (kvSocket* client : clients)
            if (client && !client->m_Retired) FreeSocket(client);
    }
    for (int peer : peers)
        if (peer >= 0) close(peer);
    if (g_Network.unfinishedFrames.drawn != 0 || s_server->m_ClientCount != 0) __builtin_trap();
    return 0;
}
