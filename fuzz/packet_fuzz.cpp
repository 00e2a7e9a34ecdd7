// Bytes from the network: the first byte says whether they came on a stream and on a
// debugger link, and where they are cut into the reads that arrive; the rest is split
// into packets as a connection splits what it receives. A piece that reaches outside the
// bytes it was cut from is a finding.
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
    PacketStream received;
    for (size_t at = 1; at < size; at += readSize) {
        const int n = int(std::min(readSize, size - at));
        int total = n;
        const uint8_t* bytes = stream ? received.Join(data + at, n, &total) : data + at;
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
        if (stream) received.Keep(bytes, total, total - used);
    }
    return 0;
}
