// Typed little-endian access to script buffers (fixed and growing formats).
#include "library/buffer.h"

#include <cmath>
#include <cstring>

#include "foundation/memory_manager.h"

namespace {

// Stores typed values in a block of bytes at a moving position, which is aligned before each Read
// or Write. Write converts a script value to the bytes of the wanted type and, in the growing
// format, enlarges the block through MakeRoom and Resize; Read does the reverse. Both report
// through a status: 0 for success, -1 for a type they can't handle, -2 for no room and -3 for
// reading past the end. The text helpers at the end run through the same two methods, using m_Temp
// as their scratch value.
int RoundAlignment(int alignment)
{
    if (alignment <= 1) return 1;
    int a = 1;
    while (a < alignment && a < 1024) a <<= 1;
    return a;
}

// Toward zero into a signed 32-bit integer; out of range and NaN give 0x80000000.
int32_t Truncate32(double v)
{
    // The lower bound lies one below the smallest int because -2147483648.5 still truncates to a
    // valid value. Writing the test negated also catches NaN.
    if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(v);
}

}  // namespace

IBuffer::IBuffer() = default;

IBuffer::IBuffer(int size, int format, int alignment)
{
    if (size < 0) size = 0;
    m_Alignment = RoundAlignment(alignment);
    // The extra m_Alignment bytes leave room to move the start up to an aligned address.
    m_AllocSize = size + m_Alignment;
    m_pRawMemory = static_cast<uint8_t*>(MemoryManager::Alloc(m_AllocSize, __FILE__, __LINE__, true));
    uintptr_t base = reinterpret_cast<uintptr_t>(m_pRawMemory);
    // Rounds up to a multiple of the alignment, a power of two: base 0x1003 with alignment 16
    // gives 0x1010, so m_pData starts 13 bytes in. m_pRawMemory keeps the address that Free needs.
    uintptr_t aligned = (base + m_Alignment - 1) & ~static_cast<uintptr_t>(m_Alignment - 1);
    m_pData = m_pRawMemory + (aligned - base);
    m_Size = size;
    m_Format = format;
    m_OwnsMemory = true;
}

IBuffer::IBuffer(void* memory, int size, int format, int alignment, bool owns)
{
    // Existing memory is used where it lies: the alignment affects positions only, not the start
    // address. Without owns, the caller must keep the block alive as long as this buffer uses it.
    m_pRawMemory = static_cast<uint8_t*>(memory);
    m_pData = m_pRawMemory;
    m_AllocSize = size;
    m_Size = size;
    m_Alignment = RoundAlignment(alignment);
    m_Format = format;
    m_OwnsMemory = owns;
}

IBuffer::~IBuffer()
{
    if (m_OwnsMemory) MemoryManager::Free(m_pRawMemory);
    m_pRawMemory = nullptr;
    m_pData = nullptr;
    m_Temp.Free();
}

int IBuffer::SizeOf(eBuffer_Type type)
{
    static const int widths[] = {0, 1, 1, 2, 2, 4, 4, 2, 4, 8, 1};
    // A width of 0 marks a type with no fixed size here; Read and Write turn it into -1, after
    // handling strings separately.
    return type >= 1 && type <= 10 ? widths[type] : 0;
}

void IBuffer::AlignPosition()
{
    int a = m_Alignment;
    // Rounds the position up on a grid shifted by m_WrapOffset. With alignment 4, position 5
    // becomes 8 when the offset is 0, and 6 when it is 2, since 6 + 2 is a multiple of 4.
    if (a > 1) m_Position = ((m_Position + m_WrapOffset + a - 1) & ~(a - 1)) - m_WrapOffset;
}

