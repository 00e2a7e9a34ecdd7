// CRC-32 table and register updates.
#include "foundation/crc.h"

#include <array>

namespace {

constexpr uint32_t TableEntry(uint32_t i)
{
    for (int bit = 0; bit < 8; ++bit) i = (i & 1) ? (i >> 1) ^ 0xEDB88320u : i >> 1;
    return i;
}

constexpr std::array<uint32_t, 256> MakeTable()
{
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) t[i] = TableEntry(i);
    return t;
}

}  // namespace

// Filled at load as well as by InitFastCRC, so a CRC taken before start-up is right.
constinit std::array<uint32_t, 256> g_crcTable = MakeTable();

namespace {
inline uint32_t Step(uint32_t reg, unsigned char byte) { return (reg >> 8) ^ g_crcTable[(reg ^ byte) & 0xFF]; }

}  // namespace

void InitFastCRC()
{
    for (uint32_t i = 0; i < 256; ++i) g_crcTable[i] = TableEntry(i);
}

bool CheckFastCRC()
{
    for (uint32_t i = 0; i < 256; ++i)
        if (g_crcTable[i] != TableEntry(i)) return false;
    return true;
}

uint32_t CalcCRC(const char* text, uint32_t start)
{
    uint32_t reg = start;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) reg = Step(reg, *p);
    return reg;
}

uint32_t CalcCRC(const char* text) { return CalcCRC(text, 0xFFFFFFFFu); }

uint32_t CalcCRC_string(const char* text) { return CalcCRC(text, 0xFFFFFFFFu); }

uint32_t CalcCRC(const void* bytes, int length, uint32_t start)
{
    uint32_t reg = start;
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    for (int i = 0; i < length; ++i) reg = Step(reg, p[i]);
    return reg;
}

uint32_t CalcCRC(const void* bytes, int length) { return CalcCRC(bytes, length, 0xFFFFFFFFu); }
