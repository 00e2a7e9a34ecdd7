// Bytes from the network: the first byte says whether they came on a stream and on a
// debugger link, and where they are cut into the reads that arrive; the rest is split
// into packets as a connection splits what it receives, its tail kept within a small
// budget. A piece that reaches outside the bytes it was cut from, or a tail the budget
// does not count as it holds it, is a finding.
#include "fuzz_target.h"
#include "network/packet_framing.h"

#include <algorithm>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20)) return 0;
    const bool stream = data[0] & 1, debuggerLink = data[0] & 2;
    const size_t readSize = size_t(data[0] >> 2) + 1;
    // A small budget, so that inputs of a few kilobytes reach its refusals.
    FrameBudget budget;
    budget.own = 1024;
    budget.shared = 4096;
    PacketStream received(budget);
    auto accounted = [&] {
        const size_t held = received.Held();
        return budget.drawn == (held > budget.own ? held - budget.own : 0) && budget.drawn <= budget.shared;
    };
    for (size_t at = 1; at < size; at += readSize) {
        const int n = int(std::min(readSize, size - at));
        int total = n;
        const uint8_t* bytes = stream ? received.Join(data + at, n, &total) : data + at;
        if (bytes == nullptr) return 0;
        int used = 0;
        while (used < total) {
            const Chunk piece = NextChunk(bytes + used, total - used, stream, debuggerLink);
            if (piece.kind == Chunk::Incomplete || piece.consumed == 0) break;
            if (piece.kind == Chunk::Oversized) {
                received.Clear();
                return 0;
            }
            if (piece.consumed < 0 || piece.consumed > total - used || piece.size < 0 ||
                (piece.size > 0 && (piece.data < bytes + used || piece.data + piece.size > bytes + total)))
                __builtin_trap();
            used += piece.consumed;
        }
        // A refused tail leaves nothing kept; a kept one is what the budget counts.
        if (stream && !received.Keep(bytes, total, total - used)) {
            if (!received.Empty() || budget.drawn != 0) __builtin_trap();
            return 0;
        }
        if (!accounted()) __builtin_trap();
    }
    return 0;
}
