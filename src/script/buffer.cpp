// Typed little-endian access to script buffers: alignment of the position,
// wrapping, growth, seeking and resizing, and the byte-only fast format.
#include "script/buffer.h"

#include <cstring>

#include "foundation/memory_manager.h"
#include "script/buffer_codec.h"

namespace {

// The largest buffer: its block (size + alignment + the heap's header) must
// stay within a 32-bit size.
constexpr int64_t kMaxBufferSize = INT32_MAX - 4096;

// The result must be a power of two because AllocAligned and AlignPosition build bit masks from
// alignment - 1. For example 3 gives 4, 0 gives 1 and 5000 gives 1024.
int RoundAlignment(int alignment)
{
    if (alignment <= 1) return 1;
    int a = 1;
    while (a < alignment && a < 1024) a <<= 1;
    return a;
}

// A size over the limit is cut without a report, so a caller that needs an exact size compares
// m_Size afterwards, as CopyMemoryToBuffer does.
int ClampSize(int64_t size)
{
    if (size < 0) return 0;
    return size > kMaxBufferSize ? static_cast<int>(kMaxBufferSize) : static_cast<int>(size);
}

// A zeroed block of size + alignment bytes and its first aligned address.
uint8_t* AllocAligned(int size, int alignment, uint8_t** data)
{
    auto* raw = static_cast<uint8_t*>(MemoryManager::Alloc(size + alignment, __FILE__, __LINE__, true));
    uintptr_t base = reinterpret_cast<uintptr_t>(raw);
    // With an alignment of 16, a base ending in hex 03 moves up 13 bytes to one ending in 10. The
    // shift is at most alignment - 1, which the extra alignment bytes of the block cover.
    uintptr_t aligned = (base + alignment - 1) & ~static_cast<uintptr_t>(alignment - 1);
    *data = raw + (aligned - base);
    return raw;
}

// Division that rounds down rather than toward zero: -3 / 10 is 0 in C++, but here it gives -1,
// the turn before the start that Seek needs.
int64_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Remainder in 0..b-1 for a positive b, also when a is negative: -3 and 8 give 5.
int64_t Mod(int64_t a, int64_t b)
{
    int64_t r = a % b;
    return r < 0 ? r + b : r;
}

}  // namespace

IBuffer::IBuffer() = default;

IBuffer::IBuffer(int size, int format, int alignment)
{
    m_Alignment = RoundAlignment(alignment);
    m_Size = ClampSize(size);
    m_AllocSize = m_Size + m_Alignment;
    m_pRawMemory = AllocAligned(m_Size, m_Alignment, &m_pData);
    m_Format = format;
    m_OwnsMemory = true;
}

IBuffer::IBuffer(void* memory, int size, int format, int alignment, bool owns)
{
    m_pRawMemory = static_cast<uint8_t*>(memory);
    m_pData = m_pRawMemory;
    // A null block gets size 0 whatever the caller passes, so the bounds tests of the access
    // methods refuse to touch it.
    m_Size = memory ? (size < 0 ? 0 : size) : 0;
    m_AllocSize = m_Size;
    m_Alignment = RoundAlignment(alignment);
    m_Format = format;
    m_OwnsMemory = owns;
}

IBuffer::~IBuffer()
{
    // The raw address is what was allocated; m_pData may lie some bytes into the block and must
    // not be freed in its place.
    if (m_OwnsMemory) MemoryManager::Free(m_pRawMemory);
    m_pRawMemory = nullptr;
    m_pData = nullptr;
    m_Temp.Free();
}

int IBuffer::SizeOf(eBuffer_Type type)
{
    // Indexed by the type's value. Strings and unknown types give 0, which Peek relies on to
    // refuse them. The f16 entry is 2 although the type has no conversion, so Read can still step
    // over such an item.
    static const int widths[] = {0, 1, 1, 2, 2, 4, 4, 2, 4, 8, 1};
    return type >= 1 && type <= 10 ? widths[type] : 0;
}

void IBuffer::AlignPosition()
{
    int a = m_Alignment;
    // Aligns the place in the stream, not the index: with alignment 4, position 3 and wrap offset
    // 2, stream place 5 goes up to 8 and the position becomes 6. The mask works because the
    // alignment is a power of two.
    if (a > 1) m_Position = ((m_Position + m_WrapOffset + a - 1) & ~(a - 1)) - m_WrapOffset;
}

