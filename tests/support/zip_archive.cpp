// Zip archives for tests.
#include "support/zip_archive.h"

#include <zip.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace testzip {

// Writes a zip archive with libzip, then patches the size fields of entries that declare a false
// size. The result is an empty string on success, otherwise the reason. The patching relies on
// headers appearing in the order of entries.
std::string Write(const std::string& archive, const std::vector<Entry>& entries)
{
    int error = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z) return "cannot create " + archive;
    for (const Entry& entry : entries) {
        // The final 0 leaves the buffer with the caller: libzip reads it at zip_close, so entries
        // must stay unchanged until then.
        zip_source_t* source = zip_source_buffer(z, entry.bytes.data(), entry.bytes.size(), 0);
        const zip_int64_t index = source ? zip_file_add(z, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // A successful zip_file_add takes over the source; after a failure it is still ours to
            // free.
            zip_source_free(source);
            zip_discard(z);
            return "cannot add " + entry.name;
        }
        zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
    }
    if (zip_close(z) != 0) {
        // A failed zip_close leaves the archive open, so it has to be discarded.
        zip_discard(z);
        return "cannot write " + archive;
    }
    // The declared sizes: the entries' headers come in order, local ones first.
    std::string bytes;
    {
        std::ifstream in(archive, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    size_t local = 0, central = 0;
    // A fixed central header is 46 bytes, so the fields patched below lie inside the data.
    for (size_t at = 0; at + 46 <= bytes.size(); ++at) {
        uint32_t word;
        std::memcpy(&word, &bytes[at], 4);
        const bool isLocal = word == 0x04034b50 && local < entries.size();
        const bool isCentral = word == 0x02014b50 && central < entries.size();
        if (!isLocal && !isCentral) continue;
        const Entry& entry = entries[isLocal ? local++ : central++];
        // The uncompressed size sits at offset 22 in a local header and 24 in a central one. A
        // declaredSize of 0 keeps the true size.
        if (entry.declaredSize) std::memcpy(&bytes[at + (isLocal ? 22 : 24)], &entry.declaredSize, 4);
    }
    if (local != entries.size() || central != entries.size()) return "unexpected layout of " + archive;
    std::ofstream(archive, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
    return {};
}

}  // namespace testzip
