// Buffer classes: alignment, wrapping and growth, every typed write and read,
// peek, poke, seek, resize, the fast format, and the bulk operations (copy,
// fill, digests, Base64, files).
#include "script/buffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "foundation/file_fixture.h"

namespace {

// Lists the block in memory order, which for a wrapping buffer is not the order of the stream.
// Ints are used so that a failed comparison prints numbers, not characters.
std::vector<int> Bytes(const IBuffer& b) { return std::vector<int>(b.m_pData, b.m_pData + b.m_Size); }

// Passes the status through. Across these tests 0 means stored, -1 a type that can't be written,
// -2 no room, and -4 a type the fast format refuses; reads add -3 for past the end.
int Write(IBuffer& b, eBuffer_Type type, double v)
{
    RValue value(v);
    return b.Write(type, &value);
}

int WriteText(IBuffer& b, const char* text)
{
    RValue value = RValue::String(text);
    int status = b.Write(eBuffer_String, &value);
    // The value owns its text and the buffer has its own bytes by now, so it is freed here
    // whatever the status was.
    value.Free();
    return status;
}

// Hands back the number and, if asked, the status. A failed read gives 0, so a test that must tell
// it from a stored 0 has to look at the status.
double Read(IBuffer& b, eBuffer_Type type, int* status = nullptr)
{
    RValue value;
    int s = b.Read(type, &value);
    if (status) *status = s;
    double v = value.GetReal();
    value.Free();
    return v;
}

double Peek(IBuffer& b, int offset, eBuffer_Type type)
{
    // Starts at 99, so a peek that failed without setting its result would show up. The tests
    // expect 0 in that case.
    RValue value(99.0);
    b.Peek(offset, type, &value);
    return value.GetReal();
}

// Drops the status, so callers check the bytes afterwards to see whether the poke took effect.
void Poke(IBuffer& b, int offset, eBuffer_Type type, double v)
{
    RValue value(v);
    b.Poke(offset, type, &value);
}

// A buffer of exactly the bytes of the text.
std::unique_ptr<Buffer_Standard> Holding(const char* text, int format)
{
    // The length leaves out the closing zero, so a string read from this buffer runs into its end.
    // The bytes are copied in directly and the position stays at 0.
    int n = static_cast<int>(std::strlen(text));
    auto buffer = std::make_unique<Buffer_Standard>(n, format, 1);
    std::memcpy(buffer->m_pData, text, n);
    return buffer;
}

// Treats a missing text as empty and frees the value, so the caller can use the same RValue for
// its next result.
std::string Text(RValue& value)
{
    std::string s = value.GetString() ? value.GetString() : "";
    value.Free();
    return s;
}

TEST(BufferAlignment, PositionsAlignOnTheStream)
{
    // The seek may stop at 1, but the write first moves up to the next multiple of 4. Two bytes
    // from 4 leave the position at 6.
    Buffer_Standard b(16, eBuffer_Format_Fixed, 4);
    b.Seek(eBuffer_Start, 1);
    EXPECT_EQ(Write(b, eBuffer_S16, -2), 0);
    EXPECT_EQ(b.m_Position, 6);
    EXPECT_EQ(Peek(b, 4, eBuffer_S16), -2);

    Buffer_Standard bytes(16, eBuffer_Format_Fixed, 4);
    // Alignment applies to single bytes too: the writes go to 0, 4 and 8, with the places between
    // them skipped.
    for (int v : {7, 8, 9}) Write(bytes, eBuffer_U8, v);
    EXPECT_EQ(bytes.m_pData[0], 7);
    EXPECT_EQ(bytes.m_pData[4], 8);
    EXPECT_EQ(bytes.m_pData[8], 9);
    // Reads must align in the same way as writes, or they would return the gaps. The first leaves
    // the position at 1, so the second starts at 4.
    bytes.Seek(eBuffer_Start, 0);
    EXPECT_EQ(Read(bytes, eBuffer_U8), 7);
    EXPECT_EQ(Read(bytes, eBuffer_U8), 8);  // from 4
    EXPECT_EQ(bytes.m_Position, 5);
    // Alignment is rounded up to a power of two and capped.
    EXPECT_EQ(Buffer_Standard(4, 0, 3).m_Alignment, 4);
    EXPECT_EQ(Buffer_Standard(4, 0, 0).m_Alignment, 1);
    EXPECT_EQ(Buffer_Standard(4, 0, 5000).m_Alignment, 1024);
    // The alignment also holds for the address of the block itself, not only for positions inside
    // it.
    Buffer_Standard aligned(4, 0, 64);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned.m_pData) % 64, 0u);
}