// Every pass over the end adds the size to the stream, so the wrap offset
// follows the stream's position modulo the alignment.
void IBuffer::WrapPosition()
{
    // Example: size 10, alignment 4, position 12 is one turn, so the position becomes 2 and the
    // wrap offset 10 mod 4 = 2. Their sum, 4, is as aligned as stream place 12 was.
    if (m_Size <= 0 || m_Position < m_Size) return;
    int64_t turns = m_Position / m_Size;
    m_Position -= static_cast<int32_t>(turns * m_Size);
    m_WrapOffset = static_cast<int32_t>(Mod(m_WrapOffset + turns * m_Size, m_Alignment));
}

bool IBuffer::GrowTo(int64_t end)
{
    if (end <= m_Size) return true;
    if (!Grows() || end > kMaxBufferSize) return false;
    // Doubling from 0 would not end, so an empty buffer starts at 1. A size of 10 that must hold
    // 35 goes to 20, then 40. The sum is 64-bit, and cutting it to the limit still leaves room,
    // since `end` was tested against that limit.
    int64_t size = m_Size > 0 ? m_Size : 1;
    while (size < end) size *= 2;
    if (size > kMaxBufferSize) size = kMaxBufferSize;
    // This moves the bytes to another block, so a pointer into m_pData taken earlier is stale
    // after a growth.
    Resize(static_cast<int>(size));
    return true;
}

// The position must be below the size on entry; wrapping after each byte keeps it so. A value
// longer than the buffer overwrites its own first bytes.
void IBuffer::WriteWrapping(const uint8_t* bytes, int n)
{
    for (int i = 0; i < n; ++i) {
        m_pData[m_Position++] = bytes[i];
        WrapPosition();
    }
}

void IBuffer::ReadWrapping(uint8_t* bytes, int n)
{
    for (int i = 0; i < n; ++i) {
        bytes[i] = m_pData[m_Position++];
        WrapPosition();
    }
}

void IBuffer::PutAround(int64_t at, const uint8_t* bytes, int n)
{
    // The size must be above 0, which Peek, Poke and Fill test first. With size 10, four bytes at
    // index 8 go as two at 8 and two at 0.
    int64_t index = Mod(at, m_Size);
    while (n > 0) {
        int piece = static_cast<int>(m_Size - index < n ? m_Size - index : n);
        std::memcpy(m_pData + index, bytes, piece);
        bytes += piece;
        n -= piece;
        index = 0;
    }
}

void IBuffer::GetAround(int64_t at, uint8_t* bytes, int n)
{
    int64_t index = Mod(at, m_Size);
    while (n > 0) {
        int piece = static_cast<int>(m_Size - index < n ? m_Size - index : n);
        std::memcpy(bytes, m_pData + index, piece);
        bytes += piece;
        n -= piece;
        index = 0;
    }
}

int IBuffer::Write(eBuffer_Type type, RValue* value)
{
    AlignPosition();
    // Must follow the alignment, which can itself push the position past the end: with size 10 and
    // alignment 4, position 9 becomes 12 and then wraps to 2.
    if (Wraps()) WrapPosition();
    // A growing buffer may stand at or past its end here, because the room is made further down
    // once the width is known.
    if (m_Position >= m_Size && !Grows()) return kBufferNoRoom;
    EncodedBufferValue encoded(type, value);
    int width = encoded.width;
    if (width == 0) return kBufferBadType;

    if (type == eBuffer_U8 || type == eBuffer_S8) {
        if (!GrowTo(int64_t{m_Position} + 1)) return kBufferNoRoom;
        m_pData[m_Position++] = encoded.bytes[0];
        // A full buffer makes room (or wraps) at once, ready for the next byte.
        if (m_Position == m_Size) {
            // The result is not tested because the byte is already stored. If doubling would pass
            // the limit the buffer stays full, and the next write asks for just the room it needs.
            if (Grows())
                GrowTo(int64_t{m_Size} * 2);
            else if (Wraps())
                WrapPosition();
        }
        return kBufferOK;
    }
    // A value that ends exactly at the end takes the plain copy and leaves the position equal to
    // the size; on a wrap buffer the next Write or Read brings it back to the start.
    if (int64_t{m_Position} + width > m_Size) {
        if (Wraps()) {
            // With size 8 and position 6, a four-byte value fills indexes 6, 7, 0 and 1 and leaves
            // the position at 2.
            WriteWrapping(encoded.bytes, width);
            return kBufferOK;
        }
        if (!GrowTo(int64_t{m_Position} + width)) return kBufferNoRoom;
    }
    std::memcpy(m_pData + m_Position, encoded.bytes, width);
    m_Position += width;
    return kBufferOK;
}

