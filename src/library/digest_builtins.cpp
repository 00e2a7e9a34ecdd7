// The digest and Base64 built-ins. Each answers the empty string unless it
// gets exactly one string argument; none reports an error.
#include "library/digest_builtins.h"

#include "foundation/base64.h"
#include "foundation/load_save.h"
#include "foundation/md5.h"
#include "foundation/memory_manager.h"
#include "foundation/sha1.h"
#include "foundation/text.h"
#include "script/builtin_args.h"
#include "script/rvalue.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The text of the one string argument; null when the call is not of that form
// or the string has no text.
const char* OnlyTextArg(int argc, RValue* args) { return argc == 1 ? Arg_Text(argc, args, 0) : nullptr; }

// The "unicode" form of a text: one 16-bit unit per character, low byte first.
std::vector<unsigned char> Utf16Units(const char* text)
{
    std::vector<unsigned char> bytes;
    bytes.reserve(std::strlen(text) * 2);
    for (const char* p = text; *p != '\0';) {
        uint16_t unit = utf8_extract_char(&p);
        bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
        bytes.push_back(static_cast<unsigned char>(unit >> 8));
    }
    return bytes;
}

// Digest algorithms behind one face, so that each built-in is one line.
struct Md5 {
    MD5_CTX context;
    Md5() { MD5Init(&context); }
    void Add(const void* bytes, size_t length) { MD5Update(&context, bytes, static_cast<unsigned>(length)); }
    void Finish(RValue& result)
    {
        char text[33];
        MD5Final(&context);
        MD5DigestText(&context, text);
        result.SetString(text, 32);
    }
};

struct Sha1 {
    SHA1Context context;
    Sha1() { SHA1Reset(&context); }
    void Add(const void* bytes, size_t length) { SHA1Input(&context, bytes, static_cast<unsigned>(length)); }
    void Finish(RValue& result)
    {
        char text[41];
        if (!SHA1Result(&context)) return;
        SHA1DigestText(&context, text);
        result.SetString(text, 40);
    }
};

template <typename Digest>
BUILTIN(DigestUtf8)
{
    result.SetStringRef(nullptr);
    const char* text = OnlyTextArg(argc, args);
    if (text == nullptr) return;
    Digest digest;
    digest.Add(text, static_cast<size_t>(Arg_TextLength(argc, args, 0)));
    digest.Finish(result);
}

template <typename Digest>
BUILTIN(DigestUnicode)
{
    result.SetStringRef(nullptr);
    const char* text = OnlyTextArg(argc, args);
    if (text == nullptr) return;
    std::vector<unsigned char> units = Utf16Units(text);
    Digest digest;
    digest.Add(units.data(), units.size());
    digest.Finish(result);
}

// A file's bytes: the save area's copy when there is one, else the bundle's.
// False when the name is in neither area.
template <typename Digest>
bool AddFile(Digest& digest, const char* name)
{
    char path[kFileNameBufferSize];
    if (LoadSave::SaveFileExists(name)) {
        LoadSave::_GetSaveFileName(path, sizeof path, name);
        std::unique_ptr<FILE, int (*)(FILE*)> file(LoadSave::_OpenForReading(path), std::fclose);
        if (!file) return false;
        unsigned char block[2048];
        size_t n;
        while ((n = std::fread(block, 1, sizeof block, file.get())) > 0) digest.Add(block, n);
        return true;
    }
    if (!LoadSave::BundleFileExists(name)) return false;
    LoadSave::_GetBundleFileName(path, sizeof path, name);
    int size = 0;
    std::unique_ptr<char, void (*)(void*)> data(LoadSave::_ReadFile(path, &size), MemoryManager::Free);
    if (!data) return false;
    digest.Add(data.get(), static_cast<size_t>(size));
    return true;
}

template <typename Digest>
BUILTIN(DigestFile)
{
    result.SetStringRef(nullptr);
    const char* name = OnlyTextArg(argc, args);
    if (name == nullptr) return;
    Digest digest;
    if (AddFile(digest, name)) digest.Finish(result);
}

}  // namespace

BUILTIN(F_Base64Encode)
{
    result.SetStringRef(nullptr);
    const char* text = OnlyTextArg(argc, args);
    if (text == nullptr || *text == '\0') return;
    size_t length = static_cast<size_t>(Arg_TextLength(argc, args, 0));
    std::vector<char> out((length + 2) / 3 * 4 + 1);
    base64_encode(text, static_cast<int>(length), out.data());
    result.SetString(out.data(), out.size() - 1);
}

BUILTIN(F_Base64Decode)
{
    result.SetStringRef(nullptr);
    const char* text = OnlyTextArg(argc, args);
    if (text == nullptr || *text == '\0') return;
    size_t length = static_cast<size_t>(Arg_TextLength(argc, args, 0));
    std::vector<char> out(length / 4 * 3 + 4);
    base64_decode(text, static_cast<int>(out.size()), out.data(), true);
    // The text ends at the first zero byte among the decoded bytes.
    size_t n = std::strlen(out.data());
    if (n > 0) result.SetString(out.data(), n);
}

BUILTIN(F_Md5StringUnicode) { DigestUnicode<Md5>(result, self, other, argc, args); }
BUILTIN(F_Md5StringUtf8) { DigestUtf8<Md5>(result, self, other, argc, args); }
BUILTIN(F_Md5File) { DigestFile<Md5>(result, self, other, argc, args); }
BUILTIN(F_Sha1StringUnicode) { DigestUnicode<Sha1>(result, self, other, argc, args); }
BUILTIN(F_Sha1StringUtf8) { DigestUtf8<Sha1>(result, self, other, argc, args); }
BUILTIN(F_Sha1File) { DigestFile<Sha1>(result, self, other, argc, args); }
