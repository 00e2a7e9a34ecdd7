// Bounds-checked reads and writes over the loaded game file.
#include "foundation/game_file.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

// Reads and writes typed values in a block by offset, checking the range against the block's
// length before touching memory. A range outside gives 0 or null, or writes nothing, and leaves a
// message through Fault. Callers can therefore read several fields and test Failed() once, and the
// kept message describes the first failure. KVOffsetList::Open builds on the same reads to
// validate a table of offsets.
uint8_t GameFileView::u8(uint32_t offset) const
{
    if (!Contains(offset, 1)) {
        Fault("byte at offset %u lies outside the file (%u bytes)", offset, m_length);
        return 0;
    }
    return m_data[offset];
}

uint16_t GameFileView::u16(uint32_t offset) const
{
    if (!Contains(offset, 2)) {
        Fault("word at offset %u lies outside the file (%u bytes)", offset, m_length);
        return 0;
    }
    // Low byte first: bytes 0x34 0x12 give 0x1234.
    return uint16_t(m_data[offset] | m_data[offset + 1] << 8);
}

uint32_t GameFileView::u32(uint32_t offset) const
{
    if (!Contains(offset, 4)) {
        Fault("word at offset %u lies outside the file (%u bytes)", offset, m_length);
        return 0;
    }
    uint32_t v;
    // Copied rather than read through a cast pointer, because the offset need not be aligned.
    std::memcpy(&v, m_data + offset, 4);  // little-endian host
    return v;
}

float GameFileView::f32(uint32_t offset) const
{
    // The bounds check happens in u32; a failed read leaves zero bits, which is 0.0f.
    uint32_t bits = u32(offset);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

double GameFileView::f64(uint32_t offset) const
{
    if (!Contains(offset, 8)) {
        Fault("double at offset %u lies outside the file (%u bytes)", offset, m_length);
        return 0;
    }
    double d;
    std::memcpy(&d, m_data + offset, 8);
    return d;
}

void GameFileView::PutU32(uint32_t offset, uint32_t value)
{
    if (!Contains(offset, 4)) {
        Fault("word at offset %u lies outside the file (%u bytes)", offset, m_length);
        return;
    }
    std::memcpy(m_data + offset, &value, 4);
}

void GameFileView::PutU16(uint32_t offset, uint16_t value)
{
    if (!Contains(offset, 2)) {
        Fault("word at offset %u lies outside the file (%u bytes)", offset, m_length);
        return;
    }
    std::memcpy(m_data + offset, &value, 2);
}

const char* GameFileView::String(uint32_t offset) const
{
    if (offset == 0) return nullptr;
    if (offset >= m_length) {
        Fault("text offset %u lies outside the file (%u bytes)", offset, m_length);
        return nullptr;
    }
    // The search covers only the bytes left in the block; the check above keeps the subtraction
    // from wrapping.
    const void* end = std::memchr(m_data + offset, 0, m_length - offset);
    if (!end) {
        Fault("text at offset %u has no terminator before the end of the file", offset);
        return nullptr;
    }
    return reinterpret_cast<const char*>(m_data + offset);
}

const uint8_t* GameFileView::Bytes(uint32_t offset, uint32_t size) const
{
    if (!Contains(offset, size)) {
        Fault("%u bytes at offset %u run past the end of the file (%u bytes)", size, offset, m_length);
        return nullptr;
    }
    // Points into the block itself, so it must not be used after the block is released.
    return m_data + offset;
}

bool GameFileView::Fault(const char* format, ...) const
{
    // Returns false on both paths so that a check can end with "return file.Fault(...)".
    if (!m_fault.empty()) return false;
    char text[512];
    va_list args;
    va_start(args, format);
    // Messages longer than 511 characters are cut; the context is appended afterwards and stays
    // whole.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    m_fault = text;
    if (!m_context.empty()) m_fault += " (" + m_context + ")";
    return false;
}

bool KVOffsetList::Open(const GameFileView& file, uint32_t bodyOffset, uint32_t bodySize, KVOffsetList& out)
{
    // Reset first, so a failed Open leaves an empty list.
    out = KVOffsetList();
    if (bodySize < 4 || !file.Contains(bodyOffset, bodySize))
        return file.Fault("chunk body of %u bytes has no room for its record count", bodySize);
    uint32_t count = file.u32(bodyOffset);
    // Worked out in 64 bits: a count of 0x40000000 times 4 would wrap to 0 in 32 bits and pass. A
    // 12-byte body holds at most two entries, 2 * 4 + 4.
    if (uint64_t(count) * 4 + 4 > bodySize)
        return file.Fault("record count %u does not fit the chunk body of %u bytes", count, bodySize);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t at = file.u32(bodyOffset + 4 + 4 * i);
        // Only the start of a record is checked, since its size is not known here.
        if (at != 0 && at >= file.length())
            return file.Fault("record %u at offset %u lies outside the file (%u bytes)", i, at, file.length());
    }
    // The list keeps a pointer to the view and rereads offsets through it, so the view must
    // outlive the list.
    out.m_file = &file;
    out.m_at = bodyOffset;
    out.m_count = count;
    return true;
}