TEST(BufferWrap, WritesCrossTheEndAndKeepTheStreamAligned)
{
    // Ten is not a multiple of 4, so places in the block and alignment of the stream drift apart
    // after the first turn.
    Buffer_Standard b(10, eBuffer_Format_Wrap, 4);
    EXPECT_EQ(Write(b, eBuffer_S32, 0x11111111), 0);
    EXPECT_EQ(Write(b, eBuffer_S32, 0x22222222), 0);
    // Starts at 8 with only two places left, so its bytes go to 8, 9, 0 and 1.
    EXPECT_EQ(Write(b, eBuffer_S32, 0x04030201), 0);
    EXPECT_EQ(b.m_pData[8], 1);
    EXPECT_EQ(b.m_pData[9], 2);
    EXPECT_EQ(b.m_pData[0], 3);
    EXPECT_EQ(b.m_pData[1], 4);
    EXPECT_EQ(b.m_Position, 2);
    // The offset remembers how far the stream is off the alignment at place 0. Place 0 is now
    // stream byte 10, and 10 modulo 4 is 2.
    EXPECT_EQ(b.m_WrapOffset, 2);
    // Position 2 plus the wrap offset 2 is 4, already aligned, so the value goes to places 2 to 5.
    // Aligning the bare position would have skipped to 4.
    EXPECT_EQ(Write(b, eBuffer_S32, 0x08070605), 0);
    EXPECT_EQ(Bytes(b)[2], 5);
    EXPECT_EQ(Bytes(b)[5], 8);
    EXPECT_EQ(b.m_Position, 6);

    // Reading back from the start follows the same stream.
    b.Seek(eBuffer_Start, 8);
    // The seek from the start has to clear the wrap offset. Had it stayed at 2, place 8 would
    // count as 10 and the read would skip ahead before starting.
    EXPECT_EQ(Read(b, eBuffer_S32), 0x04030201);
    EXPECT_EQ(b.m_Position, 2);
    EXPECT_EQ(Read(b, eBuffer_S32), 0x08070605);

    // A byte that fills the last place wraps the position at once.
    Buffer_Standard small(3, eBuffer_Format_Wrap, 1);
    // The fourth byte overwrites the first and leaves the position at 1.
    for (int v : {1, 2, 3, 4}) Write(small, eBuffer_U8, v);
    EXPECT_EQ(Bytes(small), (std::vector<int>{4, 2, 3}));
    EXPECT_EQ(small.m_Position, 1);
    // Peek and poke wrap their offsets.
    Poke(small, 5, eBuffer_U16, 0x0A0B);
    // Offset 5 in three places is 2, so the low byte 0x0B goes there and the high byte 0x0A wraps
    // to 0.
    EXPECT_EQ(Bytes(small), (std::vector<int>{0x0A, 2, 0x0B}));
    EXPECT_EQ(Peek(small, 2, eBuffer_U16), 0x0A0B);
}

TEST(BufferGrow, FixedRefusesGrowDoubles)
{
    Buffer_Standard fixed(4, eBuffer_Format_Fixed, 1);
    EXPECT_EQ(Write(fixed, eBuffer_U32, 1), 0);
    EXPECT_EQ(Write(fixed, eBuffer_U8, 2), -2);

    // A U32 that ends exactly at the size leaves the buffer at 4 bytes. Only the next write, which
    // has no room, doubles it to 8.
    Buffer_Standard grow(4, eBuffer_Format_Grow, 1);
    EXPECT_EQ(Write(grow, eBuffer_U32, 1), 0);
    EXPECT_EQ(grow.m_Size, 4);
    EXPECT_EQ(grow.m_Position, 4);
    EXPECT_EQ(Write(grow, eBuffer_U8, 2), 0);
    EXPECT_EQ(grow.m_Size, 8);
    EXPECT_EQ(Bytes(grow), (std::vector<int>{1, 0, 0, 0, 2, 0, 0, 0}));

    Buffer_Standard wide(4, eBuffer_Format_Grow, 1);
    EXPECT_EQ(Write(wide, eBuffer_F64, 1.5), 0);
    EXPECT_EQ(wide.m_Size, 8);

    // Single bytes differ from the U32 above: the one that fills the last place already enlarges
    // the buffer, before anything more is written.
    Buffer_Standard bytes(4, eBuffer_Format_Grow, 1);
    for (int i = 0; i < 4; ++i) Write(bytes, eBuffer_U8, i);
    EXPECT_EQ(bytes.m_Size, 8);

    // The text needs four bytes with its closing zero. It is refused as a whole, with no part of
    // it written and the position unmoved.
    Buffer_Standard three(3, eBuffer_Format_Fixed, 1);
    EXPECT_EQ(WriteText(three, "abc"), -2);
    EXPECT_EQ(three.m_Position, 0);

    // An empty growing buffer (as a load starts) still takes writes.
    Buffer_Standard empty;
    // Doubling a size of 0 would stay at 0, so growth needs another starting point. One byte and
    // the four of "xyz" need at least 5.
    EXPECT_EQ(Write(empty, eBuffer_U8, 5), 0);
    EXPECT_EQ(WriteText(empty, "xyz"), 0);
    EXPECT_GE(empty.m_Size, 5);
    empty.Seek(eBuffer_Start, 0);
    EXPECT_EQ(Read(empty, eBuffer_U8), 5);
}

// A value as written, what it must read back as after conversion to the type, and the bytes it
// takes up.
struct TypedCase {
    eBuffer_Type type;
    double written;
    double readBack;
    int width;
};

