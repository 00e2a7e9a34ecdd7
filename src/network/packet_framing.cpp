// Splitting received bytes into script packets and debugger commands.
#include "network/packet_framing.h"

#include <cstring>

uint32_t ReadWord(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

void WriteWord(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

void AppendWord(std::vector<uint8_t>& out, uint32_t value)
{
    uint8_t word[4];
    WriteWord(word, value);
    out.insert(out.end(), word, word + 4);
}

namespace {

// Whether the n bytes (fewer than 8) are the start of the two header words tag, size.
bool StartsHeader(const uint8_t* data, int n, uint32_t tag, uint32_t size)
{
    uint8_t header[8];
    WriteWord(header, tag);
    WriteWord(header + 4, size);
    return std::memcmp(data, header, static_cast<size_t>(n)) == 0;
}

Chunk Make(Chunk::Kind kind, const uint8_t* data, int size, int consumed)
{
    Chunk c;
    c.kind = kind;
    c.data = data;
    c.size = size;
    c.consumed = consumed;
    return c;
}

Chunk RawRest(const uint8_t* data, int n) { return Make(Chunk::Raw, data, n, n); }

Chunk FramedPacket(const uint8_t* data, int n, bool stream)
{
    if (n < 12) return stream ? Make(Chunk::Incomplete, data, 0, 0) : RawRest(data, n);
    const uint32_t length = ReadWord(data + 8);
    if (length > kMaxPacketPayload) return RawRest(data, n);
    if (uint64_t(length) + 12 <= uint64_t(n)) return Make(Chunk::Packet, data + 12, int(length), int(length) + 12);
    return stream ? Make(Chunk::Incomplete, data, 0, 0) : RawRest(data, n);
}

Chunk DebuggerCommand(const uint8_t* data, int n)
{
    if (n < 16) return Make(Chunk::Incomplete, data, 0, 0);
    uint32_t length = kDebuggerCommandSize;
    if (ReadWord(data + 8) == kDebuggerWatchCommand) {
        length = ReadWord(data + 12);
        // The watch list starts after the count word.
        if (length < 20 || length > kMaxDebuggerCommand) return Make(Chunk::Oversized, data, n, n);
    }
    if (uint64_t(length) > uint64_t(n)) return Make(Chunk::Incomplete, data, 0, 0);
    return Make(Chunk::Command, data, int(length), int(length));
}

}  // namespace

Chunk NextChunk(const uint8_t* data, int n, bool stream, bool debuggerLink)
{
    if (n <= 0) return Make(Chunk::Raw, data, 0, 0);
    if (n < 8) {
        if (stream && StartsHeader(data, n, kPacketTag, kPacketHeaderSize)) return Make(Chunk::Incomplete, data, 0, 0);
        if (stream && debuggerLink && StartsHeader(data, n, kDebuggerTag, kDebuggerCommandSize))
            return Make(Chunk::Incomplete, data, 0, 0);
        return RawRest(data, n);
    }
    const uint32_t tag = ReadWord(data), size = ReadWord(data + 4);
    if (tag == kPacketTag && size == kPacketHeaderSize) return FramedPacket(data, n, stream);
    if (debuggerLink && stream && tag == kDebuggerTag && size == kDebuggerCommandSize) return DebuggerCommand(data, n);
    return RawRest(data, n);
}

const uint8_t* PacketStream::Join(const uint8_t* data, int n, int* total)
{
    if (m_Tail.empty()) {
        *total = n;
        return data;
    }
    m_Tail.insert(m_Tail.end(), data, data + n);
    *total = static_cast<int>(m_Tail.size());
    return m_Tail.data();
}

void PacketStream::Keep(const uint8_t* joined, int total, int left)
{
    if (left <= 0) {
        m_Tail.clear();
        return;
    }
    if (!m_Tail.empty() && joined == m_Tail.data()) {
        m_Tail.erase(m_Tail.begin(), m_Tail.begin() + (total - left));
        return;
    }
    m_Tail.assign(joined + (total - left), joined + total);
}
