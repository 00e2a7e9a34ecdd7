// How received bytes split into packets, raw data and debugger commands, on a stream and
// in a datagram, and how a stream keeps what has arrived of a packet between reads.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "network/packet_framing.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Frame(const std::string& payload, uint32_t declared)
{
    Bytes b;
    AppendWord(b, kPacketTag);
    AppendWord(b, kPacketHeaderSize);
    AppendWord(b, declared);
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}
Bytes Frame(const std::string& payload) { return Frame(payload, uint32_t(payload.size())); }

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Command(uint32_t number, uint32_t word3, size_t size)
{
    Bytes b;
    AppendWord(b, kDebuggerTag);
    AppendWord(b, kDebuggerCommandSize);
    AppendWord(b, number);
    AppendWord(b, word3);
    b.resize(size, 0);
    return b;
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Every piece of the bytes, as text: "packet:one", "raw:<n>", "command:<n>", "wait:<n>", "oversized".
std::vector<std::string> Split(const Bytes& bytes, bool stream, bool debugger)
{
    std::vector<std::string> pieces;
    int at = 0;
    const int n = static_cast<int>(bytes.size());
    while (at < n) {
        const Chunk c = NextChunk(bytes.data() + at, n - at, stream, debugger);
        switch (c.kind) {
        case Chunk::Packet: pieces.push_back("packet:" + std::string(c.data, c.data + c.size)); break;
        case Chunk::Raw: pieces.push_back("raw:" + std::to_string(c.size)); break;
        case Chunk::Command: pieces.push_back("command:" + std::to_string(c.size)); break;
        case Chunk::Incomplete: pieces.push_back("wait:" + std::to_string(n - at)); return pieces;
        case Chunk::Oversized: pieces.push_back("oversized"); return pieces;
        }
        if (c.consumed <= 0) break;
        at += c.consumed;
    }
    return pieces;
}

struct SplitCase {
    const char* what;
    Bytes bytes;
    bool stream, debugger;
    std::vector<std::string> pieces;
};

TEST(PacketFraming, SplitsReceivedBytesByTheTable)
{
    const Bytes cut = Frame("split");
    const SplitCase cases[] = {
        {"two packets in one read", Join({Frame("one"), Frame("two")}), true, false, {"packet:one", "packet:two"}},
        {"an empty payload", Join({Frame(""), Frame("x")}), true, false, {"packet:", "packet:x"}},
        {"bytes without a header", Text("hello"), true, false, {"raw:5"}},
        {"a packet, then bytes without a header", Join({Frame("a"), Text("xyz")}), true, false, {"packet:a", "raw:3"}},
        {"bytes without a header, then a packet", Join({Text("xyz"), Frame("a")}), true, false, {"raw:16"}},
        {"a stream waits for the rest of a header", Bytes(cut.begin(), cut.begin() + 5), true, false, {"wait:5"}},
        {"and for the rest of a payload", Bytes(cut.begin(), cut.end() - 1), true, false, {"wait:16"}},
        {"a datagram cut short is raw data", Bytes(cut.begin(), cut.end() - 1), false, false, {"raw:16"}},
        {"a datagram's cut header too", Bytes(cut.begin(), cut.begin() + 5), false, false, {"raw:5"}},
        {"a declared length past any packet", Frame("big", kMaxPacketPayload + 1), true, false, {"raw:15"}},
        {"short bytes that start no header", Text("abc"), true, false, {"raw:3"}},
        {"a debugger command on a link", Join({Command(1, 0, 44), Frame("p")}), true, true, {"command:44", "packet:p"}},
        {"the same bytes elsewhere", Command(1, 0, 44), true, false, {"raw:44"}},
        {"a watch list with its own length", Command(9, 60, 60), true, true, {"command:60"}},
        {"a watch list still arriving", Command(9, 60, 44), true, true, {"wait:44"}},
        {"a watch list too long for any command", Command(9, kMaxDebuggerCommand + 1, 44), true, true, {"oversized"}},
        {"a watch list shorter than its header", Command(9, 12, 44), true, true, {"oversized"}},
    };
    for (const SplitCase& c : cases) EXPECT_EQ(Split(c.bytes, c.stream, c.debugger), c.pieces) << c.what;
}

TEST(PacketFraming, AStreamReassemblesAPacketFedAByteAtATime)
{
    const Bytes all = Join({Frame("first"), Frame(std::string(70000, 'z')), Text("")});
    FrameBudget budget;
    PacketStream stream(budget);
    std::vector<std::string> packets;
    for (uint8_t byte : all) {
        int total = 0;
        const uint8_t* bytes = stream.Join(&byte, 1, &total);
        int at = 0;
        for (;;) {
            const Chunk c = NextChunk(bytes + at, total - at, true, false);
            if (at == total || c.kind == Chunk::Incomplete) break;
            ASSERT_EQ(c.kind, Chunk::Packet);
            packets.push_back(std::string(c.data, c.data + c.size));
            at += c.consumed;
        }
        stream.Keep(bytes, total, total - at);
    }
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0], "first");
    EXPECT_EQ(packets[1], std::string(70000, 'z'));
    EXPECT_TRUE(stream.Empty());
    EXPECT_EQ(budget.drawn, 0u);
}

// Keeps the last `left` of n bytes, as after a split that ends in an incomplete piece.
bool KeepTail(PacketStream& stream, size_t n, size_t left)
{
    const Bytes bytes(n, 'b');
    int total = 0;
    const uint8_t* joined = stream.Join(bytes.data(), int(n), &total);
    return joined != nullptr && stream.Keep(joined, total, int(left));
}

TEST(PacketFraming, TheStreamsOfAllConnectionsShareOneBudgetBeyondTheirOwnBytes)
{
    FrameBudget budget;
    budget.own = 100;
    budget.shared = 300;
    budget.perConnection = 1000;
    auto a = std::make_unique<PacketStream>(budget);
    PacketStream b(budget), c(budget);
    EXPECT_TRUE(KeepTail(*a, 500, 250));  // 150 beyond its own
    EXPECT_EQ(budget.drawn, 150u);
    EXPECT_TRUE(KeepTail(b, 250, 250));  // 150 more: the budget is all drawn
    EXPECT_EQ(budget.drawn, 300u);
    // What a connection keeps of its own never waits for the budget.
    EXPECT_TRUE(KeepTail(c, 100, 100));
    // One byte more than its own is refused, and the connection keeps nothing.
    EXPECT_FALSE(KeepTail(c, 1, 101));
    EXPECT_TRUE(c.Empty());
    EXPECT_FALSE(KeepTail(c, 101, 101));
    EXPECT_TRUE(c.Empty());
    EXPECT_EQ(budget.drawn, 300u);
    // Finishing the piece gives back what it drew; a stream that goes gives back the rest.
    int total = 0;
    const uint8_t* joined = b.Join(nullptr, 0, &total);
    ASSERT_EQ(total, 250);
    EXPECT_TRUE(b.Keep(joined, total, 0));
    EXPECT_EQ(budget.drawn, 150u);
    a.reset();
    EXPECT_EQ(budget.drawn, 0u);
    // Never more than one whole piece of the largest size, budget or not.
    budget.shared = 10000;
    EXPECT_FALSE(KeepTail(c, 1001, 1001));
    EXPECT_TRUE(KeepTail(c, 1000, 1000));
    EXPECT_FALSE(KeepTail(c, 1, 1001));
    EXPECT_TRUE(c.Empty());
    EXPECT_EQ(budget.drawn, 0u);
}

}  // namespace
