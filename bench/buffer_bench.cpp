// Byte streams through the buffer formats: one-byte writes and reads into a
// fast and a fixed buffer, appends that grow a buffer from one byte, wide
// writes, and the MD5 of a large buffer. Prints nanoseconds per operation.
// Usage: bench_buffer [bytes]
#include "foundation/timing.h"
#include "script/buffer.h"

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// Storing results in a volatile keeps the compiler from discarding loops whose output nothing else
// uses.
volatile double g_sink;

void Report(const char* what, int operations, const std::function<void()>& work)
{
    uint64_t from = Timing_Time();
    work();
    uint64_t to = Timing_Time();
    double seconds = static_cast<double>(to - from) / 1e6;
    std::printf("%-34s %10.2f ns/op  (%d ops, %.3f s)\n", what, seconds * 1e9 / operations, operations, seconds);
}

// The write pass must come first, because the read pass sums the bytes it left behind.
void BytesThrough(IBuffer& buffer, int n, const char* writes, const char* reads)
{
    RValue value(0.0);
    Report(writes, n, [&] {
        buffer.Seek(eBuffer_Start, 0);
        buffer.m_Position = 0;
        for (int i = 0; i < n; ++i) {
            // The mask keeps each value within a byte, 0 to 255, so i = 300 writes 44.
            value.real = i & 0xFF;
            buffer.Write(eBuffer_U8, &value);
        }
    });
    Report(reads, n, [&] {
        buffer.Seek(eBuffer_Start, 0);
        double sum = 0;
        for (int i = 0; i < n; ++i) {
            buffer.Read(eBuffer_U8, &value);
            sum += value.real;
        }
        g_sink = sum;
    });
}

}  // namespace

int main(int argc, char** argv)
{
    const int n = argc > 1 ? std::atoi(argv[1]) : 1 << 24;
    Timing_Init();

    Buffer_Fast fast(n, eBuffer_Format_Fast, 1);
    BytesThrough(fast, n, "fast u8 write", "fast u8 read");
    Buffer_Standard fixed(n, eBuffer_Format_Fixed, 1);
    BytesThrough(fixed, n, "fixed u8 write", "fixed u8 read");

    // The buffer is built inside the timed work, so its construction, every growth and its
    // destruction count towards the result.
    Report("grow u8 append from 1 byte", n, [&] {
        Buffer_Standard grow(1, eBuffer_Format_Grow, 1);
        RValue value(7.0);
        for (int i = 0; i < n; ++i) grow.Write(eBuffer_U8, &value);
        g_sink = grow.m_Size;
    });
    // Eight bytes per append, so n / 8 appends write about as many bytes as the u8 case above.
    Report("grow f64 append from 1 byte", n / 8, [&] {
        Buffer_Standard grow(1, eBuffer_Format_Grow, 8);
        RValue value(0.5);
        for (int i = 0; i < n / 8; ++i) grow.Write(eBuffer_F64, &value);
        g_sink = grow.m_Size;
    });
    // 1000 bytes hold 250 four-byte values, so a default run of 4194304 writes passes the end
    // thousands of times.
    Report("wrap s32 write (size 1000, align 4)", n / 4, [&] {
        Buffer_Standard wrap(1000, eBuffer_Format_Wrap, 4);
        RValue value(-3.0);
        for (int i = 0; i < n / 4; ++i) wrap.Write(eBuffer_S32, &value);
        g_sink = wrap.m_Position;
    });
    // One digest call covers the buffer the fixed case filled; dividing by n turns its time into a
    // cost per byte.
    Report("md5 per byte", n, [&] {
        RValue digest;
        fixed.MD5(&digest, 0, -1);
        digest.Free();
    });
    return 0;
}
