// Zip expansion into the save area with libzip. Entry names, kinds and sizes come from
// outside: a name that is absolute or climbs out with "..", or an entry that is a symbolic
// link, is refused, and so is an archive that would expand to more than a game can hold.
#include "foundation/load_save.h"

#include "foundation/console.h"
#include "foundation/file_names.h"
#include "foundation/memory_manager.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <zip.h>

namespace {

// What an archive may expand to. A game file is read whole into one block of at most
// 2 GiB, and the game's other files beside it are loaded the same way: no entry of a
// game's archive needs more than 1 GiB, nor the whole archive more than 2 GiB. The
// sizes are the ones the archive declares, checked before anything is written; an entry
// is never read past its declared size.
constexpr uint64_t kMostEntryBytes = uint64_t(1) << 30;
constexpr uint64_t kMostArchiveBytes = uint64_t(2) << 30;

// True when every entry and their total stay within the bounds; otherwise prints why.
bool SizesFit(zip_t* archive, const char* path)
{
    uint64_t total = 0;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        zip_stat_t info;
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &info) != 0 || !(info.valid & ZIP_STAT_SIZE))
            continue;
        if (info.size > kMostEntryBytes) {
            dbg_csol->Output("The archive %s is refused: its entry %s expands to %llu bytes, more than %llu\n", path,
                             info.name ? info.name : "", static_cast<unsigned long long>(info.size),
                             static_cast<unsigned long long>(kMostEntryBytes));
            return false;
        }
        total += info.size;
    }
    if (total > kMostArchiveBytes) {
        dbg_csol->Output("The archive %s is refused: it expands to %llu bytes, more than %llu\n", path,
                         static_cast<unsigned long long>(total), static_cast<unsigned long long>(kMostArchiveBytes));
        return false;
    }
    return true;
}

// True when the entry name stays inside the folder it is expanded into.
bool SafeEntryName(const char* name) { return name[0] != '\0' && RelativePathStaysInside(name); }

// True when the entry was archived from a symbolic link: its bytes name what the link led
// to, which must never become a link (nor a file in its place) in the save area.
bool LinkEntry(zip_t* archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    return zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 &&
           system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

struct ZipArchive {
    zip_t* archive;
    ~ZipArchive()
    {
        if (archive != nullptr) zip_discard(archive);
    }
};

struct ZipEntry {
    zip_file_t* file;
    ~ZipEntry()
    {
        if (file != nullptr) zip_fclose(file);
    }
};

}  // namespace

int LoadSave::_ExpandCompressedFile(const char* folder, const char* archive, char* names, int stride, int maxNames,
                                    int* failed)
{
    if (failed != nullptr) *failed = 0;
    auto fail = [failed] {
        if (failed != nullptr) ++*failed;
    };
    // Ended, so that what any thread prints next keeps a line of its own.
    log_csol->Output("Expanding %s to %s\n", archive, folder);
    int error = 0;
    ZipArchive zip{archive != nullptr ? zip_open(archive, ZIP_RDONLY, &error) : nullptr};
    if (zip.archive == nullptr) {
        dbg_csol->Output("Unable to open %s for decompression\n", archive != nullptr ? archive : "");
        return 0;
    }
    if (!SizesFit(zip.archive, archive)) return 0;
    zip_int64_t count = zip_get_num_entries(zip.archive, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        const char* name = zip_get_name(zip.archive, static_cast<zip_uint64_t>(index), 0);
        if (name == nullptr) name = "";
        if (names != nullptr && index < maxNames && stride > 0) {
            char* slot = names + static_cast<size_t>(stride) * static_cast<size_t>(index);
            std::snprintf(slot, static_cast<size_t>(stride), "%s", name);
        } else if (names != nullptr) {
            dbg_csol->Output("WARNING: More files than expected in archive\n");
        }
        zip_stat_t info;
        if (zip_stat_index(zip.archive, static_cast<zip_uint64_t>(index), 0, &info) != 0 ||
            !(info.valid & ZIP_STAT_SIZE) || info.size == 0)
            continue;  // folders are only named
        if (!SafeEntryName(name)) {
            dbg_csol->Output("Refusing archive entry outside the target folder : %s\n", name);
            fail();
            continue;
        }
        if (LinkEntry(zip.archive, static_cast<zip_uint64_t>(index))) {
            dbg_csol->Output("Refusing archive entry that is a symbolic link : %s\n", name);
            fail();
            continue;
        }
        char path[1024];
        if (info.size > kMostEntryBytes ||
            std::snprintf(path, sizeof path, "%s/%s", folder, name) >= static_cast<int>(sizeof path)) {
            dbg_csol->Output("Failed to write compressed file entry : %s\n", name);
            fail();
            continue;
        }
        size_t size = static_cast<size_t>(info.size);
        char* data = static_cast<char*>(MemoryManager::Alloc(size, __FILE__, __LINE__, true));
        size_t done = 0;
        {
            ZipEntry entry{zip_fopen_index(zip.archive, static_cast<zip_uint64_t>(index), 0)};
            while (entry.file != nullptr && done < size) {
                zip_int64_t got = zip_fread(entry.file, data + done, size - done);
                if (got <= 0) break;
                done += static_cast<size_t>(got);
            }
        }
        // A damaged entry is not written: a file of zeros in its place would pass for data.
        if (done < size) {
            dbg_csol->Output("read underflow detected\n");
            dbg_csol->Output("Failed to write compressed file entry : %s\n", path);
            fail();
        } else if (!WriteFile(path, data, static_cast<int>(size))) {
            dbg_csol->Output("Failed to write compressed file entry : %s\n", path);
            fail();
        }
        MemoryManager::Free(data);
    }
    return static_cast<int>(count);
}

bool ZipEntriesAreSafe(const char* archive, std::string* refused, std::string* why)
{
    int error = 0;
    ZipArchive zip{archive != nullptr ? zip_open(archive, ZIP_RDONLY, &error) : nullptr};
    if (zip.archive == nullptr) return false;
    const zip_int64_t count = zip_get_num_entries(zip.archive, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        const char* name = zip_get_name(zip.archive, static_cast<zip_uint64_t>(index), 0);
        const char* problem = name == nullptr || !SafeEntryName(name)
                                  ? "would land outside the folder it is expanded into"
                              : LinkEntry(zip.archive, static_cast<zip_uint64_t>(index)) ? "is a symbolic link"
                                                                                         : nullptr;
        if (problem == nullptr) continue;
        if (refused != nullptr) *refused = name != nullptr ? name : "";
        if (why != nullptr) *why = problem;
        return false;
    }
    return true;
}

int OSX_ExpandCompressedFile(const char* folder, const char* archive, char* names, int stride, int maxNames)
{
    return LoadSave::_ExpandCompressedFile(folder, archive, names, stride, maxNames);
}
