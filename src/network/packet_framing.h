// The script network protocol on the wire: the 12-byte packet header, the connect
// handshake, the debugger command header, and the splitting of received bytes into
// packets, which keeps an incomplete packet of a stream until the rest arrives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint32_t kPacketTag = 0xdeadc0de;
constexpr uint32_t kPacketHeaderSize = 12;
// The largest payload a framed packet may declare; a header announcing more is not a
// packet header, and its bytes arrive as unframed data.
constexpr uint32_t kMaxPacketPayload = 16u * 1024 * 1024;

// The connect handshake: the server greets, the client replies, the server answers.
constexpr char kHandshakeGreeting[] = "runner:connect-v1";  // 17 characters and the NUL
constexpr int kHandshakeGreetingSize = 18;
constexpr uint32_t kClientWord1 = 0x72756e43, kClientWord2 = 0x0000c11e;  // reply: words, 16, 0
constexpr uint32_t kServerWord1 = 0x72756e53, kServerWord2 = 0x00005e7e;  // answer: words, 12
constexpr int kHandshakeReplySize = 16;
constexpr int kHandshakeAnswerSize = 12;

// Debugger commands: tag, 44, command number, then 32 bytes of data; command 9 gives its
// whole length in its fourth word.
constexpr uint32_t kDebuggerTag = 0xbe11c0de;
constexpr uint32_t kDebuggerCommandSize = 44;
constexpr uint32_t kDebuggerWatchCommand = 9;
constexpr uint32_t kMaxDebuggerCommand = 64 * 1024;

uint32_t ReadWord(const uint8_t* at);
void WriteWord(uint8_t* at, uint32_t value);
void AppendWord(std::vector<uint8_t>& out, uint32_t value);

// One piece at the start of a run of received bytes.
struct Chunk {
    enum Kind {
        Packet,      // a framed packet: data/size are its payload (size may be 0)
        Raw,         // bytes without a packet header: all that remain
        Command,     // a debugger command (on debugger links only), data/size the whole command
        Incomplete,  // the start of a packet or command whose rest has not arrived
        Oversized,   // a debugger command longer than any command may be
    };
    Kind kind = Raw;
    const uint8_t* data = nullptr;
    int size = 0;
    int consumed = 0;  // bytes the piece takes from the run
};

// The first piece of the n bytes. A stream (TCP) may end with an Incomplete piece; a
// datagram never does: whatever does not fit its header is delivered unframed.
Chunk NextChunk(const uint8_t* data, int n, bool stream, bool debuggerLink);

// What connections may keep of packets and commands that have not wholly arrived. Each
// connection keeps up to `own` bytes of its own; what it keeps beyond them is drawn from
// one budget that every connection drawing on it shares, and no connection keeps more than
// one whole piece of the largest size. A connection that would need more must go.
struct FrameBudget {
    size_t own = 64 * 1024;
    size_t shared = 64 * 1024 * 1024;
    size_t perConnection = kPacketHeaderSize + kMaxPacketPayload;
    size_t drawn = 0;  // of the shared budget, now
};

// What one connection has received but not yet handed on: the tail of an incomplete
// packet or command, kept between reads, its memory counted against the budget.
class PacketStream {
public:
    explicit PacketStream(FrameBudget& budget) : m_Budget(budget) {}
    ~PacketStream() { Clear(); }
    PacketStream(const PacketStream&) = delete;
    PacketStream& operator=(const PacketStream&) = delete;

    // The bytes to split: the kept tail with the new bytes appended, or the new bytes
    // alone when nothing is kept (no copy then). Null when the memory for them cannot be
    // had; nothing is kept then.
    const uint8_t* Join(const uint8_t* data, int n, int* total);
    // After splitting: keeps the last `left` bytes of what Join gave (they begin an
    // incomplete piece) and drops the rest. False when keeping them would pass the
    // budget: then nothing is kept, and the connection must be dropped.
    bool Keep(const uint8_t* joined, int total, int left);
    bool Empty() const { return m_Tail.empty(); }
    // Drops what is kept and gives its memory back.
    void Clear();
    // The memory the tail holds.
    size_t Held() const { return m_Tail.capacity(); }

private:
    // What a tail of this capacity draws from the shared budget.
    size_t Draw(size_t capacity) const { return capacity > m_Budget.own ? capacity - m_Budget.own : 0; }
    bool Affordable(size_t capacity) const;
    void Account();

    FrameBudget& m_Budget;
    std::vector<uint8_t> m_Tail;
    size_t m_Drawn = 0;  // what this stream draws from the shared budget
};