TEST(BufferTypes, EveryTypeWritesAndReadsLittleEndian)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Fractions are cut towards zero, and narrow types keep the low bits: 300 is 0x12C, which
    // leaves 0x2C or 44, and 40000 as S16 is 40000 - 65536 = -25536. S32 turns NaN and anything
    // out of range into -2147483648, while U32 covers its full range and makes NaN 0. Bool is true
    // only above 0.5.
    const TypedCase cases[] = {
        {eBuffer_U8, 200, 200, 1},
        {eBuffer_U8, 300, 44, 1},
        {eBuffer_U8, -1, 255, 1},
        {eBuffer_U8, 2.9, 2, 1},
        {eBuffer_U8, nan, 0, 1},
        {eBuffer_S8, 200, -56, 1},
        {eBuffer_S8, -2.9, -2, 1},
        {eBuffer_U16, 65535, 65535, 2},
        {eBuffer_U16, -1, 65535, 2},
        {eBuffer_U16, 1e10, 0, 2},  // out of range: 0x80000000, low 16 bits
        {eBuffer_S16, 40000, -25536, 2},
        {eBuffer_U32, -1, 4294967295.0, 4},
        {eBuffer_U32, 4294967295.0, 4294967295.0, 4},
        {eBuffer_U32, nan, 0, 4},
        {eBuffer_S32, -5.7, -5, 4},
        {eBuffer_S32, 3e9, -2147483648.0, 4},
        {eBuffer_S32, nan, -2147483648.0, 4},
        {eBuffer_S32, -1e300, -2147483648.0, 4},
        {eBuffer_F32, 0.1, static_cast<double>(0.1f), 4},
        {eBuffer_F64, 0.1, 0.1, 8},
        {eBuffer_Bool, 0.5, 0, 1},
        {eBuffer_Bool, 0.51, 1, 1},
        {eBuffer_Bool, nan, 0, 1},
        {eBuffer_Bool, 7, 1, 1},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " value " << c.written);
        // A fresh buffer for each case, so the position after the write equals the width. Peek and
        // Read must then decode the same bytes to the same value.
        Buffer_Standard b(8, eBuffer_Format_Fixed, 1);
        EXPECT_EQ(Write(b, c.type, c.written), 0);
        EXPECT_EQ(b.m_Position, c.width);
        EXPECT_EQ(IBuffer::SizeOf(c.type), c.width);
        EXPECT_EQ(Peek(b, 0, c.type), c.readBack);
        b.Seek(eBuffer_Start, 0);
        int status = 1;
        EXPECT_EQ(Read(b, c.type, &status), c.readBack);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(b.m_Position, c.width);
    }
    Buffer_Standard order(4, eBuffer_Format_Fixed, 1);
    Write(order, eBuffer_U32, 0x01020304);
    EXPECT_EQ(Bytes(order), (std::vector<int>{4, 3, 2, 1}));

    // A bool byte reads back as stored, not folded to 0 or 1.
    Buffer_Standard flag(1, eBuffer_Format_Fixed, 1);
    Poke(flag, 0, eBuffer_U8, 9);
    EXPECT_EQ(Read(flag, eBuffer_Bool), 9);
}

