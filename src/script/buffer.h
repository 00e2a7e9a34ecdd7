// Script buffers: a block of bytes with a read/write position into which typed
// values are written and read back little-endian. Buffer_Standard serves the
// fixed, growing and wrapping formats; Buffer_Fast holds unsigned bytes only.
// Besides typed access a buffer copies, fills, saves, loads, encodes and
// digests ranges of its bytes.
#pragma once

#include <cstdint>

#include "script/rvalue.h"

enum eBuffer_Format : int32_t {
    eBuffer_Format_Fixed = 0,
    eBuffer_Format_Grow = 1,
    eBuffer_Format_Wrap = 2,
    eBuffer_Format_Fast = 3,
};

enum eBuffer_Type : int32_t {
    eBuffer_U8 = 1,
    eBuffer_S8 = 2,
    eBuffer_U16 = 3,
    eBuffer_S16 = 4,
    eBuffer_U32 = 5,
    eBuffer_S32 = 6,
    eBuffer_F16 = 7,
    eBuffer_F32 = 8,
    eBuffer_F64 = 9,
    eBuffer_Bool = 10,
    eBuffer_String = 11,
};

enum eBuffer_Seek : int32_t {
    eBuffer_Start = 0,
    eBuffer_Relative = 1,
    eBuffer_End = 2,
};

// Status codes of Write and Read.
constexpr int kBufferOK = 0;
constexpr int kBufferBadType = -1;  // unknown type, or f16 (which has no conversion)
constexpr int kBufferNoRoom = -2;   // also a fast buffer read past its end
constexpr int kBufferPastEnd = -3;  // a standard buffer read past its end
constexpr int kBufferNotByte = -4;  // a fast buffer given a type other than u8

class IBuffer {
public:
    // An empty growing buffer without memory (loads grow it).
    IBuffer();
    // size zeroed bytes; the alignment is rounded up to a power of two in 1..1024.
    IBuffer(int size, int format, int alignment);
    // A view of existing memory (no copy, no alignment of the address), freed
    // on destruction only when owns is set.
    IBuffer(void* memory, int size, int format, int alignment, bool owns);
    virtual ~IBuffer();
    IBuffer(const IBuffer&) = delete;
    IBuffer& operator=(const IBuffer&) = delete;

    // Writes the value as the type at the (aligned) position and advances.
    virtual int Write(eBuffer_Type type, RValue* value);
    // Reads one item of the type into the value, which is first set to the real 0.
    virtual int Read(eBuffer_Type type, RValue* value);
    // Returns the new position; every origin clamps into the buffer.
    virtual int Seek(eBuffer_Seek origin, int offset);
    // Reads or writes at an offset without moving the position or aligning;
    // a peek never yields a string, a poke never grows. 0 done, -1 not.
    virtual int Peek(int offset, eBuffer_Type type, RValue* value);
    virtual int Poke(int offset, eBuffer_Type type, RValue* value);

    // Ranges: a negative size means the whole buffer.
    // The range (cut at the end) as the whole file of that name in the save area.
    virtual bool Save(const char* name, int offset, int size);
    // A file of the save area, else of the bundle, copied in at destOffset
    // (a grow buffer grows to fit); names of web addresses are refused.
    virtual bool Load(const char* name, int srcOffset, int size, int destOffset);
    virtual void Base64encode(RValue* result, int offset, int size);
    virtual bool Base64decode(const char* text, int destOffset, int size);
    // Lower-case hexadecimal digests; a wrap buffer's range runs round its end.
    virtual void MD5(RValue* result, int offset, int size);
    virtual void SHA1(RValue* result, int offset, int size);
    // A negative size counts as 0.
    virtual void Resize(int size);
    virtual void Copy(int srcOffset, int size, IBuffer* destination, int destOffset);
    // Writes the encoded value over the range: at aligned places when stride
    // is 0 or less, else every stride bytes; gap bytes are zeroed when clearGaps.
    virtual void Fill(int offset, int size, eBuffer_Type type, RValue* value, int stride, bool clearGaps);
    virtual void GetSurface(int, int, int) = 0;
    virtual void SetSurface(int, int, int) = 0;

