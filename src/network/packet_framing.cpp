// Splitting received bytes into script packets and debugger commands.
#include "network/packet_framing.h"

#include <algorithm>
#include <cstring>
#include <new>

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

// Every allocation of a tail is checked against the budget first, and one the system
// refuses all the same is a refusal too, never an exception.
const uint8_t* PacketStream::Join(const uint8_t* data, int n, int* total)
{
    *total = n;
    if (m_Tail.empty()) return data;
    if (n > 0) {
        const size_t needed = m_Tail.size() + static_cast<size_t>(n);
        try {
            // Room grows by doubling, but never past one whole piece unless this read
            // needs it; Keep gives back what the split leaves unused.
            if (needed > m_Tail.capacity())
                m_Tail.reserve(std::max(needed, std::min(2 * m_Tail.capacity(), m_Budget.perConnection)));
            m_Tail.insert(m_Tail.end(), data, data + n);
        } catch (const std::bad_alloc&) {
            Clear();
            return nullptr;
        }
    }
    *total = static_cast<int>(m_Tail.size());
    return m_Tail.data();
}

bool PacketStream::Keep(const uint8_t* joined, int total, int left)
{
    if (left <= 0) {
        Clear();
        return true;
    }
    const size_t keep = static_cast<size_t>(left);
    try {
        if (keep > m_Budget.perConnection) {
            Clear();
            return false;
        }
        if (!m_Tail.empty() && joined == m_Tail.data()) {
            m_Tail.erase(m_Tail.begin(), m_Tail.begin() + (total - left));
            // A read that finished pieces and began another may leave far more room than
            // the rest needs.
            const size_t room = m_Tail.capacity();
            if (room > m_Budget.perConnection || (room > m_Budget.own && room > 2 * keep)) m_Tail.shrink_to_fit();
        } else {
            if (!Affordable(keep)) {
                Clear();
                return false;
            }
            m_Tail.assign(joined + (total - left), joined + total);
        }
    } catch (const std::bad_alloc&) {
        Clear();
        return false;
    }
    if (!Affordable(m_Tail.capacity())) {
        Clear();
        return false;
    }
    Account();
    return true;
}

void PacketStream::Clear()
{
    m_Tail.clear();
    if (m_Tail.capacity() > m_Budget.own) std::vector<uint8_t>().swap(m_Tail);
    Account();
}

bool PacketStream::Affordable(size_t capacity) const
{
    const size_t draw = Draw(capacity);
    return draw <= m_Drawn || m_Budget.drawn - m_Drawn + draw <= m_Budget.shared;
}

void PacketStream::Account()
{
    const size_t draw = Draw(m_Tail.capacity());
    m_Budget.drawn = m_Budget.drawn - m_Drawn + draw;
    m_Drawn = draw;
}
