// Expanding purchased content and keeping the content list. The archive is expanded into
// a folder of its own first and its files are moved into place only once every one of
// them arrived whole, so a refused or damaged archive leaves the product's folder as it
// was.
#include "network/store/content_delivery.h"

#include <json-c/json.h>
#include <sys/stat.h>
#include <zip.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "foundation/console.h"
#include "foundation/file_names.h"
#include "foundation/load_save.h"
#include "network/store/store_entry_points.h"
#include "network/store/store_text.h"

namespace fs = std::filesystem;

namespace {

// Lists an archive's entries, has the archive expanded into a staging folder, checks the result
// against the list and renames the files into the product's folder. ExpandContent gives its caller
// the recorded entry names; ContentList::Store takes such names and writes them under a product id
// in a JSON file, which Retrieve reads back into fixed-size records. The two deleters release the
// library handles on each return path, and zip_discard closes an archive without writing anything
// to it.
struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
// json_object_put drops one reference, which frees the object when it was the last; values added
// to the list go with it.
struct JsonRelease {
    void operator()(json_object* object) const { json_object_put(object); }
};
using JsonObject = std::unique_ptr<json_object, JsonRelease>;

struct ArchiveFile {
    std::string name;
    uint64_t size;
};

// The files the archive holds (folders and empty entries are only named), or false with
// the reason.
bool ListArchive(const std::string& archive, std::vector<ArchiveFile>* files, std::string* why)
{
    int error = 0;
    std::unique_ptr<zip_t, ZipCloser> zip(zip_open(archive.c_str(), ZIP_RDONLY, &error));
    if (!zip) {
        *why = "the download is not a zip archive";
        return false;
    }
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    if (count < 1) {
        *why = "the archive is empty";
        return false;
    }
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t info;
        if (zip_stat_index(zip.get(), static_cast<zip_uint64_t>(i), 0, &info) != 0 || !(info.valid & ZIP_STAT_NAME)) {
            *why = "the archive's entry " + std::to_string(i) + " cannot be read";
            return false;
        }
        const std::string name = info.name;
        // The names are checked before anything is expanded, and one bad name refuses the whole
        // archive.
        if (name.empty() || !RelativePathStaysInside(name.c_str())) {
            *why = "the archive names an entry outside its folder: " + name;
            return false;
        }
        // Only these files are checked and moved later. For example, "art/" and a file of 0 bytes
        // are left out, while "art/a.png" of 5 bytes is listed with its size.
        if ((info.valid & ZIP_STAT_SIZE) && info.size > 0 && name.back() != '/') files->push_back({name, info.size});
    }
    return true;
}

bool IsFileOfSize(const std::string& path, uint64_t size)
{
    struct stat info;
    // lstat does not follow a symbolic link, so a link fails the regular-file test even when its
    // target has the right size.
    return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) == size;
}

std::string ReadText(const std::string& path)
{
    std::string text;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char chunk[4096];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, n);
        std::fclose(file);
    }
    return text;
}

// The list's object, or an empty one when the file is absent or holds no object.
JsonObject ReadList(const std::string& path)
{
    const std::string text = ReadText(path);
    JsonObject list(text.empty() ? nullptr : json_tokener_parse(text.c_str()));
    // The parser gives null for malformed text, and a valid array or number is no use as a list
    // either; both are replaced, so callers can rely on an object.
    if (!list || !json_object_is_type(list.get(), json_type_object)) list.reset(json_object_new_object());
    return list;
}

}  // namespace

