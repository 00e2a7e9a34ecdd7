// Save-area files on Linux: every path is opened relative to the save folder with
// openat and O_NOFOLLOW, one name at a time, so a symbolic link is never followed. The
// folders above the save folder ($XDG_DATA_HOME and up) are the user's own and are taken
// as they are, links included; the save folder itself must be a real folder.
#include "foundation/save_area.h"

#include "foundation/console.h"
#include "foundation/file_names.h"
#include "foundation/load_save.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// An open descriptor, closed with the object.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0) close(m_fd);
    }
    Descriptor(Descriptor&& other) noexcept : m_fd(other.Release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        if (this != &other) {
            if (m_fd >= 0) close(m_fd);
            m_fd = other.Release();
        }
        return *this;
    }
    int Get() const { return m_fd; }
    bool Valid() const { return m_fd >= 0; }
    int Release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// The save folder's path without its trailing '/'.
std::string SaveFolder()
{
    std::string folder = GetSavePrePend();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// The names below the save folder that lead to the path, or false when the path is not
// at or below the save folder (by its text; the names never climb).
bool NamesBelow(const std::string& path, std::vector<std::string>& names)
{
    names.clear();
    const std::string folder = SaveFolder();
    if (path.compare(0, folder.size(), folder) != 0 || (path.size() > folder.size() && path[folder.size()] != '/'))
        return false;
    size_t at = folder.size();
    while (at < path.size()) {
        const size_t end = std::min(path.find('/', at + 1), path.size());
        const std::string name = path.substr(at + 1, end - at - 1);
        if (name == "..") return false;
        if (!name.empty() && name != ".") names.push_back(name);
        at = end;
    }
    return true;
}

// The save-area path of the first count names, as refusals show it.
std::string Shown(const std::vector<std::string>& names, size_t count)
{
    std::string shown = SaveFolder();
    for (size_t i = 0; i < count && i < names.size(); ++i) shown += "/" + names[i];
    return shown;
}

bool IsLink(int folder, const std::string& name)
{
    struct stat info;
    return fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
}

// What a refusal says is not done: "read" or "written".
const char* Done(bool reading) { return reading ? "read" : "written"; }

// Opens the folder `name` inside `folder` without following a link, making it first when
// asked; shown is the path named in a refusal.
Descriptor OpenFolder(int folder, const std::string& name, bool make, const std::string& shown, bool reading)
{
    Descriptor fd(openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.Valid() && errno == ENOENT && make && (mkdirat(folder, name.c_str(), 0775) == 0 || errno == EEXIST))
        fd = Descriptor(openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.Valid() && IsLink(folder, name))
        dbg_csol->Output("%s is a symbolic link: nothing is %s through it\n", shown.c_str(), Done(reading));
    return fd;
}

// The save folder, made (with the folders above it) when asked.
Descriptor OpenSaveFolder(bool make, bool reading)
{
    const std::string folder = SaveFolder();
    const size_t cut = folder.rfind('/');
    std::string parent = cut == 0 ? "/" : folder.substr(0, cut);
    const std::string name = folder.substr(cut + 1);
    Descriptor above(open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!above.Valid() && errno == ENOENT && make && ForceDirectories(parent.data()))
        above = Descriptor(open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!above.Valid()) return above;
    return OpenFolder(above.Get(), name, make, "The save folder " + folder, reading);
}

// The folder that holds the last of the names (all of them when whole), walked from the
// save folder.
Descriptor WalkTo(const std::vector<std::string>& names, bool whole, bool make, bool reading = false)
{
    Descriptor folder = OpenSaveFolder(make, reading);
    const size_t count = whole ? names.size() : names.size() - 1;
    for (size_t i = 0; i < count && folder.Valid(); ++i)
        folder = OpenFolder(folder.Get(), names[i], make, "The save area's " + Shown(names, i + 1), reading);
    return folder;
}

// The open(2) flags of an fopen mode.
int FlagsOf(const char* mode)
{
    const bool both = std::strchr(mode, '+') != nullptr;
    switch (mode[0]) {
    case 'r': return both ? O_RDWR : O_RDONLY;
    case 'w': return (both ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    case 'a': return (both ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    default: return -1;
    }
}

bool Outside(const std::string& path)
{
    dbg_csol->Output("%s is not in the save area: nothing is written there\n", path.c_str());
    errno = EACCES;
    return false;
}

}  // namespace

namespace SaveArea {

FILE* Open(const std::string& path, const char* mode, bool makeFolders)
{
    std::vector<std::string> names;
    const int flags = mode ? FlagsOf(mode) : -1;
    if (flags < 0 || !NamesBelow(path, names) || names.empty()) {
        if (flags >= 0)
            Outside(path);
        else
            errno = EINVAL;
        return nullptr;
    }
    const bool reading = (flags & O_ACCMODE) == O_RDONLY;
    Descriptor folder = WalkTo(names, false, makeFolders && (flags & O_CREAT) != 0, reading);
    if (!folder.Valid()) return nullptr;
    // Not blocking: a pipe planted in the save area must not stop the game.
    Descriptor file(openat(folder.Get(), names.back().c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666));
    if (!file.Valid()) {
        const int error = errno;
        if (IsLink(folder.Get(), names.back()))
            dbg_csol->Output("The save area's %s is a symbolic link: nothing is %s through it\n",
                             Shown(names, names.size()).c_str(), Done(reading));
        errno = error;
        return nullptr;
    }
    struct stat info;
    if (fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        dbg_csol->Output("The save area's %s is not a file: nothing is %s %s it\n", Shown(names, names.size()).c_str(),
                         Done(reading), reading ? "from" : "to");
        errno = EISDIR;
        return nullptr;
    }
    fcntl(file.Get(), F_SETFL, fcntl(file.Get(), F_GETFL) & ~O_NONBLOCK);
    FILE* stream = fdopen(file.Get(), mode);
    if (stream) file.Release();
    return stream;
}

bool Holds(const std::string& path)
{
    std::vector<std::string> names;
    return NamesBelow(path, names);
}

bool MakeFolder(const std::string& path)
{
    std::vector<std::string> names;
    if (!NamesBelow(path, names)) return Outside(path);
    return WalkTo(names, true, true).Valid();
}

bool Remove(const std::string& path)
{
    std::vector<std::string> names;
    if (!NamesBelow(path, names) || names.empty()) return Outside(path);
    Descriptor folder = WalkTo(names, false, false);
    return folder.Valid() && unlinkat(folder.Get(), names.back().c_str(), 0) == 0;
}

bool Rename(const std::string& from, const std::string& to)
{
    std::vector<std::string> source, target;
    if (!NamesBelow(from, source) || source.empty()) return Outside(from);
    if (!NamesBelow(to, target) || target.empty()) return Outside(to);
    Descriptor sourceFolder = WalkTo(source, false, false);
    Descriptor targetFolder = sourceFolder.Valid() ? WalkTo(target, false, false) : Descriptor();
    return targetFolder.Valid() &&
           renameat(sourceFolder.Get(), source.back().c_str(), targetFolder.Get(), target.back().c_str()) == 0;
}

}  // namespace SaveArea
