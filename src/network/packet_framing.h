// The script network protocol on the wire: the 12-byte packet header, the connect
// handshake, the debugger command header, and the splitting of received bytes into
// packets, which keeps an incomplete packet of a stream until the rest arrives.
#pragma once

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

// What one connection has received but not yet handed on: the tail of an incomplete
// packet or command, kept between reads.
class PacketStream {
public:
    // The bytes to split: the kept tail with the new bytes appended, or the new bytes
    // alone when nothing is kept (no copy then).
    const uint8_t* Join(const uint8_t* data, int n, int* total);
    // After splitting: keeps the last `left` bytes of what Join gave (they begin an
    // incomplete piece) and drops the rest.
    void Keep(const uint8_t* joined, int total, int left);
    bool Empty() const { return m_Tail.empty(); }
    void Clear() { m_Tail.clear(); }

private:
    std::vector<uint8_t> m_Tail;
};
