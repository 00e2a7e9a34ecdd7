// File-name parts, folder creation and temporary-file names.
#include "foundation/file_names.h"

#include "foundation/load_save.h"
#include "foundation/memory_manager.h"
#include "foundation/random.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

// Takes path strings apart, tests relative paths, creates folders and makes up temporary names.
// The Extract functions that cut out a part locate a separator or dot and pass the piece to Copy,
// whose managed block the caller must release with MemoryManager::Free. ForceDirectories uses
// ExtractFilePath to walk up to the missing parents and create them first. Several functions near
// the end only return a constant or do nothing.
char* Copy(const char* begin, size_t n)
{
    char* out = static_cast<char*>(MemoryManager::Alloc(n + 1, __FILE__, __LINE__, false));
    std::memcpy(out, begin, n);
    out[n] = '\0';
    return out;
}

// The last '\', or when there is none the last '/'.
const char* LastSeparator(const char* name)
{
    // A backslash wins even when a '/' follows it: "a\b/c.txt" is cut after "a", leaving "b/c.txt"
    // as the file name.
    const char* cut = std::strrchr(name, '\\');
    return cut != nullptr ? cut : std::strrchr(name, '/');
}

}  // namespace

bool RelativePathStaysInside(const char* path)
{
    std::string p = path != nullptr ? path : "";
    for (char& c : p)
        if (c == '\\') c = '/';
    if (!p.empty() && (p[0] == '/' || p[0] == '~')) return false;
    size_t at = 0;
    // Compares whole parts, so "a/../b" is refused while "..a/b" passes. The bound includes
    // p.size() so that an empty path or a trailing '/' yields one last empty part, which compare
    // accepts at that position.
    while (at <= p.size()) {
        size_t end = p.find('/', at);
        if (end == std::string::npos) end = p.size();
        if (p.compare(at, end - at, "..") == 0) return false;
        at = end + 1;
    }
    return true;
}

char* ExtractFilePath(const char* name)
{
    if (name == nullptr) return Copy("", 0);
    const char* cut = LastSeparator(name);
    // A name whose only separator is its first character, such as "/file", gives an empty path,
    // not "/".
    if (cut == nullptr || cut == name) return Copy("", 0);
    return Copy(name, static_cast<size_t>(cut - name));
}

char* ExtractFileName(const char* name)
{
    if (name == nullptr) return Copy("", 0);
    const char* cut = LastSeparator(name);
    const char* start = cut != nullptr ? cut + 1 : name;
    return Copy(start, std::strlen(start));
}

char* ExtractFileExt(const char* name)
{
    const char* dot = name != nullptr ? std::strrchr(name, '.') : nullptr;
    // The dot is part of the result: "a.tar.gz" gives ".gz".
    return dot != nullptr ? Copy(dot, std::strlen(dot)) : Copy("", 0);
}

const char* ExtractFileDrive(const char* name) { return name; }

bool IsPathDelimiter(const char* name, int index)
{
    if (name == nullptr) return false;
    int length = static_cast<int>(std::strlen(name));
    return index > 0 && index < length && (name[index] == '/' || name[index] == '\\');
}

char* ExcludeTrailingPathDelimiter(char* name)
{
    if (name == nullptr) return name;
    size_t n = std::strlen(name);
    // The length test leaves a lone "/" intact.
    if (n >= 2 && (name[n - 1] == '/' || name[n - 1] == '\\')) name[n - 1] = '\0';
    return name;
}

bool DirectoryExists(const char* path)
{
    struct stat info;
    return path != nullptr && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

int KVGetFileAttributes(const char*, int) { return 0; }

int CheckAttrib(int) { return 1; }

bool ForceDirectories(char* path)
{
    if (path == nullptr || path[0] == '\0') return false;
    ExcludeTrailingPathDelimiter(path);
    if (std::strlen(path) < 3 || DirectoryExists(path)) return true;
    char* parent = ExtractFilePath(path);
    // The parent is a separate copy, so trimming it in place does not alter this path.
    bool result = ForceDirectories(parent);
    MemoryManager::Free(parent);
    // The outcome of mkdir replaces the parent's result. For "save" the parent is empty and
    // returns false, yet creating the folder still gives true.
    if (!DirectoryExists(path)) result = mkdir(path, 0775) == 0;
    return result;
}

char* File_TempDir() { return nullptr; }

char* File_TempFile(const char* suffix)
{
    char* folder = File_TempDir();
    if (suffix == nullptr) suffix = "";
    char name[kFileNameBufferSize];
    // Without a temporary folder the name is a plain relative one, which the
    // file layer places in the save area.
    for (int tries = 0; tries < 100000; ++tries) {
        int number = static_cast<int>(KVRandom(100000));
        if (folder != nullptr)
            std::snprintf(name, sizeof name, "%s\\a%d%s", folder, number, suffix);
        else
            std::snprintf(name, sizeof name, "a%d%s", number, suffix);
        // Stops at the first name not in use, such as "a42.png" for number 42 and suffix ".png".
        // No file is created here; the caller does that.
        if (!FileExists(name)) break;
    }
    MemoryManager::Free(folder);
    return Copy(name, std::strlen(name));
}

int File_ShellExecute(const char*, const char*, const char*) { return 0; }

int File_Execute(const char*, const char*, const char*, bool) { return 0; }

int CreateTempDir() { return 1; }

void MakeTempDir() {}
void DestroyTempDir() {}
void DestroyDir(const char*) {}
void INITIALIZE_Support_File() {}
void FINALIZE_Support_File() {}
