// Script buffers: a block of bytes with a read/write position into which typed
// values are written and read back little-endian. This holds the typed access
// that saved games need (fixed and growing buffers); the remaining operations
// of the buffer built-ins are added beside it.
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

class IBuffer {
public:
    // An empty growing buffer without memory.
    IBuffer();
    // size zeroed bytes; the alignment is rounded up to a power of two in 1..1024.
    IBuffer(int size, int format, int alignment);
    // A view of existing memory (no copy), freed on destruction only when owns is set.
    IBuffer(void* memory, int size, int format, int alignment, bool owns);
    virtual ~IBuffer();
    IBuffer(const IBuffer&) = delete;
    IBuffer& operator=(const IBuffer&) = delete;

    // Writes the value as the type at the position and advances. 0 done,
    // -1 unknown type, -2 no room.
    virtual int Write(eBuffer_Type type, RValue* value);
    // Reads one item of the type into the value (first set to the real 0).
    // 0 done, -1 unknown type, -3 past the end.
    virtual int Read(eBuffer_Type type, RValue* value);
    // Returns the new position.
    virtual int Seek(eBuffer_Seek origin, int offset);
    virtual void Resize(int size);

    static int SizeOf(eBuffer_Type type);

    // Writes a text as type 11; a null text is written as the one-character text of code 4.
    int Write(const char* text);
    // Reads a type-11 text into a new managed block the caller frees; the
    // one-character text of code 4 gives null, and so does a read past the end.
    char* ReadString();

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

private:
    void AlignPosition();
    bool MakeRoom(int width);
};

// The buffer of the fixed, growing and wrapping formats.
class Buffer_Standard : public IBuffer {
public:
    using IBuffer::IBuffer;
};