TEST(BufferTypes, StringsF16AndUnknownTypes)
{
    Buffer_Standard b(16, eBuffer_Format_Fixed, 1);
    EXPECT_EQ(WriteText(b, "hi"), 0);
    EXPECT_EQ(b.m_Position, 3);
    // F16 has a width of 2 but can't be written. The write is refused with room to spare and
    // doesn't move the position, while the read below does move it.
    EXPECT_EQ(Write(b, eBuffer_F16, 1.0), -1);
    EXPECT_EQ(b.m_Position, 3);
    EXPECT_EQ(Write(b, static_cast<eBuffer_Type>(12), 1.0), -1);
    EXPECT_EQ(IBuffer::SizeOf(eBuffer_String), 0);
    EXPECT_EQ(IBuffer::SizeOf(eBuffer_F16), 2);
    EXPECT_EQ(IBuffer::SizeOf(static_cast<eBuffer_Type>(0)), 0);

    b.Seek(eBuffer_Start, 0);
    RValue value;
    EXPECT_EQ(b.Read(eBuffer_String, &value), 0);
    EXPECT_EQ(Text(value), "hi");
    EXPECT_EQ(b.m_Position, 3);
    int status = 0;
    EXPECT_EQ(Read(b, eBuffer_F16, &status), 0);  // consumes its two bytes
    EXPECT_EQ(status, -1);
    EXPECT_EQ(b.m_Position, 5);
    // An unknown type has width 0, so this failed read, unlike the F16 one, leaves the position
    // where it was.
    EXPECT_EQ(Read(b, static_cast<eBuffer_Type>(40), &status), 0);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(b.m_Position, 5);

    // A string without a zero byte before the end ends there, and the
    // position passes one beyond.
    auto cut_ = Holding("xyz", eBuffer_Format_Fixed);
    IBuffer& cut = *cut_;
    EXPECT_EQ(cut.Read(eBuffer_String, &value), 0);
    EXPECT_EQ(Text(value), "xyz");
    EXPECT_EQ(cut.m_Position, 4);
    // The position is already beyond the last byte, so there is no text to return, and the value
    // must not be left as a string.
    EXPECT_EQ(cut.Read(eBuffer_String, &value), -3);
    EXPECT_FALSE(value.IsString());

    // The numbers of a string value and the text of a real are never taken.
    Buffer_Standard kinds(8, eBuffer_Format_Fixed, 1);
    // A string written as S32 stores four zero bytes, not 12. A number written as a string stores
    // just the closing zero, not "A" or "65", which brings the position to 5.
    RValue text = RValue::String("12");
    EXPECT_EQ(kinds.Write(eBuffer_S32, &text), 0);
    text.Free();
    RValue number(65.0);
    EXPECT_EQ(kinds.Write(eBuffer_String, &number), 0);
    EXPECT_EQ(Bytes(kinds), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(kinds.m_Position, 5);
}

TEST(BufferTypes, NullTextsRoundTrip)
{
    Buffer_Standard b(4, eBuffer_Format_Grow, 1);
    // A null text is written as something that reads back as null. The text made of the single
    // byte 4 reads back as null as well, so the two can't be told apart.
    EXPECT_EQ(b.Write(static_cast<const char*>(nullptr)), 0);
    EXPECT_EQ(b.Write("\x04"), 0);
    EXPECT_EQ(b.Write("ok"), 0);
    b.Seek(eBuffer_Start, 0);
    EXPECT_EQ(b.ReadString(), nullptr);
    EXPECT_EQ(b.ReadString(), nullptr);
    // ReadString returns a block that belongs to the caller, who must release it with
    // MemoryManager::Free.
    char* ok = b.ReadString();
    ASSERT_NE(ok, nullptr);
    EXPECT_STREQ(ok, "ok");
    MemoryManager::Free(ok);
    // Nothing left to read: null, and no bytes outside the block are touched.
    Buffer_Standard done(2, eBuffer_Format_Fixed, 1);
    // Set directly, because Seek would stop at the last byte, 1.
    done.m_Position = 2;
    EXPECT_EQ(done.ReadString(), nullptr);
}

TEST(BufferRead, PastTheEndFailsAtTheAlignedPosition)
{
    Buffer_Standard b(6, eBuffer_Format_Fixed, 4);
    // From 1 the read aligns to 4, where four bytes would end at 8 in a buffer of 6. It fails, but
    // the position keeps the aligned value.
    b.Seek(eBuffer_Start, 1);
    int status = 0;
    EXPECT_EQ(Read(b, eBuffer_S32, &status), 0);
    EXPECT_EQ(status, -3);
    EXPECT_EQ(b.m_Position, 4);
    b.m_Position = 6;
    EXPECT_EQ(Read(b, eBuffer_U8, &status), 0);
    EXPECT_EQ(status, -3);
    // Only writes make a buffer grow. A read that lacks bytes fails in this format too.
    Buffer_Standard grow(2, eBuffer_Format_Grow, 1);
    EXPECT_EQ(Read(grow, eBuffer_S32, &status), 0);
    EXPECT_EQ(status, -3);
    EXPECT_EQ(grow.m_Position, 0);
}

TEST(BufferPeekPoke, OffsetsWithoutMovingThePosition)
{
    // The alignment of 4 and the position of 1 are there to show that peek and poke use neither.
    Buffer_Standard b(4, eBuffer_Format_Fixed, 4);
    b.m_Position = 1;
    Poke(b, 0, eBuffer_U8, 200);
    Poke(b, 1, eBuffer_U16, 0x0302);  // no alignment
    Poke(b, 3, eBuffer_U16, 1);       // does not fit: nothing
    Poke(b, -1, eBuffer_U8, 1);
    Poke(b, 0, eBuffer_F16, 1);
    // 0x0302 at offset 1 puts 2 and then 3. Place 3 is still 0, because the U16 that would not fit
    // there was dropped whole, not cut to one byte.
    EXPECT_EQ(Bytes(b), (std::vector<int>{200, 2, 3, 0}));
    EXPECT_EQ(Peek(b, 0, eBuffer_U8), 200);
    EXPECT_EQ(Peek(b, 0, eBuffer_S8), -56);
    EXPECT_EQ(Peek(b, 0, eBuffer_String), 0);
    EXPECT_EQ(Peek(b, 3, eBuffer_U16), 0);
    EXPECT_EQ(Peek(b, -1, eBuffer_U8), 0);
    EXPECT_EQ(Peek(b, 0, eBuffer_F16), 0);
    EXPECT_EQ(b.m_Position, 1);
    // A poked string takes its zero byte and never grows the buffer.
    Buffer_Standard grow(4, eBuffer_Format_Grow, 1);
    RValue text = RValue::String("abc");
    // Three letters and the zero byte fill the four places exactly. From offset 2 the same text
    // would end at 6, and it is refused without writing its first part.
    EXPECT_EQ(grow.Poke(0, eBuffer_String, &text), 0);
    EXPECT_EQ(grow.Poke(2, eBuffer_String, &text), -1);
    text.Free();
    EXPECT_EQ(grow.m_Size, 4);
    EXPECT_EQ(Bytes(grow), (std::vector<int>{'a', 'b', 'c', 0}));
}

TEST(BufferSeek, EveryOriginClamps)
{
    // The highest position a seek can reach here is 9, the last byte, not the size.
    Buffer_Standard b(10, eBuffer_Format_Fixed, 1);
    struct Case {
        eBuffer_Seek origin;
        int offset;
        int expected;
    };
    // The rows share one buffer, so their order matters: the relative ones go from 3 to 7, then
    // stop at 9 and at 0. Offsets from the end count backwards, so 3 gives 9 - 3 = 6 and a
    // negative one stops at 9. The unknown origin starts from position 0, so its 0 doesn't show
    // whether it resets the position or leaves it.
    const Case cases[] = {
        {eBuffer_Start, 3, 3},
        {eBuffer_Relative, 4, 7},
        {eBuffer_Relative, 50, 9},
        {eBuffer_Relative, -50, 0},
        {eBuffer_Start, 99, 9},
        {eBuffer_Start, -1, 0},
        {eBuffer_End, 0, 9},
        {eBuffer_End, 3, 6},
        {eBuffer_End, -4, 9},
        {eBuffer_End, 8, 1},
        {eBuffer_End, 9, 0},
        {eBuffer_End, 500, 0},
        {static_cast<eBuffer_Seek>(7), 2, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(b.Seek(c.origin, c.offset), c.expected) << c.origin << " " << c.offset;

    Buffer_Standard wrap(10, eBuffer_Format_Wrap, 4);
    wrap.Seek(eBuffer_Start, 8);
    // 8 + 5 is 13, which is place 3 after one turn, and the turn adds 10 modulo 4 = 2 to the wrap
    // offset.
    EXPECT_EQ(wrap.Seek(eBuffer_Relative, 5), 3);
    EXPECT_EQ(wrap.m_WrapOffset, 2);
    // Going back over the start, 3 - 5 gives place 8 and takes the offset of that turn away again.
    EXPECT_EQ(wrap.Seek(eBuffer_Relative, -5), 8);
    EXPECT_EQ(wrap.m_WrapOffset, 0);
    // 8 + 25 = 33 makes three turns and ends at 3. The next seek goes back a whole number of
    // turns, so it must end at 3 too.
    EXPECT_EQ(wrap.Seek(eBuffer_Relative, 25), 3);
    EXPECT_EQ(wrap.Seek(eBuffer_Relative, -1000000000), 3);
    // An absolute seek starts the stream afresh, which clears the wrap offset.
    EXPECT_EQ(wrap.Seek(eBuffer_End, 0), 9);
    EXPECT_EQ(wrap.m_WrapOffset, 0);
}

TEST(BufferResize, KeepsBytesAndResetsAPositionBeyond)
{
    Buffer_Standard b(6, eBuffer_Format_Wrap, 4);
    // The second value aligns from 2 to 4 and fills the block, so the position wraps to 0 with
    // offset 6 modulo 4 = 2. The third then counts from 2, aligns to 4 and lands at place 2,
    // between the other two.
    for (int i = 0; i < 3; ++i) Write(b, eBuffer_U16, i + 1);
    EXPECT_EQ(Bytes(b), (std::vector<int>{1, 0, 3, 0, 2, 0}));
    EXPECT_EQ(b.m_WrapOffset, 2);
    EXPECT_EQ(b.m_Position, 4);
    // Growing keeps each byte at its place and adds zeros. Position 4 is still inside, so it and
    // the wrap offset stay as they were.
    b.Resize(8);
    EXPECT_EQ(Bytes(b), (std::vector<int>{1, 0, 3, 0, 2, 0, 0, 0}));
    EXPECT_EQ(b.m_WrapOffset, 2);
    EXPECT_EQ(b.m_Position, 4);
    b.m_Position = 6;
    // Position 6 lies beyond the new size. It goes back to 0 together with the wrap offset, which
    // would otherwise shift the alignment from the start.
    b.Resize(2);
    EXPECT_EQ(b.m_Position, 0);
    EXPECT_EQ(b.m_WrapOffset, 0);
    EXPECT_EQ(Bytes(b), (std::vector<int>{1, 0}));
    // A negative size counts as 0.
    b.Resize(-5);
    EXPECT_EQ(b.m_Size, 0);
    // An empty buffer answers without touching memory.
    EXPECT_EQ(Write(b, eBuffer_U8, 1), -2);
    // This buffer wraps, and a position can't be wrapped within zero places, so each call has to
    // stop before trying.
    EXPECT_EQ(Read(b, eBuffer_U8), 0);
    EXPECT_EQ(Peek(b, 0, eBuffer_U8), 0);
    Poke(b, 0, eBuffer_U8, 1);
    EXPECT_EQ(b.Seek(eBuffer_Relative, 3), 0);

    // Foreign memory is copied into an owned block on resize.
    uint8_t outside[3] = {1, 2, 3};
    // The final false says the buffer doesn't own the array. It must not free it, and the resize
    // has to move to a block of its own and take ownership of that.
    Buffer_Standard view(outside, 3, eBuffer_Format_Fixed, 1, false);
    view.Resize(4);
    EXPECT_TRUE(view.m_OwnsMemory);
    EXPECT_EQ(Bytes(view), (std::vector<int>{1, 2, 3, 0}));
}

TEST(BufferFast, BytesOnlyOneTestEach)
{
    // The alignment of 8 is given but has no effect: the second byte lands at place 1.
    Buffer_Fast b(2, eBuffer_Format_Fast, 8);
    EXPECT_EQ(Write(b, eBuffer_S8, 1), -4);
    // 257 keeps its low byte, 1.
    EXPECT_EQ(Write(b, eBuffer_U8, 257), 0);
    EXPECT_EQ(Write(b, eBuffer_U8, 2), 0);  // no alignment
    // The fast format never grows on a write; the size is still 2 below.
    EXPECT_EQ(Write(b, eBuffer_U8, 3), -2);
    EXPECT_EQ(b.m_Size, 2);
    b.Seek(eBuffer_Start, 0);
    int status = 0;
    EXPECT_EQ(Read(b, eBuffer_U16, &status), 0);
    EXPECT_EQ(status, -4);
    EXPECT_EQ(Read(b, eBuffer_U8), 1);
    EXPECT_EQ(Read(b, eBuffer_U8), 2);
    // Past the end the fast format answers -2 for reads as well, where the standard class gives
    // -3.
    EXPECT_EQ(Read(b, eBuffer_U8, &status), 0);
    EXPECT_EQ(status, -2);
    Poke(b, 1, eBuffer_U8, 9);
    // Offset 2 is outside and the next poke has a type other than U8. Both are dropped, so place 0
    // keeps its 1.
    Poke(b, 2, eBuffer_U8, 9);
    Poke(b, 0, eBuffer_U16, 9);
    EXPECT_EQ(Peek(b, 1, eBuffer_U8), 9);
    EXPECT_EQ(Peek(b, 0, eBuffer_U8), 1);
    EXPECT_EQ(Peek(b, 2, eBuffer_U8), 0);
    EXPECT_EQ(Peek(b, 0, eBuffer_S8), 0);
    // The bulk operations write any type into it.
    RValue v(0x0605);
    // Fill works on the block without the byte-only Write, so a U16 goes in as 5 and 6.
    b.Fill(0, -1, eBuffer_U16, &v, -1, true);
    EXPECT_EQ(Bytes(b), (std::vector<int>{5, 6}));
}

// ---- bulk operations --------------------------------------------------------

TEST(BufferDigests, TestVectorsAndWrappedRanges)
{
    struct Case {
        int format;
        int offset, size;
        const char* md5;
        const char* sha1;
    };
    // A wrapping buffer takes its offset modulo 3 and repeats for as long as the range asks:
    // offset 4 with size 3 digests "bca", and offset 2 with size 7 digests "cabcabc". The fixed
    // format cuts instead, so offset 1 with size 100 is just "bc".
    const Case cases[] = {
        {eBuffer_Format_Fixed, 0, -1, "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {eBuffer_Format_Fixed, 1, 100, "5360af35bde9ebd8f01f492dc059593c",
         "5b2505039ac5af9e197f5dad04113906a9cf9a2a"},  // cut at the end
        {eBuffer_Format_Fixed, -5, 1, "0cc175b9c0f1b6a831c399e269772661",
         "86f7e437faa5a7fce15d1ddcb9eaeaea377667b8"},  // offset clamped
        {eBuffer_Format_Wrap, 4, 3, "b64eab8ce39e013604e243089c687e4f",
         "31428e09ee847e56ed6a08a07d6baff4ce56070c"},  // round the end
        {eBuffer_Format_Wrap, 2, 7, "fa012bd3074984ea8709512ea6c08ad4", "b59d2c8f870f26f1bac93e9a836f9e50009d9459"},
    };
    for (const Case& c : cases) {
        auto b = Holding("abc", c.format);
        RValue r;
        b->MD5(&r, c.offset, c.size);
        EXPECT_EQ(Text(r), c.md5) << c.offset;
        b->SHA1(&r, c.offset, c.size);
        EXPECT_EQ(Text(r), c.sha1) << c.offset;
    }
    Buffer_Standard empty;
    // With no bytes, MD5 leaves the result as it was, so the 5 survives. SHA1 does set it, to the
    // digest of empty input.
    RValue untouched(5.0);
    empty.MD5(&untouched, 0, -1);
    EXPECT_EQ(untouched.GetReal(), 5.0);
    RValue r;
    empty.SHA1(&r, 0, -1);
    EXPECT_EQ(Text(r), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST(BufferBase64, EncodeAndDecodeRanges)
{
    auto b_ = Holding("hello", eBuffer_Format_Wrap);
    IBuffer& b = *b_;
    RValue r;
    b.Base64encode(&r, 0, -1);
    EXPECT_EQ(Text(r), "aGVsbG8=");
    b.Base64encode(&r, 3, 10);  // cut at the end, never wrapped
    EXPECT_EQ(Text(r), "bG8=");

    // The default buffer starts without bytes and grows to exactly the decoded length, so the
    // padding in "YQ==" adds no extra places.
    Buffer_Standard three;
    EXPECT_TRUE(three.Base64decode("YWJj", 0, -1));
    EXPECT_EQ(Bytes(three), (std::vector<int>{'a', 'b', 'c'}));
    Buffer_Standard one;
    EXPECT_TRUE(one.Base64decode("YQ==", 0, -1));
    EXPECT_EQ(Bytes(one), (std::vector<int>{'a'}));
    Buffer_Standard none;
    EXPECT_TRUE(none.Base64decode("", 0, -1));
    EXPECT_EQ(none.m_Size, 0);
    EXPECT_FALSE(none.Base64decode(nullptr, 0, -1));

    Buffer_Standard into(4, eBuffer_Format_Fixed, 1);
    // Only two of the three decoded bytes fit after offset 2. The rest is cut, and the call still
    // counts as a success.
    EXPECT_TRUE(into.Base64decode("YWJj", 2, -1));
    EXPECT_EQ(Bytes(into), (std::vector<int>{0, 0, 'a', 'b'}));
}

TEST(BufferFill, AlignedPlacesStridesAndGaps)
{
    struct Case {
        const char* what;
        int size, format, alignment;
        int offset, range;
        eBuffer_Type type;
        double value;
        int stride;
        bool clear;
        std::vector<int> expected;
    };
    // Places still holding 9 were not touched by the fill. With clear set, gaps and the rest of
    // the range become 0: offset 1 with alignment 4 clears 1 to 3 and puts values at 4 and 8. In
    // the wrapping row offset 8 means place 3, so four bytes go to 3, 4, 0 and 1. With stride 2
    // only the low bytes 1 and 2 of the U32 are repeated, and the last place is too short for
    // another pair.
    const Case cases[] = {
        {"whole fixed u32", 10, 0, 1, 0, -1, eBuffer_U32, 0x01010101, -1, true, {1, 1, 1, 1, 1, 1, 1, 1, 0, 0}},
        {"gaps kept", 10, 0, 1, 0, -1, eBuffer_U32, 0x01010101, -1, false, {1, 1, 1, 1, 1, 1, 1, 1, 9, 9}},
        {"aligned places", 10, 0, 4, 0, -1, eBuffer_U8, 7, -1, true, {7, 0, 0, 0, 7, 0, 0, 0, 7, 0}},
        {"offset off the alignment", 10, 0, 4, 1, -1, eBuffer_U8, 7, -1, true, {9, 0, 0, 0, 7, 0, 0, 0, 7, 0}},
        {"range cut", 6, 0, 1, 2, 100, eBuffer_U16, 0x0302, -1, true, {9, 9, 2, 3, 2, 3}},
        {"wrap round the end", 5, 2, 1, 8, 4, eBuffer_U16, 0x0302, -1, true, {2, 3, 9, 2, 3}},
        {"stride", 8, 0, 1, 0, -1, eBuffer_U8, 5, 3, true, {5, 0, 0, 5, 0, 0, 5, 0}},
        {"value cut to stride", 8, 0, 1, 1, -1, eBuffer_U32, 0x04030201, 2, true, {9, 1, 2, 1, 2, 1, 2, 0}},
        {"string", 8, 0, 1, 0, -1, eBuffer_String, 0, -1, true, {'a', 'b', 0, 'a', 'b', 0, 0, 0}},
        {"offset outside", 4, 0, 1, 4, -1, eBuffer_U8, 1, -1, true, {9, 9, 9, 9}},
        {"f16", 4, 0, 1, 0, -1, eBuffer_F16, 1, -1, true, {9, 9, 9, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Buffer_Standard b(c.size, c.format, c.alignment);
        std::memset(b.m_pData, 9, c.size);
        // A position other than 0 shows that Fill neither uses nor moves it.
        b.m_Position = 1;
        RValue v = c.type == eBuffer_String ? RValue::String("ab") : RValue(c.value);
        b.Fill(c.offset, c.range, c.type, &v, c.stride, c.clear);
        v.Free();
        EXPECT_EQ(Bytes(b), c.expected);
        EXPECT_EQ(b.m_Position, 1);
        EXPECT_EQ(b.m_Size, c.size);
    }
}

TEST(BufferCopy, BetweenFormats)
{
    auto wrap_ = Holding("abcde", eBuffer_Format_Wrap);
    IBuffer& wrap = *wrap_;
    Buffer_Standard to(8, eBuffer_Format_Fixed, 1);
    // Eight bytes from a ring of five start at 'd' and go round until the count is reached.
    wrap.Copy(3, 8, &to, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(to.m_pData), 8), "deabcdea");

    Buffer_Standard empty(0, eBuffer_Format_Fixed, 1);
    // A fixed buffer of size 0 does take a new size here, 2 + 3 = 5. The fixed one below already
    // has bytes, so its copy is cut.
    wrap.Copy(0, 3, &empty, 2);
    EXPECT_EQ(Bytes(empty), (std::vector<int>{0, 0, 'a', 'b', 'c'}));

    Buffer_Standard fixed(4, eBuffer_Format_Fixed, 1);
    // -3 in a ring of five is place 2, the 'c'.
    wrap.Copy(-3, -1, &fixed, 2);  // a wrapping source reduces its offset; cut at the destination
    EXPECT_EQ(Bytes(fixed), (std::vector<int>{0, 0, 'c', 'd'}));
    auto plain_ = Holding("xyz", eBuffer_Format_Fixed);
    IBuffer& plain = *plain_;
    plain.Copy(-3, -1, &fixed, 0);  // a plain source clamps its offset to 0
    EXPECT_EQ(Bytes(fixed), (std::vector<int>{'x', 'y', 'z', 'd'}));

    Buffer_Standard ring(4, eBuffer_Format_Wrap, 1);
    // Writing starts at the last place of the ring, so 'a' goes there and the other two go to 0
    // and 1.
    wrap.Copy(0, 3, &ring, 3);
    EXPECT_EQ(Bytes(ring), (std::vector<int>{'b', 'c', 0, 'a'}));

    Buffer_Standard grow(2, eBuffer_Format_Grow, 1);
    wrap.Copy(1, 3, &grow, -4);  // a negative offset counts as 0; grows to exactly the end
    EXPECT_EQ(Bytes(grow), (std::vector<int>{'b', 'c', 'd'}));

    // Copying within one buffer reads the bytes as they were.
    grow.Copy(0, 3, &grow, 2);
    // "bcd" is copied onto places 2 to 4, and place 2 is also its last source byte. Copying byte
    // by byte in place would overwrite the 'd' before reading it and end in 'b'.
    EXPECT_EQ(Bytes(grow), (std::vector<int>{'b', 'c', 'b', 'c', 'd'}));
    // A null destination is accepted and ignored.
    wrap.Copy(0, 3, nullptr, 0);
}

TEST(BufferCopy, FromMemory)
{
    const uint8_t bytes[] = {1, 2, 3};
    Buffer_Standard b(2, eBuffer_Format_Fixed, 1);
    // Null memory, an empty source and a null destination are each refused with false.
    EXPECT_FALSE(IBuffer::CopyMemoryToBuffer(&b, nullptr, 3, 0, -1, 0, false, false, false));
    EXPECT_FALSE(IBuffer::CopyMemoryToBuffer(&b, bytes, 0, 0, -1, 0, false, false, false));
    EXPECT_FALSE(IBuffer::CopyMemoryToBuffer(nullptr, bytes, 3, 0, -1, 0, false, false, false));
    // Being cut at the end of the destination is no failure.
    EXPECT_TRUE(IBuffer::CopyMemoryToBuffer(&b, bytes, 3, 0, -1, 0, false, false, false));
    EXPECT_EQ(Bytes(b), (std::vector<int>{1, 2}));
    Buffer_Standard none(0, eBuffer_Format_Fixed, 1);
    // Unlike Copy, this call doesn't enlarge an empty fixed destination, so there is nowhere to
    // write and it fails.
    EXPECT_FALSE(IBuffer::CopyMemoryToBuffer(&none, bytes, 3, 0, -1, 0, false, false, false));
    // A wrapping source repeats into a wrapping destination.
    Buffer_Standard ring(5, eBuffer_Format_Wrap, 1);
    // From source offset 2, seven bytes are 3 1 2 3 1 2 3. They start at place 4 and go round the
    // ring of five, so the last two overwrite the first two, at places 4 and 0.
    EXPECT_TRUE(IBuffer::CopyMemoryToBuffer(&ring, bytes, 3, 2, 7, 4, false, true, true));
    EXPECT_EQ(Bytes(ring), (std::vector<int>{3, 2, 3, 1, 2}));
}

class BufferFiles : public FileAreaTest {};

TEST_F(BufferFiles, SaveWritesTheRangeIntoTheSaveArea)
{
    auto wrap_ = Holding("abcde", eBuffer_Format_Wrap);
    IBuffer& wrap = *wrap_;
    // Saving stops at the end even for a wrapping buffer, where Copy and the digests would go
    // round.
    EXPECT_TRUE(wrap.Save("out/tail.bin", 3, 10));
    EXPECT_EQ(Get(SaveFolder() + "/out/tail.bin"), "de");
    EXPECT_TRUE(wrap.Save("all.bin", 0, -1));
    EXPECT_EQ(Get(SaveFolder() + "/all.bin"), "abcde");
    Buffer_Standard empty;
    EXPECT_TRUE(empty.Save("empty.bin", 0, -1));
    EXPECT_TRUE(std::filesystem::exists(SaveFolder() + "/empty.bin"));
    EXPECT_EQ(Get(SaveFolder() + "/empty.bin"), "");
}

TEST_F(BufferFiles, LoadFromEitherAreaIntoEveryFormat)
{
    Put(m_game + "/ten.bin", "0123456789");
    Buffer_Standard fixed(4, eBuffer_Format_Fixed, 1);
    // The arguments are the file offset, the size and the offset in the buffer. The fixed buffer
    // has two places left after 2 and takes only the first two bytes.
    EXPECT_TRUE(fixed.Load("ten.bin", 0, -1, 2));
    EXPECT_EQ(Bytes(fixed), (std::vector<int>{0, 0, '0', '1'}));
    Buffer_Standard grow(4, eBuffer_Format_Grow, 1);
    // The same load into a growing buffer keeps all ten bytes, ending at 12.
    EXPECT_TRUE(grow.Load("ten.bin", 0, -1, 2));
    EXPECT_EQ(grow.m_Size, 12);
    Buffer_Standard wrap(4, eBuffer_Format_Wrap, 1);
    // Takes "456" from the file. The '4' goes to the last place and the other two wrap to 0 and 1.
    EXPECT_TRUE(wrap.Load("ten.bin", 4, 3, 3));
    EXPECT_EQ(Bytes(wrap), (std::vector<int>{'5', '6', 0, '4'}));

    // The save area's copy wins.
    Put(SaveFolder() + "/ten.bin", "AB");
    Buffer_Standard loaded;
    EXPECT_TRUE(loaded.Load("ten.bin", 0, -1, 0));
    EXPECT_EQ(Bytes(loaded), (std::vector<int>{'A', 'B'}));

    Buffer_Standard b(4, eBuffer_Format_Grow, 1);
    EXPECT_FALSE(b.Load("missing.bin", 0, -1, 0));
    // Puts a real file where the address would lead if it were taken as a path in the save folder.
    // The load must therefore fail because of the address itself, not because nothing is found.
    Put(SaveFolder() + "/http:/x", "no");
    EXPECT_FALSE(b.Load("http://x", 0, -1, 0));
    EXPECT_FALSE(b.Load("https://example.com/x", 0, -1, 0));
    // None of the failed loads may change the buffer's size.
    EXPECT_EQ(b.m_Size, 4);
}

}  // namespace