void IBuffer::Resize(int size)
{
    if (size < 0) size = 0;
    uint8_t* raw = static_cast<uint8_t*>(MemoryManager::Alloc(size + m_Alignment, __FILE__, __LINE__, true));
    uintptr_t base = reinterpret_cast<uintptr_t>(raw);
    uintptr_t aligned = (base + m_Alignment - 1) & ~static_cast<uintptr_t>(m_Alignment - 1);
    uint8_t* data = raw + (aligned - base);
    int keep = size < m_Size ? size : m_Size;
    // The old contents must be copied before the old block is freed; shrinking keeps only the
    // first size bytes.
    if (keep > 0) std::memcpy(data, m_pData, keep);
    // Memory that was only borrowed is left to its owner. From here on the buffer owns the new
    // block, whatever it held before.
    if (m_OwnsMemory) MemoryManager::Free(m_pRawMemory);
    m_pRawMemory = raw;
    m_pData = data;
    m_AllocSize = size + m_Alignment;
    m_Size = size;
    m_OwnsMemory = true;
    // A position that no longer lies inside the block goes back to the start.
    if (m_Position >= size) {
        m_Position = 0;
        m_WrapOffset = 0;
    }
}

// Makes width bytes available at the position: a growing buffer doubles its
// size (an empty one starts from the width) until they fit.
bool IBuffer::MakeRoom(int width)
{
    if (m_Position + width <= m_Size) return true;
    if (m_Format != eBuffer_Format_Grow) return false;
    // Position 14 and width 8 in 16 bytes need 22, so the size doubles once to 32. Starting an
    // empty buffer from the width keeps the doubling from sticking at 0.
    int size = m_Size > 0 ? m_Size : width;
    while (m_Position + width > size) size *= 2;
    Resize(size);
    return true;
}

int IBuffer::Write(eBuffer_Type type, RValue* value)
{
    // Alignment comes before the checks, so even a refused write can leave the position moved.
    AlignPosition();
    if (m_Position >= m_Size && m_Format != eBuffer_Format_Grow) return -2;
    if (type == eBuffer_String) {
        const char* text = value->GetString();
        if (!text) text = "";
        // The terminating zero is stored too, because Read finds the end of a string by it.
        int width = static_cast<int>(std::strlen(text)) + 1;
        if (!MakeRoom(width)) return -2;
        std::memcpy(m_pData + m_Position, text, width);
        m_Position += width;
        return 0;
    }
    int width = SizeOf(type);
    if (width == 0 || type == eBuffer_F16) return -1;
    if (!MakeRoom(width)) return -2;
    double v = value->GetReal();
    uint8_t bytes[8];
    switch (type) {
    case eBuffer_U8:
    // Only the low byte is kept: 300 is stored as 44 and -1 as 255. The 16-bit case wraps in the
    // same way.
    case eBuffer_S8: bytes[0] = static_cast<uint8_t>(Truncate32(v)); break;
    case eBuffer_U16:
    case eBuffer_S16: {
        uint16_t w = static_cast<uint16_t>(Truncate32(v));
        std::memcpy(bytes, &w, 2);
        break;
    }
    case eBuffer_U32: {
        // Going through 64 bits keeps values above 2147483647 intact and lets -1 wrap to
        // 4294967295. Values out of range, infinities and NaN become INT64_MIN, whose low 32 bits
        // are 0.
        int64_t wide = std::isfinite(v) && std::fabs(v) < 9.2e18 ? static_cast<int64_t>(v) : INT64_MIN;
        uint32_t w = static_cast<uint32_t>(wide);
        std::memcpy(bytes, &w, 4);
        break;
    }
    case eBuffer_S32: {
        int32_t w = Truncate32(v);
        std::memcpy(bytes, &w, 4);
        break;
    }
    case eBuffer_F32: {
        float f = static_cast<float>(v);
        std::memcpy(bytes, &f, 4);
        break;
    }
    case eBuffer_F64: std::memcpy(bytes, &v, 8); break;
    case eBuffer_Bool: bytes[0] = v > 0.5 ? 1 : 0; break;
    default: return -1;
    }
    std::memcpy(m_pData + m_Position, bytes, width);
    m_Position += width;
    // A one-byte write that exactly fills a growing buffer doubles it at once, so the position
    // stays inside. Wider writes leave the growing to the next MakeRoom.
    if (width == 1 && m_Position == m_Size && m_Format == eBuffer_Format_Grow) Resize(m_Size * 2);
    return 0;
}

