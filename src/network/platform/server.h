// kvServer: a polled server that accepts TCP clients (greeting each with the handshake)
// or receives UDP datagrams, and hands what arrives to network events or, for the
// debugger server, to the debugger link. CFD_Sets: the sockets a server polls.
#pragma once

#include <poll.h>

#include <cstdint>
#include <vector>

#include "network/platform/socket.h"

class CFD_Sets {
public:
    static constexpr int kEntries = 1024;
    // Stores the socket in the first empty entry: 0, or -1 when every entry is used.
    int FDSet(kvSocket* socket);
    void FDClr(kvSocket* socket);
    bool Holds(const kvSocket* socket) const;
    int Count() const { return m_Count; }
    // The sockets in entry order.
    void Sockets(std::vector<kvSocket*>& out) const;

private:
    int m_Count = 0;
    kvSocket* m_Entries[kEntries] = {};
};

class kvServer {
public:
    kvServer();
    ~kvServer();
    kvServer(const kvServer&) = delete;
    kvServer& operator=(const kvServer&) = delete;

    // Opens the server on the port (any local address; the debugger server only on the
    // loopback address): 0 or a negative result.
    int Init(eSocketType type, int port, int maximumClients, bool debuggerLink);
    void SetSocketID(int id);
    // One poll; a poll that an event of this server's own poll starts does nothing.
    void Process();
    // What one read of a client (or one datagram of a UDP server) delivered.
    void ProcessDataPacket(kvSocket* client, const uint8_t* data, int n);
    // Takes a client out of the server (its slot was released elsewhere).
    void ForgetClient(kvSocket* client);
    // Takes in a connection the listening socket accepted (or any connected descriptor):
    // the client is greeted and waits for its reply. Null when it was refused.
    kvSocket* Admit(int descriptor, const sockaddr_in& peer);
    // Closes a client as when its peer goes (the disconnect event of a game's client).
    void DropClient(kvSocket* client);

    kvSocket* m_pSocket = nullptr;
    CFD_Sets m_Master;
    std::vector<uint8_t> m_Receive;  // shared by the clients' reads
    int m_ClientBufferSize = 0x20000;
    int m_ID = -1;
    eSocketType m_Type = eSocketType_TCP;
    int m_MaxClients = 1014;
    int m_ClientCount = 0;
    bool m_Processing = false;
    std::vector<kvSocket*> m_PollSockets;  // kept from poll to poll
    std::vector<pollfd> m_PollReady;
    bool m_Retired = false;  // released while a poll still runs

    static constexpr int kReceiveStart = 0x10000;
    static constexpr int kReceiveStep = 0x8000;
    // A poll reads at most this much from one client; the rest waits for the next poll.
    static constexpr int kReadPerPoll = 0x100000;
    // Connections that may wait to be accepted: as many as the poll table holds (the
    // system may allow fewer).
    static constexpr int kListenBacklog = CFD_Sets::kEntries;

private:
    // Whether one more client may come in: below the most clients, and a pool slot free
    // for a game's server.
    bool HasRoom() const;
    // Accepts every connection waiting while there is room for it.
    void AcceptWaiting();
    void ReadClient(kvSocket* client);
    void ReadDatagrams();
    void Greeted(kvSocket* client, const uint8_t* data, int n);
    // Splits a connected client's bytes; false when the client or server went meanwhile.
    void Walk(kvSocket* client, const uint8_t* data, int n, bool stream);
    void Refuse(kvSocket* client);
    void Disconnected(kvSocket* client);
    // Drops a client whose unfinished packet would pass the budget.
    void OverBudget(kvSocket* client);
    // Whether the poll must stop: the server or the client was released by an event.
    bool Gone(const kvSocket* client) const { return m_Retired || (client && client->m_Retired); }
};