bool ExpandContent(const std::string& dataFolder, const std::string& localPath, const std::string& archive,
                   std::vector<std::string>* names, std::string* why)
{
    std::vector<ArchiveFile> files;
    if (!ListArchive(archive, &files, why)) return false;
    // Staging lies under the same data folder as the target, so that the files can be renamed into
    // place instead of copied.
    const std::string staging = dataFolder + "/.store-expanding";
    std::error_code error;
    // Clears what an interrupted expansion may have left, which could otherwise pass for files of
    // this archive.
    fs::remove_all(staging, error);
    fs::create_directories(staging, error);
    // Entry names as the expansion records them; archives of more names keep the first ones.
    std::vector<char> recorded(static_cast<size_t>(kPurchasedFilesMax) * kPurchasedPathSize, '\0');
    // The buffer is one block of kPurchasedFilesMax slots, each kPurchasedPathSize bytes long, so
    // name i starts at i * kPurchasedPathSize.
    const int count = OSX_ExpandCompressedFile(staging.c_str(), archive.c_str(), recorded.data(), kPurchasedPathSize,
                                               kPurchasedFilesMax);
    bool whole = count > 0;
    for (const ArchiveFile& file : files) {
        if (!whole) break;
        // Compares each listed file with the size in the archive's directory, which catches a
        // missing or short file even when the expansion reported a positive count.
        if (!IsFileOfSize(staging + "/" + file.name, file.size)) {
            *why = "the archive's entry " + file.name + " could not be expanded";
            whole = false;
        }
    }
    // With no entries expanded the loop above stops at once, so the reason is set here.
    if (count <= 0) *why = "the archive could not be expanded";
    const std::string folder = JoinPath(dataFolder, localPath);
    for (size_t i = 0; whole && i < files.size(); ++i) {
        const fs::path target = fs::path(folder) / files[i].name;
        // An error here needs no test of its own: rename sets the code anew, and fails if the
        // parent folder is missing.
        fs::create_directories(target.parent_path(), error);
        fs::rename(staging + "/" + files[i].name, target, error);
        if (error) {
            *why = "the file " + target.string() + " could not be written: " + error.message();
            whole = false;
        }
    }
    // Runs after success and failure alike. It reuses the error code, so the outcome is carried by
    // whole.
    fs::remove_all(staging, error);
    if (!whole) return false;
    names->clear();
    // Bounded by the table as well as by count, since the expansion may report more entries than
    // there are slots.
    for (int i = 0; i < count && i < kPurchasedFilesMax; ++i)
        names->push_back(&recorded[static_cast<size_t>(i) * kPurchasedPathSize]);
    return true;
}

bool ContentList::Store(const std::string& productId, const std::string& localPath,
                        const std::vector<std::string>& names)
{
    JsonObject list = ReadList(m_Path);
    json_object* paths = json_object_new_array();
    for (const std::string& name : names)
        json_object_array_add(paths, json_object_new_string(JoinPath(localPath, name).c_str()));
    // Replaces an earlier entry for the same product and passes ownership of the array to the
    // list.
    json_object_object_add(list.get(), productId.c_str(), paths);
    // The text belongs to the list object and stays valid only while that object lives and is not
    // serialised again.
    const char* text =
        json_object_to_json_string_ext(list.get(), JSON_C_TO_STRING_PLAIN | JSON_C_TO_STRING_NOSLASHESCAPE);
    if (!LoadSave::WriteFileReplacing(m_Path.c_str(), text, static_cast<int>(std::strlen(text)))) {
        dbg_csol->Output("ERROR: Failed to open file for storing product download details\n");
        return false;
    }
    return true;
}

int ContentList::Retrieve(SInAppPurchasedFileDetails* records, int max) const
{
    struct stat info;
    if (stat(m_Path.c_str(), &info) != 0) return 0;
    JsonObject list = ReadList(m_Path);
    int filled = 0;
    json_object_object_foreach(list.get(), key, value)
    {
        // Goes on instead of stopping, so the warning is printed once for each product that does
        // not fit: with max 2 and 5 products, three times.
        if (filled >= max) {
            dbg_csol->Output("WARNING: Too many purchased product entries stored!\n");
            continue;
        }
        SInAppPurchasedFileDetails& record = records[filled++];
        CopyField(record.productId, sizeof record.productId, key);
        record.count = 0;
        // A value that is no array still takes a record, with a count of 0.
        const size_t n = json_object_is_type(value, json_type_array) ? json_object_array_length(value) : 0;
        for (size_t i = 0; i < n && record.count < kPurchasedFilesMax; ++i) {
            // A JSON null gives a null string here, stored as an empty path so that later files
            // keep their positions.
            const char* path = json_object_get_string(json_object_array_get_idx(value, i));
            CopyField(record.files[record.count++], kPurchasedPathSize, path ? path : "");
        }
    }
    return filled;
}
