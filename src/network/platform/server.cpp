// kvServer: the poll of a TCP or UDP server, the handshake of its clients and the
// splitting of what they send. Events raised here run script code, which may release
// this server or its clients: the poll checks after each event and stops at once.
#include "network/platform/server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "foundation/console.h"
#include "network/debugger_link.h"
#include "network/socket_pool.h"

int CFD_Sets::FDSet(kvSocket* socket)
{
    if (socket == nullptr || socket->m_Descriptor < 0) return -1;
    for (kvSocket*& entry : m_Entries) {
        if (entry != nullptr) continue;
        entry = socket;
        ++m_Count;
        return 0;
    }
    return -1;
}

void CFD_Sets::FDClr(kvSocket* socket)
{
    for (kvSocket*& entry : m_Entries) {
        if (entry != socket || socket == nullptr) continue;
        entry = nullptr;
        --m_Count;
        return;
    }
}

bool CFD_Sets::Holds(const kvSocket* socket) const
{
    for (const kvSocket* entry : m_Entries)
        if (entry == socket && socket != nullptr) return true;
    return false;
}

void CFD_Sets::Sockets(std::vector<kvSocket*>& out) const
{
    out.clear();
    for (kvSocket* entry : m_Entries)
        if (entry) out.push_back(entry);
}

kvServer::kvServer() : m_Receive(kReceiveStart) {}

kvServer::~kvServer()
{
    // Accepted clients keep their pool slots; they only stop being this server's.
    std::vector<kvSocket*> sockets;
    m_Master.Sockets(sockets);
    for (kvSocket* s : sockets) {
        if (s == m_pSocket) continue;
        s->m_pServer = nullptr;
        if (s->m_DebuggerLink) delete s;  // a debugger link has no slot to stay in
    }
    delete m_pSocket;
}

