// kvSocket over BSD sockets. Every send passes MSG_NOSIGNAL, so a peer that has gone
// makes a send fail instead of ending the process; every wait is bounded.
#include "network/platform/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>

#include "foundation/console.h"
#include "network/socket_pool.h"

// One value shared by all sockets: constructing any kvSocket sets it back to 0, and a failed
// Resolve stores its EAI_ code here, which Connect and SendTo hand to their callers.
int kvSocket::m_LastError = 0;

namespace {

// Takes the descriptor by reference and leaves -1 in it, so a second call does nothing and cannot
// close a number the system has since given to another socket.
void CloseDescriptor(int& descriptor)
{
    if (descriptor < 0) return;
    shutdown(descriptor, SHUT_RDWR);
    close(descriptor);
    descriptor = -1;
}

// The steady clock does not follow changes to the time of day, so a deadline built on it neither
// jumps nor stalls.
int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Resolve leaves the port at 0; this copy gets it. The cast keeps the low 16 bits, so 65616 would
// become port 80.
sockaddr_in AddressAt(const sockaddr_in& host, int port)
{
    sockaddr_in address = host;
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

// The 12-byte header and the payload, as one run of bytes.
std::vector<uint8_t> Framed(const uint8_t* data, int n)
{
    // Header and payload share one buffer so that SendPacket can pass them to a single Write and
    // SendUDPPacket can put them in one datagram. A 5-byte payload gives 17 bytes, with 5 in the
    // third word.
    std::vector<uint8_t> packet;
    packet.reserve(static_cast<size_t>(n) + kPacketHeaderSize);
    AppendWord(packet, kPacketTag);
    AppendWord(packet, kPacketHeaderSize);
    AppendWord(packet, static_cast<uint32_t>(n));
    if (n > 0) packet.insert(packet.end(), data, data + n);
    return packet;
}

}  // namespace

std::string DottedAddress(const sockaddr_in& address)
{
    const uint32_t a = ntohl(address.sin_addr.s_addr);
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", int(a >> 24), int(a >> 16 & 255), int(a >> 8 & 255), int(a & 255));
    return text;
}

// Only prints; the callers close the connection themselves. The shift turns bytes into MiB:
// 67108864 >> 20 is 64.
void ReportOverBudget(const char* kind, int id, const std::string& ip)
{
    dbg_csol->Output(
        "%s(%d) %s dropped: no room for its unfinished packet (all connections keep at most %d MiB of them)\n", kind,
        id, ip.c_str(), int(g_Network.unfinishedFrames.shared >> 20));
}

// The stream is built on g_Network.unfinishedFrames, as in the other constructor, so the
// unfinished packets of all sockets count against one budget.
kvSocket::kvSocket(eSocketType type) : m_Type(type), m_Stream(g_Network.unfinishedFrames) { m_LastError = 0; }

// Takes over a descriptor that is already open: the destructor closes it, so deleting the socket
// is enough to refuse a connection, as kvServer::Admit does.
kvSocket::kvSocket(int descriptor, eSocketType type)
    : m_Descriptor(descriptor), m_Type(type), m_Stream(g_Network.unfinishedFrames)
{
    m_LastError = 0;
}

kvSocket::~kvSocket()
{
    CloseDescriptor(m_Descriptor);
    CloseDescriptor(m_BroadcastDescriptor);
}

// Opens a descriptor of the stored type and sets its options. The option calls may fail without
// changing the result: true means that the descriptor exists.
bool kvSocket::Create()
{
    if (m_Type != eSocketType_TCP && m_Type != eSocketType_UDP) return false;
    CloseDescriptor(m_Descriptor);
    m_Descriptor = socket(AF_INET, m_Type == eSocketType_UDP ? SOCK_DGRAM : SOCK_STREAM, 0);
    if (m_Descriptor < 0) return false;
    // A datagram socket refuses TCP_NODELAY and keeps its defaults.
    const int on = 1;
    if (setsockopt(m_Descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0) {
        // With linger off, close returns at once and the system goes on delivering what was
        // already sent.
        const linger off{0, 0};
        if (setsockopt(m_Descriptor, SOL_SOCKET, SO_LINGER, &off, sizeof off) == 0)
            SetTimeout(m_ReadTimeout, m_WriteTimeout);
    }
    // A listening socket that was just closed must not keep its port from a new server.
    setsockopt(m_Descriptor, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    return true;
}

// Unlike Create, this applies the stored time-outs to a datagram socket too and sets no other
// option. SendTo uses it to open a descriptor on demand.
bool kvSocket::CreateSocket()
{
    CloseDescriptor(m_Descriptor);
    m_Descriptor = socket(AF_INET, m_Type == eSocketType_UDP ? SOCK_DGRAM : SOCK_STREAM, 0);
    if (m_Descriptor >= 0) SetTimeout(m_ReadTimeout, m_WriteTimeout);
    return m_Descriptor >= 0;
}

// Fills in the IPv4 address and leaves the port at 0 for AddressAt. On failure it returns false
// with the reason in m_LastError.
bool kvSocket::Resolve(const char* host, sockaddr_in* address)
{
    *address = sockaddr_in{};
    address->sin_family = AF_INET;
    if (host == nullptr || *host == 0) {
        m_LastError = EAI_NONAME;
        return false;
    }
    if (std::strcmp(host, "localhost") == 0) host = "127.0.0.1";
    // A dotted address is taken as it stands; only a name goes on to getaddrinfo, which may have
    // to wait for a name server.
    if (inet_pton(AF_INET, host, &address->sin_addr) == 1) return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    const int error = getaddrinfo(host, nullptr, &hints, &found);
    if (error != 0 || found == nullptr) {
        // Connect returns this code and uses 0 for success, so a lookup that reports no error but
        // finds nothing must still store a non-zero one.
        m_LastError = error != 0 ? error : EAI_NONAME;
        return false;
    }
    // The first result is used. The AF_INET hint makes the cast to sockaddr_in valid.
    address->sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

std::string kvSocket::ResolveToString(const char* host)
{
    sockaddr_in address;
    return Resolve(host, &address) ? DottedAddress(address) : std::string();
}

// The larger of the two values, so a very short read time-out does not cut a handshake off. The
// limit holds for each wait: ConnectTSS can use it up to three times, for the connection, the
// greeting and the answer.
int kvSocket::HandshakeWaitMs() const
{
    return m_ReadTimeout > kMinHandshakeWaitMs ? m_ReadTimeout : kMinHandshakeWaitMs;
}

// Returns 0 when connected, the lookup's code when the host cannot be resolved, and -1 for any
// other failure. Whatever the socket was connected to before is closed once the host is resolved.
int kvSocket::Connect(const char* host, int port)
{
    sockaddr_in address;
    if (!Resolve(host, &address)) return m_LastError;
    m_IP = DottedAddress(address);
    // A connection is always TCP, whatever the socket was made as.
    Close();
    // Non-blocking, so that connect returns at once with EINPROGRESS and the poll below sets how
    // long to wait, rather than the system's own, often much longer, limit.
    m_Descriptor = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (m_Descriptor < 0) return -1;
    const sockaddr_in peer = AddressAt(address, port);
    int result = connect(m_Descriptor, reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
    if (result != 0 && errno == EINPROGRESS) {
        pollfd waiting{m_Descriptor, POLLOUT, 0};
        int error = 0;
        socklen_t length = sizeof error;
        // Writable means only that the attempt has ended; SO_ERROR tells whether it succeeded. A
        // poll that times out returns 0 and leaves result non-zero.
        if (poll(&waiting, 1, HandshakeWaitMs()) == 1 &&
            getsockopt(m_Descriptor, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)
            result = 0;
    }
    if (result != 0) {
        CloseDescriptor(m_Descriptor);
        return -1;
    }
    const int on = 1;
    setsockopt(m_Descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // Back to blocking, with the stored time-outs bounding each receive and send.
    const int flags = fcntl(m_Descriptor, F_GETFL, 0);
    fcntl(m_Descriptor, F_SETFL, flags & ~O_NONBLOCK);
    SetTimeout(m_ReadTimeout, m_WriteTimeout);
    m_Type = eSocketType_TCP;
    m_Receive.resize(kReceiveSize);
    return 0;
}

// Connects, then plays the client's side of the handshake that kvServer::Admit and Greeted play on
// the server: greeting in, reply out, answer in. Returns 0 when connected, also to a plain server;
// in that case m_State is left as it was.
int kvSocket::ConnectTSS(const char* host, int port)
{
    const int connected = Connect(host, port);
    if (connected != 0) return connected;
    // The waits serve the game's servers, whose events may release or reconnect this
    // socket: then this handshake is over.
    const uint32_t generation = m_Generation;
    auto gone = [&] { return m_Retired || m_Generation != generation; };
    const int first = WaitForData();
    if (gone()) return -1;
    const bool greeted = first == kHandshakeGreetingSize &&
                         std::memcmp(m_Receive.data(), kHandshakeGreeting, kHandshakeGreetingSize) == 0;
    // Any other first message (or none) comes from a plain TCP server: connected, and
    // that message is not delivered.
    if (!greeted) return 0;
    uint8_t reply[kHandshakeReplySize];
    WriteWord(reply, kClientWord1);
    WriteWord(reply + 4, kClientWord2);
    WriteWord(reply + 8, kHandshakeReplySize);
    // Greeted compares just the first three words; this one only brings the reply to its full
    // length.
    WriteWord(reply + 12, 0);
    if (Write(reply, kHandshakeReplySize) != kHandshakeReplySize) {
        Close();
        return -1;
    }
    const int n = WaitForData();
    if (gone()) return -1;
    const uint8_t* answer = m_Receive.data();
    // The answer may be longer than its fixed size, because stream data can arrive in the same
    // read, but a shorter or different one ends the connection.
    if (n < kHandshakeAnswerSize || ReadWord(answer) != kServerWord1 || ReadWord(answer + 4) != kServerWord2 ||
        ReadWord(answer + 8) != uint32_t(kHandshakeAnswerSize)) {
        Close();
        return -1;
    }
    // Whatever the server sent right after its answer is the start of the data.
    if (!m_Stream.Keep(answer + kHandshakeAnswerSize, n - kHandshakeAnswerSize, n - kHandshakeAnswerSize)) {
        Close();
        return -1;
    }
    // Set only once the extra bytes are stored; the next Poll finds them in m_Stream and delivers
    // them before it reads anything new.
    m_State = eSocketState_Connected;
    return 0;
}

int kvSocket::Bind(const sockaddr_in& address)
{
    const int result = bind(m_Descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (result < 0) dbg_csol->Output("Error: Can't bind port\n");
    return result;
}

int kvSocket::Listen(int backlog)
{
    const int result = listen(m_Descriptor, backlog);
    if (result < 0) dbg_csol->Output("Error: Can't listen to socket\n");
    return result;
}

// The new descriptor is not inherited by programs this process starts. It is blocking even though
// the server's listening socket is not, so the client's time-outs apply to its sends. On failure
// errno must reach AcceptWaiting unchanged, which decides by it whether to go on.
int kvSocket::Accept(sockaddr_in* peer)
{
    socklen_t length = sizeof *peer;
    return accept4(m_Descriptor, reinterpret_cast<sockaddr*>(peer), &length, SOCK_CLOEXEC);
}

// Returns the bytes read, 0 when the peer of a stream has closed, or -1.
int kvSocket::Read(void* buffer, int size, int flags)
{
    if (m_Descriptor < 0 || size <= 0) return -1;
    return static_cast<int>(recv(m_Descriptor, buffer, static_cast<size_t>(size), flags | m_Flags));
}

// Takes one datagram; whatever does not fit in size is lost, which is why kvServer::ReadDatagrams
// grows its buffer first. Here 0 means an empty datagram, not a closed peer, and ip is written
// only on success.
int kvSocket::ReadFrom(void* buffer, int size, int flags, std::string* ip)
{
    if (m_Descriptor < 0 || size <= 0) return -1;
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const int n = static_cast<int>(recvfrom(m_Descriptor, buffer, static_cast<size_t>(size), flags | m_Flags,
                                            reinterpret_cast<sockaddr*>(&from), &length));
    if (n >= 0 && ip) *ip = DottedAddress(from);
    return n;
}

// Repeats send until everything has been taken, so the result is either length or -1. After -1
// part of the data may already be on its way. The send time-out bounds each send, not the whole
// loop.
int kvSocket::Write(const void* data, int length)
{
    if (m_Descriptor < 0 || length < 0) return -1;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    int sent = 0;
    while (sent < length) {
        const ssize_t n = send(m_Descriptor, bytes + sent, static_cast<size_t>(length - sent), MSG_NOSIGNAL | m_Flags);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;  // the peer went, or the send time-out passed
        sent += static_cast<int>(n);
    }
    return sent;
}

namespace {

// One send that does not wait: the bytes the connection took (0 when it takes none now),
// or -1 when it failed.
ssize_t SendNow(int descriptor, const uint8_t* data, size_t n, int flags)
{
    // A full send buffer must give 0 and not -1: Flush and SendQueued keep the bytes for later on
    // 0 and give up on -1.
    for (;;) {
        const ssize_t sent = send(descriptor, data, n, MSG_NOSIGNAL | MSG_DONTWAIT | flags);
        if (sent >= 0) return sent;
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
}

}  // namespace

// Sent means taken over, either passed to the system or queued for Flush. The order of the stream
// depends on sending directly only while the queue is empty.
kvSocket::Queued kvSocket::SendQueued(const void* data, size_t n, size_t limit)
{
    if (m_Descriptor < 0) return Queued::Failed;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    const size_t waiting = m_Outgoing.size() - m_OutgoingSent;
    // The limit counts only behind bytes that already wait. With a limit of 100 and 60 waiting, 40
    // more are queued and 50 more are refused whole; with nothing waiting, a message of any size
    // is accepted.
    if (waiting > 0 && waiting + n > limit) return Queued::Full;
    size_t sent = 0;
    if (waiting == 0) {
        // Nothing is ahead of these bytes: they go at once, as far as they can.
        while (sent < n) {
            const ssize_t now = SendNow(m_Descriptor, bytes + sent, n - sent, m_Flags);
            if (now < 0) return Queued::Failed;
            if (now == 0) break;
            sent += static_cast<size_t>(now);
        }
        if (sent == n) return Queued::Sent;
        m_Outgoing.clear();
        m_OutgoingSent = 0;
    }
    try {
        // Drops the part already sent before appending, so the queue holds only unsent bytes and
        // does not grow with what has gone.
        if (m_OutgoingSent > 0) {
            m_Outgoing.erase(m_Outgoing.begin(), m_Outgoing.begin() + static_cast<std::ptrdiff_t>(m_OutgoingSent));
            m_OutgoingSent = 0;
        }
        // If the connection took 30 of 100 bytes above, the other 70 are queued; if something was
        // already waiting, sent is 0 and all of them are.
        m_Outgoing.insert(m_Outgoing.end(), bytes + sent, bytes + n);
    } catch (const std::bad_alloc&) {
        return Queued::Full;
    }
    return Queued::Sent;
}

// kvServer::Process calls this when a socket with queued bytes becomes writable. False means the
// connection failed, and the server then disconnects the client; true may still leave bytes
// queued.
bool kvSocket::Flush()
{
    while (HasQueued()) {
        const ssize_t now =
            SendNow(m_Descriptor, m_Outgoing.data() + m_OutgoingSent, m_Outgoing.size() - m_OutgoingSent, m_Flags);
        if (now < 0) return false;
        if (now == 0) return true;  // the rest waits for the next poll
        m_OutgoingSent += static_cast<size_t>(now);
    }
    // All gone: the queue's memory goes too.
    std::vector<uint8_t>().swap(m_Outgoing);
    m_OutgoingSent = 0;
    return true;
}

// For a stream this is the number of bytes waiting, for a datagram socket the size of the next
// datagram. 0 also covers a closed peer, an empty datagram and an error, so kvServer::ReadClient
// probes further to tell them apart.
int kvSocket::Peek() const
{
    int waiting = 0;
    if (m_Descriptor < 0 || ioctl(m_Descriptor, FIONREAD, &waiting) != 0) return 0;
    return waiting > 0 ? waiting : 0;
}

// Fills m_Receive from its start on each call, so the previous data must be used up first. It
// stops when nothing waits or the buffer is full; the rest stays with the system for the next
// call.
int kvSocket::ReadDataStream()
{
    if (m_Receive.size() < size_t(kReceiveSize)) m_Receive.resize(kReceiveSize);
    const int capacity = static_cast<int>(m_Receive.size());
    int total = 0;
    for (int waiting = Peek(); waiting > 0 && total < capacity; waiting = Peek()) {
        const int n = Read(m_Receive.data() + total, capacity - total, MSG_DONTWAIT);
        if (n <= 0) break;
        total += n;
    }
    return total;
}

// Returns the size of the first data to arrive in m_Receive, or 0 when the time is up or the
// socket was closed or retired meanwhile.
int kvSocket::WaitForData()
{
    const int64_t until = NowMs() + HandshakeWaitMs();
    for (;;) {
        // Reading comes before the time check, so data that arrived during the last short wait is
        // still taken.
        const int n = ReadDataStream();
        if (n > 0 || m_Descriptor < 0 || m_Retired) return n;
        const int64_t left = until - NowMs();
        if (left <= 0) return 0;
        // A game may connect to a server it runs itself: its servers are served meanwhile.
        PollServersOnly();
        pollfd waiting{m_Descriptor, POLLIN, 0};
        // Waits 2 ms at most, or the 1 ms that is left, so that the game's own servers are polled
        // again soon.
        poll(&waiting, 1, left < 2 ? int(left) : 2);
    }
}

// Returns the bytes written with the header included, so 17 for a 5-byte payload, or -1.
int kvSocket::SendPacket(const uint8_t* data, int n)
{
    const std::vector<uint8_t> packet = Framed(data, n);
    return Write(packet.data(), static_cast<int>(packet.size()));
}

// Unlike SendPacket, success is 0 here, as in SendTo.
int kvSocket::SendUDPPacket(const char* host, int port, const uint8_t* data, int n)
{
    const std::vector<uint8_t> packet = Framed(data, n);
    return SendTo(host, port, packet.data(), static_cast<int>(packet.size()));
}

// Sends one datagram and opens a descriptor first if there is none. Returns 0, the lookup's code,
// -2 when opening or sending fails, or -3 when only part was sent.
int kvSocket::SendTo(const char* host, int port, const uint8_t* data, int n)
{
    sockaddr_in address;
    if (!Resolve(host, &address)) return m_LastError;
    if (m_Descriptor < 0 && !CreateSocket()) return -2;
    const sockaddr_in peer = AddressAt(address, port);
    const ssize_t sent = sendto(m_Descriptor, data, static_cast<size_t>(n), MSG_NOSIGNAL | m_Flags,
                                reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
    if (sent < 0) return -2;
    return sent < n ? -3 : 0;
}

// Uses a descriptor of its own, opened on first use and kept until the destructor; Close does not
// touch it. Returns 0, -1 without a descriptor, -3 when the send fails, or -4 when only part was
// sent.
int kvSocket::Broadcast(int port, const uint8_t* data, int n)
{
    if (m_BroadcastDescriptor < 0) {
        m_BroadcastDescriptor = socket(AF_INET, SOCK_DGRAM, 0);
        if (m_BroadcastDescriptor < 0) return -1;
        const int on = 1;
        if (setsockopt(m_BroadcastDescriptor, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)
            dbg_csol->Output("Error setting SO_BROADCAST\n");
    }
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    peer.sin_port = htons(static_cast<uint16_t>(port));
    const ssize_t sent = sendto(m_BroadcastDescriptor, data, static_cast<size_t>(n), MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
    if (sent < 0) return -3;
    return sent < n ? -4 : 0;
}

// The values are stored even without a descriptor, and Connect and CreateSocket apply them to the
// one they open.
int kvSocket::SetTimeout(int readMs, int writeMs)
{
    m_ReadTimeout = readMs;
    m_WriteTimeout = writeMs;
    if (m_Descriptor < 0) return 0;
    auto apply = [this](int option, int ms) {
        // 0 or less would mean no time-out at all: the shortest one is kept instead.
        const int bounded = ms > 0 ? ms : 1;
        // 2500 ms becomes 2 seconds and 500000 microseconds.
        const timeval tv{bounded / 1000, (bounded % 1000) * 1000};
        return setsockopt(m_Descriptor, SOL_SOCKET, option, &tv, sizeof tv);
    };
    const int result = apply(SO_RCVTIMEO, readMs);
    if (result != 0) return result;
    return apply(SO_SNDTIMEO, writeMs);
}

// Splits received bytes into chunks and raises an event for each one that has content. On a stream
// they are first joined to what the last read left over, so calling it with null and 0 works
// through the leftover alone. A datagram's unfinished end is discarded.
void kvSocket::SendDataToEvent(const uint8_t* data, int n)
{
    const bool stream = m_Type == eSocketType_TCP;
    int total = n;
    const uint8_t* bytes = stream ? m_Stream.Join(data, n, &total) : data;
    // A peer that would hold more than the budget allows is dropped: this socket stops
    // receiving, as when its peer goes.
    auto overBudget = [this] {
        ReportOverBudget("Socket", m_ID, m_IP);
        Close();
    };
    if (bytes == nullptr) {
        overBudget();
        return;
    }
    // An event may release this socket or connect it anew: then what was read is gone.
    const uint32_t generation = m_Generation;
    // Checked before each chunk and before Keep, because a Close inside an event clears m_Stream,
    // and bytes may point into it.
    auto alive = [&] { return !m_Retired && m_Generation == generation; };
    int at = 0;
    while (at < total && alive()) {
        const Chunk chunk = NextChunk(bytes + at, total - at, stream, false);
        // A chunk that consumes nothing would repeat this loop forever.
        if (chunk.kind == Chunk::Incomplete || chunk.consumed == 0) break;
        at += chunk.consumed;
        if (chunk.size > 0) ThrowNetworkEvent(m_ID, m_IP.c_str(), chunk.data, chunk.size);
    }
    // If two chunks of 20 bytes were taken out of 50, at is 40 and the last 10 are kept for the
    // next read.
    if (stream && alive() && !m_Stream.Keep(bytes, total, total - at)) overBudget();
}

void kvSocket::Poll()
{
    if (m_Descriptor < 0 || m_Retired) return;
    if (m_Type == eSocketType_UDP) {
        // One datagram at a time: each is split on its own, never joined to the next.
        if (m_Receive.size() < size_t(kReceiveSize)) m_Receive.resize(kReceiveSize);
        for (int i = 0; i < 256 && !m_Retired; ++i) {
            std::string from;
            const int n = ReadFrom(m_Receive.data(), static_cast<int>(m_Receive.size()), MSG_DONTWAIT, &from);
            if (n < 0) break;
            // An empty datagram raises no event, but others may wait behind it.
            if (n == 0) continue;
            // Set before the event is raised, which reports m_IP as the sender.
            m_IP = from;
            SendDataToEvent(m_Receive.data(), n);
        }
        return;
    }
    // Pending bytes first: a handshake answer may have brought the start of the data.
    if (!m_Stream.Empty()) SendDataToEvent(nullptr, 0);
    // If an event above closed the socket, Peek finds no descriptor and this reads 0 bytes.
    const int n = ReadDataStream();
    if (n > 0 && !m_Retired) SendDataToEvent(m_Receive.data(), n);
}

// Drops the connection with its unfinished input and unsent output, but keeps the type and
// time-outs, so the socket can connect again. The new generation tells a ConnectTSS or
// SendDataToEvent still running further up that its connection is gone, even if another has
// replaced it.
void kvSocket::Close()
{
    CloseDescriptor(m_Descriptor);
    m_Stream.Clear();
    std::vector<uint8_t>().swap(m_Outgoing);
    m_OutgoingSent = 0;
    ++m_Generation;
}
