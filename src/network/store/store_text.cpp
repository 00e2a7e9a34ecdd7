// Addresses and paths the store builds from outside texts.
#include "network/store/store_text.h"

#include <cstring>

namespace {

// Explicit ranges instead of isalnum, so the answer does not depend on the locale and bytes of
// 0x80 and above are refused.
bool IsUnreserved(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

}  // namespace

std::string FilterServerURL(const char* url)
{
    std::string kept;
    // A null address is read as an empty one.
    for (const char* p = url ? url : ""; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (IsUnreserved(c) || c == ':' || c == '/' || c == '[' || c == ']') kept += *p;
    }
    return kept;
}

std::string EncodeQueryValue(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : text) {
        if (IsUnreserved(c)) {
            encoded += static_cast<char>(c);
        } else {
            // High half first, then low: a space (0x20) becomes %20 and '&' (0x26) becomes %26.
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    return encoded;
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    return folder.empty() ? name : folder + "/" + name;
}

void CopyField(char* field, size_t size, const std::string& text)
{
    if (size == 0) return;
    // One byte is kept for the terminator. "a" followed by a two-byte character, in a field of 3,
    // starts with n = 2; text[2] is a continuation byte, so n drops to 1 and only "a" is copied.
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    // Back off to the start of a character: never leave half of one at the end.
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}