int kvServer::Init(eSocketType type, int port, int maximumClients, bool debuggerLink)
{
    (void)maximumClients;  // the server admits m_MaxClients whatever is asked
    m_Type = type;
    if (type != eSocketType_TCP && type != eSocketType_UDP) return -1;
    m_pSocket = new kvSocket(type);
    m_pSocket->m_DebuggerLink = debuggerLink;
    if (!m_pSocket->Create()) {
        dbg_csol->Output("Error: Can't open main server socket\n");
        delete m_pSocket;
        m_pSocket = nullptr;
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The debugger link runs code it is sent: it answers this machine only.
    address.sin_addr.s_addr = htonl(debuggerLink ? INADDR_LOOPBACK : INADDR_ANY);
    address.sin_port = htons(static_cast<uint16_t>(port));
    int result = m_pSocket->Bind(address);
    if (result < 0) {
        dbg_csol->Output("cannot bind port ");
        delete m_pSocket;
        m_pSocket = nullptr;
        return result;
    }
    if (type == eSocketType_TCP) {
        result = m_pSocket->Listen(kListenBacklog);
        if (result < 0) {
            dbg_csol->Output("cannot listen on selected port");
            delete m_pSocket;
            m_pSocket = nullptr;
            return result;
        }
        // Each poll accepts until none is waiting, which must not wait itself.
        fcntl(m_pSocket->m_Descriptor, F_SETFL, fcntl(m_pSocket->m_Descriptor, F_GETFL, 0) | O_NONBLOCK);
    }
    m_Master.FDSet(m_pSocket);
    return 0;
}

void kvServer::SetSocketID(int id)
{
    m_ID = id;
    if (m_pSocket) m_pSocket->m_ID = id;
}

void kvServer::ForgetClient(kvSocket* client)
{
    if (!m_Master.Holds(client) || client == m_pSocket) return;
    m_Master.FDClr(client);
    --m_ClientCount;
    client->m_pServer = nullptr;
}

void kvServer::Process()
{
    if (m_Processing || m_Retired || m_pSocket == nullptr) return;
    m_Processing = true;
    PollScope scope;
    // The sockets as the poll began: one accepted or released meanwhile is not visited.
    std::vector<kvSocket*>& sockets = m_PollSockets;
    m_Master.Sockets(sockets);
    std::vector<pollfd>& ready = m_PollReady;
    ready.resize(sockets.size());
    for (size_t i = 0; i < sockets.size(); ++i)
        ready[i] = pollfd{sockets[i]->m_Descriptor, short(POLLIN | (sockets[i]->HasQueued() ? POLLOUT : 0)), 0};
    bool waiting = false;
    if (poll(ready.data(), ready.size(), 0) > 0) {
        for (size_t i = 0; i < sockets.size() && !m_Retired; ++i) {
            kvSocket* s = sockets[i];
            // An event earlier in this poll may have taken it out.
            if (!m_Master.Holds(s) || s->m_Retired) continue;
            if ((ready[i].revents & POLLOUT) && !s->Flush()) {
                Disconnected(s);
                continue;
            }
            if (!(ready[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            if (s != m_pSocket)
                ReadClient(s);
            else if (m_Type == eSocketType_UDP)
                ReadDatagrams();
            else
                waiting = true;
        }
    }
    // Clients are read first, so that those who left make room for those waiting.
    if (waiting && !m_Retired) AcceptWaiting();
    m_Processing = false;
}

bool kvServer::HasRoom() const
{
    return m_ClientCount < m_MaxClients && (m_pSocket->m_DebuggerLink || SocketPoolHasRoom());
}

void kvServer::AcceptWaiting()
{
    // While the server has no room, the rest wait in the listen queue until a client leaves.
    while (HasRoom()) {
        sockaddr_in peer{};
        const int descriptor = m_pSocket->Accept(&peer);
        if (descriptor < 0) {
            // One that went before it was taken leaves the others waiting.
            if (errno == ECONNABORTED || errno == EINTR) continue;
            return;  // none waits any more, or the system refuses more descriptors
        }
        Admit(descriptor, peer);
    }
}

kvSocket* kvServer::Admit(int descriptor, const sockaddr_in& peer)
{
    kvSocket* client = new kvSocket(descriptor, m_Type);
    client->m_Accepted = true;
    if (m_ClientCount >= m_MaxClients) {
        delete client;
        return nullptr;
    }
    int slot = -1;
    if (m_pSocket->m_DebuggerLink) {
        client->m_DebuggerLink = true;
    } else {
        slot = AllocSocket();
        if (slot < 0) {
            delete client;
            return nullptr;
        }
        g_Network.socketPool[slot].socket = client;
    }
    client->m_ID = slot;
    if (m_Master.FDSet(client) != 0) {
        if (slot >= 0)
            FreeSocket(slot);
        else
            RetireSocket(client);
        return nullptr;
    }
    ++m_ClientCount;
    client->m_pServer = this;
    client->m_PeerAddress = peer;
    client->m_IP = DottedAddress(peer);
    client->SetTimeout(client->m_ReadTimeout, client->m_WriteTimeout);
    dbg_csol->Output("Client(%d) Conected: %s\n", slot, client->m_IP.c_str());
    client->m_State = eSocketState_Greeted;
    if (client->Write(kHandshakeGreeting, kHandshakeGreetingSize) != kHandshakeGreetingSize) {
        dbg_csol->Output("send error");
        Refuse(client);
        return nullptr;
    }
    return client;
}

void kvServer::ReadClient(kvSocket* client)
{
    int total = 0;
    bool failed = false;
    while (total < kReadPerPoll) {
        if (client->Peek() <= 0) break;
        if (total == static_cast<int>(m_Receive.size())) m_Receive.resize(m_Receive.size() + kReceiveStep);
        const int n = client->Read(m_Receive.data() + total, static_cast<int>(m_Receive.size()) - total, MSG_DONTWAIT);
        if (n <= 0) {
            failed = n < 0 && errno != EAGAIN && errno != EINTR;
            break;
        }
        total += n;
    }
    if (total > 0 && !failed) {
        ProcessDataPacket(client, m_Receive.data(), total);
        return;
    }
    // Readable with nothing to read: the peer has closed (or the connection failed).
    uint8_t probe;
    const ssize_t peeked = recv(client->m_Descriptor, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    if (failed || peeked == 0 || (peeked < 0 && errno != EAGAIN && errno != EINTR)) Disconnected(client);
}

void kvServer::ReadDatagrams()
{
    // A bounded number per poll, so a flood cannot hold the step.
    for (int i = 0; i < 256 && !m_Retired; ++i) {
        const int waiting = m_pSocket->Peek();
        if (waiting > static_cast<int>(m_Receive.size()))
            m_Receive.resize((static_cast<size_t>(waiting) / kReceiveStep + 1) * kReceiveStep);
        std::string from;
        const int n = m_pSocket->ReadFrom(m_Receive.data(), static_cast<int>(m_Receive.size()), MSG_DONTWAIT, &from);
        if (n < 0) break;
        if (n == 0) continue;  // an empty datagram carries nothing
        m_pSocket->m_IP = from;
        ProcessDataPacket(m_pSocket, m_Receive.data(), n);
    }
}

void kvServer::ProcessDataPacket(kvSocket* client, const uint8_t* data, int n)
{
    if (client->m_State == eSocketState_Greeted)
        Greeted(client, data, n);
    else
        Walk(client, data, n, m_Type == eSocketType_TCP);
}

void kvServer::Greeted(kvSocket* client, const uint8_t* data, int n)
{
    int total = 0;
    const uint8_t* bytes = client->m_Stream.Join(data, n, &total);
    if (bytes == nullptr) {
        Refuse(client);
        return;
    }
    uint8_t expected[12];
    WriteWord(expected, kClientWord1);
    WriteWord(expected + 4, kClientWord2);
    WriteWord(expected + 8, kHandshakeReplySize);
    const int compared = total < 12 ? total : 12;
    if (std::memcmp(bytes, expected, static_cast<size_t>(compared)) != 0) {
        Refuse(client);
        return;
    }
    if (total < kHandshakeReplySize) {  // the rest of the reply is on its way
        if (!client->m_Stream.Keep(bytes, total, total)) Refuse(client);
        return;
    }
    uint8_t answer[kHandshakeAnswerSize];
    WriteWord(answer, kServerWord1);
    WriteWord(answer + 4, kServerWord2);
    WriteWord(answer + 8, kHandshakeAnswerSize);
    if (client->Write(answer, kHandshakeAnswerSize) != kHandshakeAnswerSize) {
        Refuse(client);
        return;
    }
    client->m_State = eSocketState_Connected;
    // Bytes after the reply are the first data; they are walked once the event has run.
    std::vector<uint8_t> rest(bytes + kHandshakeReplySize, bytes + total);
    client->m_Stream.Clear();
    if (!client->m_DebuggerLink) ThrowConnectingSocketNetworkEvent(m_ID, client->m_ID, true);
    if (!rest.empty() && !Gone(client)) Walk(client, rest.data(), static_cast<int>(rest.size()), true);
}

void kvServer::Walk(kvSocket* client, const uint8_t* data, int n, bool stream)
{
    int total = n;
    const uint8_t* bytes = stream ? client->m_Stream.Join(data, n, &total) : data;
    if (bytes == nullptr) {
        OverBudget(client);
        return;
    }
    int at = 0;
    while (at < total) {
        const Chunk chunk = NextChunk(bytes + at, total - at, stream, client->m_DebuggerLink);
        if (chunk.kind == Chunk::Incomplete || chunk.consumed == 0) break;
        if (chunk.kind == Chunk::Oversized) {
            // No command is that long: the link is dropped rather than trusted further.
            client->m_Stream.Clear();
            Disconnected(client);
            return;
        }
        at += chunk.consumed;
        if (chunk.kind == Chunk::Command)
            Debug_HandleCommand(client, chunk.data, chunk.size);
        else if (chunk.size > 0 && !client->m_DebuggerLink)
            ThrowNetworkEvent(client->m_ID, client->m_IP.c_str(), chunk.data, chunk.size);
        if (Gone(client)) return;
    }
    if (stream && !client->m_Stream.Keep(bytes, total, total - at)) OverBudget(client);
}

void kvServer::OverBudget(kvSocket* client)
{
    ReportOverBudget("Client", client->m_ID, client->m_IP);
    Disconnected(client);
}

void kvServer::DropClient(kvSocket* client)
{
    if (m_Master.Holds(client) && client != m_pSocket && !client->m_Retired) Disconnected(client);
}

void kvServer::Refuse(kvSocket* client)
{
    m_Master.FDClr(client);
    --m_ClientCount;
    client->m_pServer = nullptr;
    client->Close();
    client->m_State = eSocketState_Closed;
    if (client->m_DebuggerLink)
        RetireSocket(client);
    else
        FreeSocket(client);
}

void kvServer::Disconnected(kvSocket* client)
{
    dbg_csol->Output("Client(%d) Disconnected: %s\n", client->m_ID, client->m_IP.c_str());
    const bool debugger = client->m_DebuggerLink;
    if (debugger) Debug_LinkLost();
    m_Master.FDClr(client);
    --m_ClientCount;
    client->m_pServer = nullptr;
    client->Close();
    client->m_State = eSocketState_Closed;
    if (debugger) {
        RetireSocket(client);
        return;
    }
    const int slot = FreeSocket(client);
    ThrowConnectingSocketNetworkEvent(m_ID, slot, false);
}
