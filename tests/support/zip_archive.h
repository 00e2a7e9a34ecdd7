// Zip archives for tests, written with libzip; an entry may declare a size other than
// its bytes (rewritten in its local and central headers), as a compression bomb does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testzip {

struct Entry {
    std::string name;
    std::string bytes;
    uint32_t declaredSize = 0;  // 0: the size of the bytes
};

// Writes the deflated entries as the archive; an empty text, else what went wrong.
std::string Write(const std::string& archive, const std::vector<Entry>& entries);

}  // namespace testzip
