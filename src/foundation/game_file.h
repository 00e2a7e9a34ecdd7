// Bounds-checked typed view over the loaded game file: one block, read through small
// accessors that resolve base + offset. Nothing ever stores an address in the block.
#pragma once

#include <cstdint>
#include <string>

class GameFileView {
public:
    GameFileView() = default;
    GameFileView(uint8_t* data, uint32_t length) : m_data(data), m_length(length) {}

    uint8_t* data() const { return m_data; }
    uint32_t length() const { return m_length; }

    // True when [offset, offset + size) lies inside the block.
    bool Contains(uint32_t offset, uint64_t size) const { return uint64_t(offset) + size <= m_length; }

    // Typed reads. A read outside the block records a fault and gives 0.
    uint8_t u8(uint32_t offset) const;
    uint16_t u16(uint32_t offset) const;
    int16_t s16(uint32_t offset) const { return int16_t(u16(offset)); }
    uint32_t u32(uint32_t offset) const;
    int32_t s32(uint32_t offset) const { return int32_t(u32(offset)); }
    float f32(uint32_t offset) const;
    double f64(uint32_t offset) const;

    // Writes of plain values (never addresses) into the block, checked the same way.
    void PutU32(uint32_t offset, uint32_t value);
    void PutU16(uint32_t offset, uint16_t value);

    // The NUL-terminated text at a stored offset. A stored offset of 0 means none and
    // gives null without a fault; an offset outside the block, or a text that runs to the
    // block's end without its terminator, records a fault and gives null.
    const char* String(uint32_t offset) const;
    // The text whose offset is stored in the word at `at`.
    const char* StringAt(uint32_t at) const { return String(u32(at)); }

    // A checked pointer to size bytes at offset (null and a fault when outside).
    const uint8_t* Bytes(uint32_t offset, uint32_t size) const;

    // Faults: the first one is kept, later ones are dropped, until ClearFault.
    bool Fault(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    bool Failed() const { return !m_fault.empty(); }
    const std::string& FaultText() const { return m_fault; }
    void ClearFault() { m_fault.clear(); }

    // What is being read, added to a fault's text ("chunk SPRT", "VARI entry 3").
    void SetContext(std::string context) { m_context = std::move(context); }

private:
    uint8_t* m_data = nullptr;
    uint32_t m_length = 0;
    mutable std::string m_fault;
    std::string m_context;
};

// A chunk's leading {u32 count, count x u32 offset} list of records. A zero entry means
// no record in that slot. Made through Open, which checks that the list fits the chunk
// body and that every non-zero entry points inside the file.
class KVOffsetList {
public:
    KVOffsetList() = default;
    static bool Open(const GameFileView& file, uint32_t bodyOffset, uint32_t bodySize, KVOffsetList& out);

    uint32_t Count() const { return m_count; }
    // The file offset of record i (0: none); i must be below Count().
    uint32_t At(uint32_t i) const { return m_file->u32(m_at + 4 + 4 * i); }
    // The file offset just after the list (where many chunks keep more data).
    uint32_t End() const { return m_at + 4 + 4 * m_count; }

private:
    const GameFileView* m_file = nullptr;
    uint32_t m_at = 0;
    uint32_t m_count = 0;
};
