// CRC-32 over the reflected polynomial 0xEDB88320, computed by zlib. Every routine returns the
// register without the final inversion: started from 0xFFFFFFFF the result is
// the complement of the standard CRC-32 of the same bytes.
#pragma once

#include <array>
#include <cstdint>

extern std::array<uint32_t, 256> g_crcTable;

void InitFastCRC();
bool CheckFastCRC();
// Over a NUL-terminated string, from 0xFFFFFFFF.
uint32_t CalcCRC(const char* text);
uint32_t CalcCRC_string(const char* text);
// Over a NUL-terminated string, continuing from the given register.
uint32_t CalcCRC(const char* text, uint32_t start);
// Over a byte range, from 0xFFFFFFFF or from the given register. A signed
// length after a char pointer picks the range form; an unsigned register the
// string form above.
uint32_t CalcCRC(const void* bytes, int length);
uint32_t CalcCRC(const void* bytes, int length, uint32_t start);
inline uint32_t CalcCRC(const char* bytes, int length) { return CalcCRC(static_cast<const void*>(bytes), length); }
inline uint32_t CalcCRC(const char* bytes, int length, uint32_t start)
{
    return CalcCRC(static_cast<const void*>(bytes), length, start);
}