int IBuffer::Read(eBuffer_Type type, RValue* value)
{
    // Set first so that a failed read leaves 0 in the result.
    value->SetReal(0.0);
    AlignPosition();
    if (m_Position >= m_Size) return -3;
    if (type == eBuffer_String) {
        const uint8_t* start = m_pData + m_Position;
        int avail = m_Size - m_Position;
        const void* zero = std::memchr(start, 0, avail);
        // Without a zero byte the string takes all the remaining bytes, so the search does not
        // leave the block.
        int length = zero ? static_cast<int>(static_cast<const uint8_t*>(zero) - start) : avail;
        value->SetString(reinterpret_cast<const char*>(start), length);
        m_Position += length + 1;
        return 0;
    }
    int width = SizeOf(type);
    if (width == 0) return -1;
    if (m_Position + width > m_Size) return -3;
    const uint8_t* p = m_pData + m_Position;
    m_Position += width;
    double v = 0.0;
    switch (type) {
    case eBuffer_U8:
    case eBuffer_Bool: v = p[0]; break;
    case eBuffer_S8: v = static_cast<int8_t>(p[0]); break;
    case eBuffer_U16: {
        uint16_t w;
        std::memcpy(&w, p, 2);
        v = w;
        break;
    }
    case eBuffer_S16: {
        int16_t w;
        std::memcpy(&w, p, 2);
        v = w;
        break;
    }
    case eBuffer_U32: {
        uint32_t w;
        std::memcpy(&w, p, 4);
        v = w;
        break;
    }
    case eBuffer_S32: {
        int32_t w;
        std::memcpy(&w, p, 4);
        v = w;
        break;
    }
    case eBuffer_F16: return -1;
    case eBuffer_F32: {
        float f;
        std::memcpy(&f, p, 4);
        v = f;
        break;
    }
    case eBuffer_F64: std::memcpy(&v, p, 8); break;
    default: return -1;
    }
    value->real = v;
    return 0;
}

int IBuffer::Seek(eBuffer_Seek origin, int offset)
{
    // Positions are held to 0..m_Size - 1, so a seek can't land just past the last byte; an empty
    // buffer gives 0.
    auto clamp = [this](int p) { return p < 0 ? 0 : (p > m_Size - 1 ? (m_Size > 0 ? m_Size - 1 : 0) : p); };
    switch (origin) {
    case eBuffer_Start:
        m_Position = clamp(offset);
        m_WrapOffset = 0;
        break;
    // Unlike the other two origins, this keeps m_WrapOffset, so the alignment grid stays where it
    // was.
    case eBuffer_Relative: m_Position = clamp(m_Position + offset); break;
    case eBuffer_End:
        if (offset < 0) offset = 0;
        // Counts back from the last byte: in 10 bytes, offset 0 gives 9 and offset 8 gives 1.
        // Larger offsets stay at 1, and a buffer of at most one byte gives 0.
        m_Position = offset <= m_Size - 2 ? m_Size - 1 - offset : (m_Size > 1 ? 1 : 0);
        m_WrapOffset = 0;
        break;
    }
    return m_Position;
}

int IBuffer::Write(const char* text)
{
    // A null text is stored as this one-character string, which ReadString turns back into null;
    // an empty text thus stays distinct from null.
    static const char kNullText[] = "\x04";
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
    // Null is returned for a failed read as well as for the null marker. The copy must be made
    // before m_Temp is freed, and the caller has to release it through MemoryManager.
    if (status == 0 && text && std::strcmp(text, "\x04") != 0) {
        size_t n = std::strlen(text) + 1;
        copy = static_cast<char*>(MemoryManager::Alloc(n, __FILE__, __LINE__, false));
        std::memcpy(copy, text, n);
    }
    m_Temp.Free();
    return copy;
}