int IBuffer::Read(eBuffer_Type type, RValue* value)
{
    value->SetReal(0.0);
    AlignPosition();
    if (Wraps()) WrapPosition();
    if (m_Position >= m_Size) return kBufferPastEnd;
    if (type == eBuffer_String) {
        // Up to the zero byte or the end; a string read never wraps.
        const uint8_t* start = m_pData + m_Position;
        int avail = m_Size - m_Position;
        const void* zero = std::memchr(start, 0, avail);
        int length = zero ? static_cast<int>(static_cast<const uint8_t*>(zero) - start) : avail;
        value->SetString(reinterpret_cast<const char*>(start), length);
        // Steps over the zero byte as well. Without one, the position ends one past the size,
        // which Remaining counts as 0 bytes.
        m_Position += length + 1;
        return kBufferOK;
    }
    int width = SizeOf(type);
    if (width == 0) return kBufferBadType;
    // Eight bytes hold the widest fixed-width type, f64.
    uint8_t bytes[8];
    if (int64_t{m_Position} + width > m_Size) {
        if (!Wraps()) return kBufferPastEnd;
        ReadWrapping(bytes, width);
    } else {
        std::memcpy(bytes, m_pData + m_Position, width);
        m_Position += width;
    }
    // Tested after the bytes are consumed, so an f16 item moves the position by 2 while the value
    // stays 0.
    if (type == eBuffer_F16) return kBufferBadType;
    // Setting the field alone is enough, since SetReal has already made the value a real.
    value->real = DecodeBufferNumber(type, bytes);
    return kBufferOK;
}

int IBuffer::Peek(int offset, eBuffer_Type type, RValue* value)
{
    value->SetReal(0.0);
    int width = SizeOf(type);
    if (offset < 0 || width == 0 || type == eBuffer_F16 || m_Size <= 0) return -1;
    uint8_t bytes[8];
    if (Wraps()) {
        // On a wrap buffer an offset past the end is taken modulo the size: offset 12 in 10 bytes
        // reads from index 2.
        GetAround(offset, bytes, width);
    } else {
        if (int64_t{offset} + width > m_Size) return -1;
        std::memcpy(bytes, m_pData + offset, width);
    }
    value->real = DecodeBufferNumber(type, bytes);
    return 0;
}

int IBuffer::Poke(int offset, eBuffer_Type type, RValue* value)
{
    EncodedBufferValue encoded(type, value);
    if (offset < 0 || encoded.width == 0 || m_Size <= 0) return -1;
    if (Wraps()) {
        PutAround(offset, encoded.bytes, encoded.width);
        return 0;
    }
    // Outside wrap buffers a value that would cross the end is refused whole, so no part of it is
    // written.
    if (int64_t{offset} + encoded.width > m_Size) return -1;
    std::memcpy(m_pData + offset, encoded.bytes, encoded.width);
    return 0;
}

int IBuffer::Seek(eBuffer_Seek origin, int offset)
{
    // Seeking stops on the last byte, not one past it; an empty buffer gives position 0.
    int last = m_Size > 0 ? m_Size - 1 : 0;
    auto clamp = [last](int64_t p) { return static_cast<int32_t>(p < 0 ? 0 : (p > last ? last : p)); };
    switch (origin) {
    case eBuffer_Start:
        m_Position = clamp(offset);
        m_WrapOffset = 0;
        break;
    case eBuffer_Relative: {
        int64_t p = int64_t{m_Position} + offset;
        if (!Wraps() || m_Size <= 0) {
            m_Position = clamp(p);
            break;
        }
        // Example: size 10, position 2 and offset -5 give p = -3, turns = -1 and position 7.
        int64_t turns = FloorDiv(p, m_Size);
        if (turns > 0) {
            m_WrapOffset = static_cast<int32_t>(Mod(m_WrapOffset + turns * m_Size, m_Alignment));
        } else if (turns < 0) {
            // Going back a turn takes the size off the stream place. Adding `back` is the same
            // modulo the alignment and keeps the sum positive: size 10 and alignment 4 give 2,
            // just as -10 mod 4 does.
            int64_t back = m_Alignment - m_Size % m_Alignment;
            m_WrapOffset = static_cast<int32_t>(Mod(m_WrapOffset + -turns * back, m_Alignment));
        }
        m_Position = static_cast<int32_t>(p - turns * m_Size);
        break;
    }
    case eBuffer_End:
        // The end with offset 0 is the last byte; offsets that reach back
        // past the first byte stop on it, as the other origins clamp.
        if (offset < 0) offset = 0;
        // With size 10, offset 3 gives position 6 and offset 9 or more gives 0. An empty buffer
        // also ends up at 0.
        m_Position = offset <= m_Size - 2 ? m_Size - 1 - offset : 0;
        m_WrapOffset = 0;
        break;
    }
    return m_Position;
}

