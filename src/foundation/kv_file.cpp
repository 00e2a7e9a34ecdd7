// In-memory read-only files for the file built-ins: the whole file is read
// at open and then walked with C-library-like calls.
#include "foundation/load_save.h"

#include "foundation/memory_manager.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Gives 0 for a position past the end, which fgetc can produce, so readers need no bounds test of
// their own.
int Remaining(const _KVFILE* file)
{
    return file->position >= 0 && file->position < file->size ? file->size - file->position : 0;
}

}  // namespace

// Tries the bundle before the save area. The returned file owns the data until fclose.
_KVFILE* LoadSave::fopen(const char* name, const char* mode)
{
    int size = 0;
    char* data = ReadBundleFile(name, &size);
    if (data == nullptr) data = ReadSaveFile(name, &size);
    if (data == nullptr) return nullptr;
    auto* file = static_cast<_KVFILE*>(MemoryManager::Alloc(sizeof(_KVFILE), __FILE__, __LINE__, true));
    file->data = data;
    file->size = size;
    file->position = 0;
    // Only text mode skips a UTF-8 byte order mark; ftell then starts at 3, and seeking to 0 goes
    // back before the mark.
    if (mode != nullptr && std::strchr(mode, 't') != nullptr && size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0)
        file->position = 3;
    return file;
}

void LoadSave::fclose(_KVFILE* file)
{
    if (file == nullptr) return;
    MemoryManager::Free(file->data);
    MemoryManager::Free(file);
}

int LoadSave::ftell(const _KVFILE* file) { return file->position; }

int LoadSave::fseek(_KVFILE* file, int offset, int origin)
{
    // Wider than int, so position plus offset cannot overflow before the range test.
    long long target;
    switch (origin) {
    case 0: target = offset; break;
    case 1: target = static_cast<long long>(file->position) + offset; break;
    // The offset counts back from the end: with size 10, offset 3 goes to 7, and a negative offset
    // is refused.
    case 2: target = static_cast<long long>(file->size) - offset; break;
    default: return -1;
    }
    // A position outside the file would make later reads leave the block.
    if (target < 0 || target > file->size) return -1;
    file->position = static_cast<int>(target);
    return 0;
}

// True as soon as the last byte is consumed, without a failed read first.
bool LoadSave::kvfeof(const _KVFILE* file) { return file->position >= file->size; }

bool LoadSave::kvfeoln(const _KVFILE* file)
{
    if (Remaining(file) == 0) return true;
    char c = file->data[file->position];
    return c == '\r' || c == '\n';
}

int LoadSave::fgetc(_KVFILE* file)
{
    // Bytes come back as 0..255 so that 0xFF is not taken for the end.
    int c = Remaining(file) > 0 ? static_cast<unsigned char>(file->data[file->position]) : -1;
    // Moves on even at the end, so ftell can exceed the size; the test stops the position from
    // overflowing.
    if (file->position < INT_MAX) ++file->position;
    return c;
}

void LoadSave::freadreal(_KVFILE* file, double* out)
{
    while (Remaining(file) > 0 && std::isspace(static_cast<unsigned char>(file->data[file->position])))
        ++file->position;
    // strtod needs a terminated text: parse a bounded copy of what follows.
    char text[512];
    // At most 511 bytes are looked at, leaving room for the terminator.
    int n = Remaining(file) < static_cast<int>(sizeof text) - 1 ? Remaining(file) : static_cast<int>(sizeof text) - 1;
    if (n > 0) std::memcpy(text, file->data + file->position, static_cast<size_t>(n));
    text[n] = '\0';
    char* end = text;
    double value = std::strtod(text, &end);
    if (out != nullptr) *out = value;
    // Stops right after the number: "3.5abc" advances by 3. Without a number end stays at text, so
    // the value is 0 and only the blanks are consumed.
    file->position += static_cast<int>(end - text);
}

// Returns bytes, not items: size 4 and count 3 with 10 bytes left copies and returns 10.
int LoadSave::fread(void* buffer, int size, int count, _KVFILE* file)
{
    if (buffer == nullptr || size <= 0 || count <= 0) return 0;
    long long asked = static_cast<long long>(size) * count;
    int n = asked < Remaining(file) ? static_cast<int>(asked) : Remaining(file);
    if (n > 0) std::memcpy(buffer, file->data + file->position, static_cast<size_t>(n));
    file->position += n;
    return n;
}
