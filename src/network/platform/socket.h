// kvSocket: one IPv4 BSD socket of the script network functions (a TCP connection, a
// datagram socket, a listening socket or a server's accepted client), with the connect
// handshake, framed sends and the splitting of what it receives into network events.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <string>
#include <vector>

#include "network/packet_framing.h"

enum eSocketType : int32_t { eSocketType_TCP = 0, eSocketType_UDP = 1, eSocketType_Bluetooth = 2 };

enum eSocketState : int32_t {
    eSocketState_New = 0,
    eSocketState_Greeted = 1,  // a server sent its greeting and waits for the reply
    eSocketState_Connected = 2,
    eSocketState_Closed = 3,
};

class kvServer;

class kvSocket {
public:
    explicit kvSocket(eSocketType type);
    kvSocket(int descriptor, eSocketType type);  // an accepted connection
    ~kvSocket();
    kvSocket(const kvSocket&) = delete;
    kvSocket& operator=(const kvSocket&) = delete;

    // A server socket's descriptor with its options; false when it cannot be made.
    bool Create();
    // A bare descriptor: datagram for UDP, stream otherwise.
    bool CreateSocket();
    // The IPv4 address of a host (port 0): the loopback name, a dotted address, or
    // what the system resolver gives first. False (m_LastError set) when none.
    static bool Resolve(const char* host, sockaddr_in* address);
    static std::string ResolveToString(const char* host);

    // A TCP connection to host:port, waiting at most the connect time-out: 0 or an
    // error (the resolver's code, or -1).
    int Connect(const char* host, int port);
    // Connect, then the handshake: 0 connected, -1 refused, or Connect's error.
    int ConnectTSS(const char* host, int port);

    int Bind(const sockaddr_in& address);
    int Listen(int backlog);
    int Accept(sockaddr_in* peer);

    int Read(void* buffer, int size, int flags);
    int ReadFrom(void* buffer, int size, int flags, std::string* ip);
    // Sends all the bytes (never raising SIGPIPE): length, or -1 when they could not all go.
    int Write(const void* data, int length);
    // Bytes waiting to be read; 0 when none or on error.
    int Peek() const;

    // Reads what is waiting into the receive buffer, at most its size: the count. What
    // does not fit stays queued for the next read.
    int ReadDataStream();
    // Reads until something arrives, polling the pool's servers meanwhile, for at most
    // the handshake wait: the count, or 0 when nothing came.
    int WaitForData();

    // Sends without ever waiting: what the connection cannot take now waits in the
    // outgoing queue, which each poll of the socket's server sends on (Flush). Full when
    // the queue would pass `limit` (while nothing waits, any one message is queued whole).
    enum class Queued { Sent, Full, Failed };
    Queued SendQueued(const void* data, size_t n, size_t limit);
    // Sends what waits, as far as the connection takes it: false when the connection failed.
    bool Flush();
    bool HasQueued() const { return m_OutgoingSent < m_Outgoing.size(); }

    int SendPacket(const uint8_t* data, int n);
    int SendUDPPacket(const char* host, int port, const uint8_t* data, int n);
    int SendTo(const char* host, int port, const uint8_t* data, int n);
    int Broadcast(int port, const uint8_t* data, int n);
    // Time-outs in milliseconds, applied to receives and sends: 0, or -1 when refused.
    int SetTimeout(int readMs, int writeMs);

    // Splits received bytes into packets, one network event each (the tail of a packet
    // that has not wholly arrived waits in the stream of a TCP socket).
    void SendDataToEvent(const uint8_t* data, int n);
    // One poll of a socket made by network_create_socket.
    void Poll();

    void Close();
    bool IsOpen() const { return m_Descriptor >= 0; }
    // How long the handshake waits for each answer, and a connect for its peer.
    int HandshakeWaitMs() const;

    int m_Descriptor = -1;
    int m_BroadcastDescriptor = -1;
    eSocketType m_Type;
    int m_Flags = 0;
    sockaddr_in m_PeerAddress{};
    eSocketState m_State = eSocketState_New;
    bool m_DebuggerLink = false;
    bool m_Accepted = false;         // a server's client
    kvServer* m_pServer = nullptr;   // the server that accepted it, while that server lives
    std::vector<uint8_t> m_Receive;  // client sockets: 64 KB
    PacketStream m_Stream;           // what has arrived of an incomplete packet
    int m_ID = -1;                   // the pool slot; -1 for debugger links
    std::string m_IP;                // the peer (on a UDP server, the last sender)
    int m_ReadTimeout = 120, m_WriteTimeout = 120;
    bool m_Retired = false;     // released while a poll still runs
    uint32_t m_Generation = 0;  // counts closes: what was read before one is stale
    // What SendQueued could not send yet, from m_OutgoingSent on.
    std::vector<uint8_t> m_Outgoing;
    size_t m_OutgoingSent = 0;

    static int m_LastError;
    static constexpr int kReceiveSize = 0x10000;
    static constexpr int kMinHandshakeWaitMs = 4000;
};

// The dotted text of an IPv4 address.
std::string DottedAddress(const sockaddr_in& address);
// The console line for a peer dropped because its unfinished packet passed the budget
// ("Client" or "Socket", its id and address).
void ReportOverBudget(const char* kind, int id, const std::string& ip);