void IBuffer::Resize(int size)
{
    size = ClampSize(size);
    uint8_t* data = nullptr;
    uint8_t* raw = AllocAligned(size, m_Alignment, &data);
    int keep = size < m_Size ? size : m_Size;
    // Must come before the old block is freed. Bytes past the kept part are zero, because the new
    // block is allocated zeroed.
    if (keep > 0) std::memcpy(data, m_pData, keep);
    // A view's memory is left to its owner; from here on the buffer works on a block of its own
    // and frees that one.
    if (m_OwnsMemory) MemoryManager::Free(m_pRawMemory);
    m_pRawMemory = raw;
    m_pData = data;
    m_AllocSize = size + m_Alignment;
    m_Size = size;
    m_OwnsMemory = true;
    // A position that no longer lies inside the new size starts over, along with its wrap offset.
    // Growth leaves both as they are.
    if (m_Position >= size) {
        m_Position = 0;
        m_WrapOffset = 0;
    }
}

int IBuffer::Write(const char* text)
{
    static const char kNullText[] = "\x04";
    // The marker keeps a null text apart from an empty one, and ReadString turns it back into
    // null.
    m_Temp.SetString(text ? text : kNullText);
    int status = Write(eBuffer_String, &m_Temp);
    m_Temp.Free();
    return status;
}

char* IBuffer::ReadString()
{
    int status = Read(eBuffer_String, &m_Temp);
    const char* text = m_Temp.GetString();
    char* copy = nullptr;
    if (status == 0 && text && std::strcmp(text, "\x04") != 0) {
        size_t n = std::strlen(text) + 1;
        // The text belongs to m_Temp, which is emptied before returning, so the caller needs a
        // copy of its own.
        copy = static_cast<char*>(MemoryManager::Alloc(n, __FILE__, __LINE__, false));
        std::memcpy(copy, text, n);
    }
    m_Temp.Free();
    return copy;
}

// ---- fast format -----------------------------------------------------------

int Buffer_Fast::Write(eBuffer_Type type, RValue* value)
{
    if (type != eBuffer_U8) return kBufferNotByte;
    if (m_Position >= m_Size) return kBufferNoRoom;
    // Keeps the low eight bits of the integer: 300 is stored as 44 and -1 as 255.
    m_pData[m_Position++] = static_cast<uint8_t>(Trunc_Int32(value->GetReal()));
    return kBufferOK;
}

int Buffer_Fast::Read(eBuffer_Type type, RValue* value)
{
    value->SetReal(0.0);
    // The type is tested before the position, so a wrong type reports kBufferNotByte even at the
    // end.
    if (type != eBuffer_U8) return kBufferNotByte;
    if (m_Position >= m_Size) return kBufferNoRoom;
    value->real = m_pData[m_Position++];
    return kBufferOK;
}

int Buffer_Fast::Peek(int offset, eBuffer_Type type, RValue* value)
{
    value->SetReal(0.0);
    if (type != eBuffer_U8 || offset < 0 || offset >= m_Size) return -1;
    value->real = m_pData[offset];
    return 0;
}

int Buffer_Fast::Poke(int offset, eBuffer_Type type, RValue* value)
{
    if (type != eBuffer_U8 || offset < 0 || offset >= m_Size) return -1;
    m_pData[offset] = static_cast<uint8_t>(Trunc_Int32(value->GetReal()));
    return 0;
}
