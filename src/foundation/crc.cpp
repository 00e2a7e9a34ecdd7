// CRC-32 by zlib. zlib's crc32 inverts the register on the way in and out, so the
// register form here is the complement on both sides.
#include "foundation/crc.h"

#include <zlib.h>

#include <cstring>

namespace {

std::array<uint32_t, 256> ZlibTable()
{
    std::array<uint32_t, 256> table{};
    const z_crc_t* source = get_crc_table();
    for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint32_t>(source[i]);
    return table;
}

uint32_t Continue(uint32_t reg, const void* bytes, size_t length)
{
    if (length == 0) return reg;
    return ~static_cast<uint32_t>(crc32_z(~reg & 0xFFFFFFFFu, static_cast<const Bytef*>(bytes), length));
}

}  // namespace

std::array<uint32_t, 256> g_crcTable = ZlibTable();

void InitFastCRC() { g_crcTable = ZlibTable(); }

bool CheckFastCRC() { return g_crcTable == ZlibTable(); }

uint32_t CalcCRC(const char* text, uint32_t start) { return Continue(start, text, std::strlen(text)); }

uint32_t CalcCRC(const char* text) { return CalcCRC(text, 0xFFFFFFFFu); }

uint32_t CalcCRC_string(const char* text) { return CalcCRC(text, 0xFFFFFFFFu); }

uint32_t CalcCRC(const void* bytes, int length, uint32_t start)
{
    return length > 0 ? Continue(start, bytes, static_cast<size_t>(length)) : start;
}

uint32_t CalcCRC(const void* bytes, int length) { return CalcCRC(bytes, length, 0xFFFFFFFFu); }
