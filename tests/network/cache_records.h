// The bytes of achievementcache.dat records, for tests that lay the file out.
#pragma once

#include <cstdint>
#include <string>

namespace nettest {

inline std::string U32(uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

// Type, the name and its zero byte, value.
inline std::string CacheRecord(uint32_t type, const std::string& name, uint32_t value)
{
    return U32(type) + name + std::string(1, '\0') + U32(value);
}

}  // namespace nettest
