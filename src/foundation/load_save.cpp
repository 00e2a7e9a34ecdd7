// Name mapping into the two file areas, whole-file reads and writes, and the
// existence tests.
#include "foundation/load_save.h"

#include "foundation/console.h"
#include "foundation/memory_manager.h"
#include "foundation/save_area.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string& g_FilePrePend = g_FileAreas.g_FilePrePend;
std::string& g_SavePrePend = g_FileAreas.g_SavePrePend;

// Whether path lies in folder: folder itself or below it, never a sibling
// whose name merely starts the same ("/a/b2" is not inside "/a/b").
bool InsideFolder(const std::string& path, const std::string& folder)
{
    if (folder.empty() || folder.back() == '/')
        return path.compare(0, folder.size(), folder) == 0 && (!folder.empty() || path[0] == '/');
    return path.compare(0, folder.size(), folder) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}

// The rest of path after folder and one separator.
std::string RestAfter(const std::string& path, const std::string& folder)
{
    size_t at = folder.size();
    if (at < path.size() && path[at] == '/') ++at;
    return at < path.size() ? path.substr(at) : std::string();
}

// The bundle's lower-cased form: each byte through tolower, spaces to '_'.
std::string LowerCased(std::string text)
{
    for (char& c : text) c = c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string StandardPath(const char* name);

// The absolute path of a name; empty when it would not fit a name buffer,
// since a cut path names another file.
std::string FullPath(const char* name)
{
    std::string path = StandardPath(name);
    return path.size() < static_cast<size_t>(kFileNameBufferSize) ? path : std::string();
}

std::string CurrentFolder()
{
    char* cwd = GetCurrentDir();
    std::string folder = cwd != nullptr ? cwd : "";
    MemoryManager::Free(cwd);
    return folder;
}

// Copies a mapped path into the caller's buffer; a path that does not fit
// gives the empty string rather than a cut one that names another file.
void Deliver(const std::string& path, char* buffer, int length)
{
    if (buffer == nullptr || length <= 0) return;
    if (path.size() + 1 > static_cast<size_t>(length) || path.size() + 1 > kFileNameBufferSize) {
        buffer[0] = '\0';
        return;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
}

std::string SaveName(const char* name)
{
    if (name == nullptr) return {};
    std::string path = FullPath(name);
    std::string save = GetSavePrePend();
    std::string saveFolder = save.substr(0, save.size() - 1);
    bool inSave = InsideFolder(path, save) || path == saveFolder;
    if (g_pWorkingDirectory != nullptr) {
        std::string work = g_pWorkingDirectory;
        // A save folder inside the game's folder keeps its own paths.
        bool saveInsideWork = InsideFolder(saveFolder, work);
        if (InsideFolder(path, work) && !(inSave && saveInsideWork)) return save + path.substr(work.size());
    }
    return inSave ? path : std::string();
}

std::string BundleName(const char* name, bool lower)
{
    if (name == nullptr) return {};
    std::string path = FullPath(name);
    std::string prefix = GetFilePrePend();
    auto rebased = [&](const std::string& rest) { return prefix + (lower ? LowerCased(rest) : rest); };
    // Only the part below the game's folder is ever lower-cased.
    if (InsideFolder(path, prefix)) return rebased(path.substr(prefix.size()));
    std::string current = CurrentFolder();
    if (current != "/" && !current.empty() && InsideFolder(path, current)) {
        if (InsideFolder(prefix, current))
            return current + "/" + (lower ? LowerCased(RestAfter(path, current)) : RestAfter(path, current));
        return rebased(RestAfter(path, current));
    }
    if (g_pWorkingDirectory != nullptr && InsideFolder(path, g_pWorkingDirectory))
        return rebased(RestAfter(path, g_pWorkingDirectory));
    return {};
}

bool IsRegularFile(const char* path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

void LoadSave::_GetSaveFileName(char* buffer, int length, const char* name) { Deliver(SaveName(name), buffer, length); }

void LoadSave::_GetBundleFileName(char* buffer, int length, const char* name)
{
    std::string exact = BundleName(name, false);
    if (!exact.empty() && _FileExists(exact.c_str())) {
        Deliver(exact, buffer, length);
        return;
    }
    Deliver(BundleName(name, true), buffer, length);
}

void OSX_GetSaveFileName(char* buffer, int length, const char* name)
{
    LoadSave::_GetSaveFileName(buffer, length, name);
}

FILE* LoadSave::_OpenForReading(const char* path, const char* mode)
{
    if (path == nullptr || path[0] == '\0') return nullptr;
    // A file of the save area is read as it is written: never through a link.
    if (SaveArea::Holds(path)) return SaveArea::Open(path, mode, false);
    return std::fopen(path, mode);
}

char* LoadSave::_ReadFile(const char* path, int* size, int64_t limit, int64_t* length)
{
    if (size != nullptr) *size = 0;
    if (length != nullptr) *length = -1;
    FILE* file = _OpenForReading(path);
    struct stat info;
    const bool regular = file != nullptr && fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
    if (!regular) {
        int error = file == nullptr ? errno : EISDIR;
        if (file != nullptr) std::fclose(file);
        std::fprintf(stderr, "_ReadFile : %s : %s\n", path != nullptr ? path : "", std::strerror(error));
        log_csol->Output("filename is %s\n", path != nullptr ? path : "");
        return nullptr;
    }
    std::setvbuf(file, nullptr, _IOFBF, 32 * 1024);
    const int64_t bytes = int64_t(info.st_size);
    if (length != nullptr) *length = bytes;
    if (bytes < 0 || bytes > limit || bytes > kWholeFileLimit) {
        std::fclose(file);
        log_csol->Output("filename is %s\n", path);
        return nullptr;
    }
    char* data =
        static_cast<char*>(MemoryManager::Alloc(bytes > 0 ? static_cast<size_t>(bytes) : 1, __FILE__, __LINE__, true));
    int64_t done = 0;
    while (done < bytes) {
        size_t asked = static_cast<size_t>(bytes - done);
        size_t got = std::fread(data + done, 1, asked, file);
        if (got < asked) std::printf("read underflow detected\n");
        if (got == 0) break;
        done += static_cast<int64_t>(got);
    }
    std::fclose(file);
    if (size != nullptr) *size = static_cast<int>(done);
    return data;
}

char* LoadSave::ReadSaveFile(const char* name, int* size, int64_t limit, int64_t* length)
{
    char path[kFileNameBufferSize];
    _GetSaveFileName(path, sizeof path, name);
    return _ReadFile(path, size, limit, length);
}

void LoadSave::BundleReadPath(char* path, int length, const char* name)
{
    // A full path is read as it stands. A relative name always means the
    // bundle, never a file of that name in whatever folder the runner was
    // started from.
    if (name != nullptr && name[0] == '/' && _FileExists(name))
        std::snprintf(path, static_cast<size_t>(length), "%s", name);
    else
        _GetBundleFileName(path, length, name);
}

char* LoadSave::ReadBundleFile(const char* name, int* size)
{
    char path[kFileNameBufferSize];
    BundleReadPath(path, sizeof path, name);
    return _ReadFile(path, size);
}

namespace {

// Writes the bytes to the open stream and closes it; a short write or a failed flush
// loses data and is reported, never taken for success.
bool WriteAndClose(FILE* file, const char* path, const void* data, int size)
{
    if (file == nullptr) {
        std::fprintf(stderr, "_WriteFile: %s\n", std::strerror(errno));
        return false;
    }
    const char* bytes = static_cast<const char*>(data);
    int written = 0;
    while (bytes != nullptr && written < size) {
        size_t put = std::fwrite(bytes + written, 1, static_cast<size_t>(size - written), file);
        if (put == 0) break;
        written += static_cast<int>(put);
    }
    int error = std::ferror(file) ? errno : 0;
    bool closed = std::fclose(file) == 0;
    if (!closed && error == 0) error = errno;
    if (written < size || !closed) {
        std::fprintf(stderr, "_WriteFile: %s: wrote %d of %d bytes: %s\n", path, written, size,
                     std::strerror(error != 0 ? error : EIO));
        return false;
    }
    return true;
}

}  // namespace

bool LoadSave::WriteFile(const char* name, const void* data, int size)
{
    char path[kFileNameBufferSize];
    _GetSaveFileName(path, sizeof path, name);
    if (path[0] == '\0') {
        errno = ENOENT;  // the name leads out of the save area
        return WriteAndClose(nullptr, path, data, size);
    }
    // Missing folders are made on the way; nothing is written through a link.
    return WriteAndClose(SaveArea::Open(path, "wb"), path, data, size);
}

bool LoadSave::WriteFileReplacing(const char* name, const void* data, int size)
{
    char path[kFileNameBufferSize];
    _GetSaveFileName(path, sizeof path, name);
    return _WriteFileReplacing(path, data, size);
}

bool LoadSave::_WriteFileReplacing(const char* path, const void* data, int size)
{
    if (path == nullptr || path[0] == '\0') return false;
    const std::string fresh = std::string(path) + ".new";
    if (!WriteAndClose(SaveArea::Open(fresh, "wb"), fresh.c_str(), data, size) || !SaveArea::Rename(fresh, path)) {
        SaveArea::Remove(fresh);
        return false;
    }
    return true;
}

bool LoadSave::_WriteFile(const char* path, const void* data, int size)
{
    return WriteAndClose(path != nullptr ? std::fopen(path, "wb") : nullptr, path, data, size);
}

bool LoadSave::_FileExists(const char* path)
{
    if (path == nullptr || path[0] == '\0' || !IsRegularFile(path)) return false;
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

bool LoadSave::SaveFileExists(const char* name)
{
    char path[kFileNameBufferSize];
    _GetSaveFileName(path, sizeof path, name);
    return _FileExists(path);
}

bool LoadSave::BundleFileExists(const char* name)
{
    char path[kFileNameBufferSize];
    _GetBundleFileName(path, sizeof path, name);
    return _FileExists(path);
}

int LoadSave::_GetSize(const char* path)
{
    if (!_FileExists(path)) return -1;
    struct stat info;
    if (stat(path, &info) != 0 || info.st_size > INT_MAX) return -1;
    return static_cast<int>(info.st_size);
}

int LoadSave::GetSaveFileSize(const char* name) { return SaveFileExists(name) ? 1 : 0; }

int LoadSave::GetBundleFileSize(const char* name) { return BundleFileExists(name) ? 1 : 0; }

bool FileExists(const char* name) { return LoadSave::SaveFileExists(name) || LoadSave::BundleFileExists(name); }

bool HTTP_IsAddress(const char* text)
{
    return text && (std::strncmp(text, "http://", 7) == 0 || std::strncmp(text, "https://", 8) == 0);
}

// --- prefixes and paths ---

FileAreaState g_FileAreas;
char* g_pGameName = nullptr;
char* g_pWorkingDirectory = nullptr;

void FileAreas_Reset() { g_FileAreas = FileAreaState{}; }

namespace {

void ComputePrePends()
{
    if (g_FileAreas.g_InitFilePathBuffer) return;
    g_FilePrePend.assign(1, '/');
    if (g_pGameName != nullptr && g_pGameName[0] != '\0') {
        std::string game = g_pGameName;
        size_t cut = game.rfind('/');
        if (cut == std::string::npos) cut = game.rfind('\\');
        std::string folder = cut == std::string::npos ? std::string() : game.substr(0, cut + 1);
        // The bundle is the game file's folder: a relative game name is taken
        // from the current folder.
        if (folder.empty() || folder[0] != '/') {
            std::string current = CurrentFolder();
            folder = current + (current.empty() || current.back() != '/' ? "/" : "") + folder;
        }
        g_FilePrePend = folder;
    }
    g_SavePrePend = std::string(pathForDataFile()) + "/";
    if (g_SavePrePend.size() >= kFileNameBufferSize) g_SavePrePend.resize(kFileNameBufferSize - 1);
    g_FileAreas.g_InitFilePathBuffer = true;
}

}  // namespace

const char* GetFilePrePend()
{
    ComputePrePends();
    return g_FilePrePend.c_str();
}

const char* GetSavePrePend()
{
    ComputePrePends();
    return g_SavePrePend.c_str();
}

namespace {

// The name made absolute against the file prefix and standardised lexically:
// '~' expanded, no '.', no '..', no doubled or trailing separators. Every '\'
// counts as '/' first, so "..\" cannot slip past the standardisation.
std::string StandardPath(const char* name)
{
    std::string path = name != nullptr ? name : "";
    for (char& c : path)
        if (c == '\\') c = '/';
    if (path.empty() || (path[0] != '/' && path[0] != '~')) path = std::string(GetFilePrePend()) + path;
    if (path[0] == '~' && (path.size() == 1 || path[1] == '/')) {
        const char* home = std::getenv("HOME");
        path = std::string(home != nullptr ? home : "") + path.substr(1);
    }
    bool absolute = !path.empty() && path[0] == '/';
    std::vector<std::string> parts;
    size_t at = 0;
    while (at <= path.size()) {
        size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(at, end - at);
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    std::string result = absolute ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) result += (i > 0 ? "/" : "") + parts[i];
    return result.empty() ? "." : result;
}

}  // namespace

void GetFullPathName(const char* name, char* buffer, int length)
{
    if (buffer == nullptr || length <= 0) return;
    std::string result = StandardPath(name);
    size_t n = result.size() < static_cast<size_t>(length - 1) ? result.size() : static_cast<size_t>(length - 1);
    std::memcpy(buffer, result.data(), n);
    buffer[n] = '\0';
}
