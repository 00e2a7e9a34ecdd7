// The user defaults file, read and changed line by line.
#include "foundation/user_defaults.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace {

// Edits one INI text file as a list of lines, so comments, blanks and lines it does not understand
// survive a change. A get or set holds the lock, loads the whole file afresh and lets Locate find
// the key's line and the place for a new one. A set then changes one line or appends a section,
// and WriteLines replaces the file. Nothing is cached between calls, and the lock covers the
// threads of this process only.
std::mutex g_DefaultsLock;

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// A file that cannot be opened gives no lines, just like an empty one, so the first set starts
// from nothing. Dropping '\r' means a file with CRLF endings is written back with plain '\n'.
std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// A section header's name, or false for any other line.
bool SectionOf(const std::string& line, std::string* name)
{
    const std::string t = Trimmed(line);
    // The size test keeps a lone "[" out and stops size() - 2 from wrapping below.
    if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
    *name = Trimmed(t.substr(1, t.size() - 2));
    return true;
}

// A key line's name and value, or false for a comment, a blank or anything else.
bool KeyOf(const std::string& line, std::string* name, std::string* value)
{
    const std::string t = Trimmed(line);
    if (t.empty() || t[0] == ';' || t[0] == '#') return false;
    // The first '=' splits the line, so "a=b=c" gives the name "a" and the value "b=c".
    const size_t eq = t.find('=');
    if (eq == std::string::npos) return false;
    *name = Trimmed(t.substr(0, eq));
    *value = Trimmed(t.substr(eq + 1));
    return true;
}

// The line of the key within its section (-1 when absent) and the line after the
// section's last key line (-1 when the section is absent).
void Locate(const std::vector<std::string>& lines, const std::string& section, const std::string& key, int* keyLine,
            int* sectionEnd)
{
    *keyLine = -1;
    *sectionEnd = -1;
    bool inside = false;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        std::string name, value;
        if (SectionOf(lines[i], &name)) {
            inside = name == section;
            // A header with no keys still yields an insertion point. For "[a]", "x=1", "", "[b]",
            // section a gets 1 here and 2 after its key, so a new key lands before the blank line.
            if (inside && *sectionEnd < 0) *sectionEnd = i + 1;
            continue;
        }
        if (!inside || !KeyOf(lines[i], &name, &value)) continue;
        *sectionEnd = i + 1;
        // The first of duplicate keys wins, for reading and for changing.
        if (name == key && *keyLine < 0) *keyLine = i;
    }
}

bool WriteLines(const std::string& path, const std::vector<std::string>& lines)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    // Writing beside the target and renaming over it leaves the old defaults intact when the write
    // fails.
    const std::string fresh = path + ".new";
    {
        std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
        for (const std::string& line : lines) out << line << '\n';
        out.flush();
        // The flush above brings buffered write errors into the stream's state before this test;
        // the enclosing block closes the file before the rename.
        if (!out) {
            std::remove(fresh.c_str());
            return false;
        }
    }
    return std::rename(fresh.c_str(), path.c_str()) == 0;
}

}  // namespace

std::string UserDefaults_Path()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else {
        // Without a usable HOME, the account's own home folder.
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') {
            const passwd* user = getpwuid(getuid());
            home = user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "/tmp";
        }
        base = std::string(home) + "/.config";
    }
    return base + "/runner/defaults.ini";
}

std::string UserDefaults_Get(const std::string& section, const std::string& key, const std::string& fallback)
{
    std::lock_guard<std::mutex> guard(g_DefaultsLock);
    const std::vector<std::string> lines = ReadLines(UserDefaults_Path());
    int keyLine, sectionEnd;
    Locate(lines, section, key, &keyLine, &sectionEnd);
    std::string name, value;
    // A key present with nothing after '=' returns the empty value, not the fallback.
    if (keyLine < 0 || !KeyOf(lines[keyLine], &name, &value)) return fallback;
    return value;
}

bool UserDefaults_Set(const std::string& section, const std::string& key, const std::string& value)
{
    std::lock_guard<std::mutex> guard(g_DefaultsLock);
    const std::string path = UserDefaults_Path();
    std::vector<std::string> lines = ReadLines(path);
    int keyLine, sectionEnd;
    Locate(lines, section, key, &keyLine, &sectionEnd);
    const std::string line = key + "=" + value;
    // An empty value deletes the key; if it is already absent, the file is left untouched.
    if (value.empty()) {
        if (keyLine < 0) return true;
        lines.erase(lines.begin() + keyLine);
    } else if (keyLine >= 0) {
        if (lines[keyLine] == line) return true;
        lines[keyLine] = line;
    } else if (sectionEnd >= 0) {
        lines.insert(lines.begin() + sectionEnd, line);
    } else {
        if (!lines.empty() && !Trimmed(lines.back()).empty()) lines.push_back("");
        lines.push_back("[" + section + "]");
        lines.push_back(line);
    }
    return WriteLines(path, lines);
}