    static int SizeOf(eBuffer_Type type);

    // Writes a text as type 11; a null text is written as the one-character text of code 4.
    int Write(const char* text);
    // Reads a type-11 text into a new managed block the caller frees; the
    // one-character text of code 4 gives null, and so does a read past the end.
    char* ReadString();

    // Copies count bytes (all when negative) of a source into the buffer; a
    // growing destination is resized to exactly what the copy needs, a
    // wrapping one (or source) continues at its start. False when nothing
    // can be copied.
    static bool CopyMemoryToBuffer(IBuffer* destination, const uint8_t* source, int sourceLength, int sourceOffset,
                                   int count, int destOffset, bool grow, bool destinationWraps, bool sourceWraps);
    // A file's bytes copied in as Load copies them; false only for null bytes.
    bool LoadFromFileInMemory(const void* bytes, int length, int srcOffset, int count, int destOffset);
    // A copy of the range (offset clamped, size cut at the end, never wrapped)
    // in a new managed block the caller frees (null for no bytes).
    bool SaveToFileInMemory(uint8_t** bytes, int* length, int offset, int size, bool wrap);

    // Bytes from the position to the end (0 when the position stands past it).
    int Remaining() const { return m_Position < m_Size ? m_Size - m_Position : 0; }

    uint8_t* m_pRawMemory = nullptr;
    int32_t m_AllocSize = 0;
    uint8_t* m_pData = nullptr;
    int32_t m_Size = 0;
    int32_t m_Alignment = 1;
    int32_t m_Format = eBuffer_Format_Grow;
    int32_t m_Position = 0;
    int32_t m_WrapOffset = 0;
    RValue m_Temp;
    bool m_OwnsMemory = true;

protected:
    bool Wraps() const { return m_Format == eBuffer_Format_Wrap; }
    bool Grows() const { return m_Format == eBuffer_Format_Grow; }
    // Moves the position up to the next multiple of the alignment counted on the stream.
    void AlignPosition();
    // Brings a position at or past the size back to the start (wrap buffers).
    void WrapPosition();
    // Doubles a growing buffer until `end` bytes fit; false when it cannot.
    bool GrowTo(int64_t end);
    // Writes or reads n bytes at the position, continuing at the start of the buffer.
    void WriteWrapping(const uint8_t* bytes, int n);
    void ReadWrapping(uint8_t* bytes, int n);
    // Copies n bytes from or to stream index `at`, reduced modulo the size.
    void PutAround(int64_t at, const uint8_t* bytes, int n);
    void GetAround(int64_t at, uint8_t* bytes, int n);
    // The digest range as pieces that end at the buffer's end; false when the buffer is empty.
    template <typename Feed>
    bool ForEachDigestPiece(int offset, int size, Feed feed);
};

// The buffer of the fixed, growing and wrapping formats (and of unknown format
// values, which behave as fixed).
class Buffer_Standard : public IBuffer {
public:
    using IBuffer::IBuffer;
    void GetSurface(int, int, int) override {}
    void SetSurface(int, int, int) override {}
};

// The fast format: unsigned bytes only, one bounds test per access, no
// alignment, growth or wrap. The bulk operations treat it as fixed.
class Buffer_Fast : public IBuffer {
public:
    using IBuffer::IBuffer;
    using IBuffer::Write;
    int Write(eBuffer_Type type, RValue* value) override;
    int Read(eBuffer_Type type, RValue* value) override;
    int Peek(int offset, eBuffer_Type type, RValue* value) override;
    int Poke(int offset, eBuffer_Type type, RValue* value) override;
    void GetSurface(int, int, int) override {}
    void SetSurface(int, int, int) override {}
};
