// Text helpers over managed strings and UTF-8.
#include "foundation/text.h"

#include "foundation/memory_manager.h"

#include <cctype>
#include <cmath>
#include <cstring>

namespace {

// Joins, trims, searches and converts NUL-terminated text, and walks UTF-8 as 16-bit code points.
// String_Chain and Trim manage blocks from MemoryManager and may replace the destination, so
// callers must go on with the pointer they get back. Length and comparison functions step through
// text with utf8_extract_char, which stays on the terminator; the '#' conversion works on bytes in
// place and uses utf8_strlen for its result.
bool Blank(unsigned char c) { return c <= 32; }

}  // namespace

char* String_Chain(char* destination, const char* part1, const char* part2, const char* part3, const char* part4,
                   const char* part5, const char* part6, const char* part7, const char* part8, const char* part9,
                   const char* part10)
{
    const char* parts[10] = {part1, part2, part3, part4, part5, part6, part7, part8, part9, part10};
    size_t lengths[10];
    size_t total = 0;
    int used = 0;
    for (int i = 0; i < 10; ++i) {
        lengths[i] = parts[i] != nullptr ? std::strlen(parts[i]) : 0;
        total += lengths[i];
        if (lengths[i] != 0) ++used;
    }
    // Nothing is freed on this path: the caller still owns the destination although the return
    // value is null.
    if (used == 0) return nullptr;
    // Built in a fresh block: a part may be the destination itself (or lie
    // inside it), so the old block is released only after copying.
    char* result = static_cast<char*>(MemoryManager::Alloc(total + 1, __FILE__, __LINE__, false));
    char* out = result;
    for (int i = 0; i < 10; ++i) {
        if (lengths[i] == 0) continue;
        std::memcpy(out, parts[i], lengths[i]);
        out += lengths[i];
    }
    *out = '\0';
    MemoryManager::Free(destination);
    return result;
}

void Trim(char*& destination, const char* source)
{
    if (source == nullptr) {
        MemoryManager::Free(destination);
        destination = nullptr;
        return;
    }
    // The terminator also counts as blank, so the scan must test for it separately. Text made only
    // of blanks ends up as an empty string, not null.
    const char* begin = source;
    while (*begin != '\0' && Blank(static_cast<unsigned char>(*begin))) ++begin;
    const char* end = begin + std::strlen(begin);
    while (end > begin && Blank(static_cast<unsigned char>(end[-1]))) --end;
    size_t n = static_cast<size_t>(end - begin);
    // For "  ab " n is 2, so a block of 3 bytes or more is reused and the pointer stays the same.
    if (destination != nullptr && static_cast<size_t>(MemoryManager::GetSize(destination)) >= n + 1) {
        std::memmove(destination, begin, n);  // the source may lie in the destination
        destination[n] = '\0';
        return;
    }
    char* fresh = static_cast<char*>(MemoryManager::Alloc(n + 1, __FILE__, __LINE__, false));
    std::memcpy(fresh, begin, n);
    fresh[n] = '\0';
    // Released only after the copy, since the source may lie in this block.
    MemoryManager::Free(destination);
    destination = fresh;
}

int Trunc(double x) { return static_cast<int>(std::trunc(x)); }

int Pos(const char* pattern, const char* text)
{
    if (pattern == nullptr || text == nullptr) return 0;
    const char* found = std::strstr(text, pattern);
    // The result counts bytes, not characters, so a two-byte character before the match adds 2. An
    // empty pattern gives 1.
    return found != nullptr ? static_cast<int>(found - text) + 1 : 0;
}

char* _itoa(int value, char* buffer, int radix)
{
    if (radix < 2 || radix > 36) {
        buffer[0] = '\0';
        return buffer;
    }
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    char reversed[40];
    int n = 0;
    // Work on the magnitude as unsigned so INT_MIN is written correctly.
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    // Digits come out lowest first and are reversed below: -255 in radix 16 collects 'f', 'f' and
    // is written as "-ff". Testing at the end lets 0 produce one digit. Radix 2 can need 34 bytes
    // in the caller's buffer: sign, 32 digits and terminator.
    do {
        reversed[n++] = digits[magnitude % static_cast<unsigned>(radix)];
        magnitude /= static_cast<unsigned>(radix);
    } while (magnitude != 0);
    char* out = buffer;
    if (value < 0) *out++ = '-';
    while (n > 0) *out++ = reversed[--n];
    *out = '\0';
    return buffer;
}

char* strlwr(char* text)
{
    // Works byte by byte under the current C locale. The unsigned cast is needed because the
    // character functions are undefined for negative values other than EOF.
    for (char* p = text; *p != '\0'; ++p)
        if (std::isupper(static_cast<unsigned char>(*p)))
            *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    return text;
}

char* strupr(char* text)
{
    for (char* p = text; *p != '\0'; ++p)
        if (std::islower(static_cast<unsigned char>(*p)))
            *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    return text;
}

uint16_t utf8_extract_char(const char** cursor)
{
    const auto* p = reinterpret_cast<const unsigned char*>(*cursor);
    unsigned lead = *p;
    if (lead < 0x80) {
        // The terminator itself is read as 0 without moving past it.
        if (lead != 0) ++p;
        *cursor = reinterpret_cast<const char*>(p);
        return static_cast<uint16_t>(lead);
    }
    int continuation;
    unsigned value;
    bool representable = true;
    // This test must come first, because lead bytes from 0xF0 to 0xF7 also have the 0x20 bit that
    // marks a three-byte form.
    if (lead >= 0xF0) {
        // A four-byte form lies outside the 16-bit range: it is consumed whole
        // and reads as the replacement character.
        continuation = 3;
        value = 0;
        representable = false;
    } else if (lead & 0x20) {
        continuation = 2;
        value = lead & 0x0F;
    } else {
        continuation = 1;
        value = lead & 0x1F;
    }
    ++p;
    // Each further byte adds six bits: E2 82 AC starts with 2, becomes 0x82, then 0x20AC. Stopping
    // at a zero byte keeps the cursor inside text that is cut short.
    for (int i = 0; i < continuation && *p != 0; ++i, ++p) value = (value << 6) | (*p & 0x3F);
    *cursor = reinterpret_cast<const char*>(p);
    return representable ? static_cast<uint16_t>(value) : static_cast<uint16_t>(0xFFFD);
}

uint16_t utf8_extract_char(char** cursor)
{
    const char* c = *cursor;
    uint16_t ch = utf8_extract_char(&c);
    *cursor = const_cast<char*>(c);
    return ch;
}

void utf8_add_char(char** cursor, uint16_t codepoint)
{
    auto* p = reinterpret_cast<unsigned char*>(*cursor);
    // No terminator is written, and the caller must leave room for up to three bytes. For example,
    // 0xE9 becomes C3 A9.
    if (codepoint < 0x80) {
        *p++ = static_cast<unsigned char>(codepoint);
    } else if (codepoint < 0x800) {
        *p++ = static_cast<unsigned char>(0xC0 | (codepoint >> 6));
        *p++ = static_cast<unsigned char>(0x80 | (codepoint & 0x3F));
    } else {
        *p++ = static_cast<unsigned char>(0xE0 | (codepoint >> 12));
        *p++ = static_cast<unsigned char>(0x80 | ((codepoint >> 6) & 0x3F));
        *p++ = static_cast<unsigned char>(0x80 | (codepoint & 0x3F));
    }
    *cursor = reinterpret_cast<char*>(p);
}

int utf8_strlen(const char* text)
{
    if (text == nullptr) return 0;
    int n = 0;
    while (*text != '\0') {
        utf8_extract_char(&text);
        ++n;
    }
    return n;
}

char* utf8_strcpy(char* destination, const char* text) { return std::strcpy(destination, text); }

int utf8_strncmp(const char* a, const char* b, int n)
{
    for (int i = 0; i < n; ++i) {
        // The ends are noted before reading, because reading a terminator gives 0 without moving.
        // Here n counts characters, not bytes, and neither text may be null.
        bool endA = *a == '\0';
        bool endB = *b == '\0';
        int ca = utf8_extract_char(&a);
        int cb = utf8_extract_char(&b);
        if (ca != cb) return ca - cb;
        if (endA || endB) return 0;
    }
    return 0;
}

int utf8_strcmp(const char* a, const char* b)
{
    for (;;) {
        bool endA = *a == '\0';
        bool endB = *b == '\0';
        int ca = utf8_extract_char(&a);
        int cb = utf8_extract_char(&b);
        // A shorter text compares as 0 against the other's next character: "ab" against "abc"
        // gives 0 - 99 = -99.
        if (ca != cb) return ca - cb;
        if (endA || endB) return 0;
    }
}

int String_Replace_Hash(char* text)
{
    if (text == nullptr) return 0;
    char* out = text;
    for (const char* in = text; *in != '\0'; ++in) {
        if (*in == '#') {
            // The backslash is looked for in the output already written, and out never passes in,
            // so one buffer is enough: "a\#b#c" becomes "a#b", CR, "c", and the result is 5.
            if (out > text && out[-1] == '\\')
                out[-1] = '#';
            else
                *out++ = '\r';
        } else {
            *out++ = *in;
        }
    }
    *out = '\0';
    return utf8_strlen(text);
}

std::string String_With_Hash_Breaks(const char* text)
{
    std::string copy = text ? text : "";
    String_Replace_Hash(copy.data());
    // Each "\#" shortens the text by a byte, so the string's length must be set again. The count
    // returned above is in characters and would cut off multi-byte text.
    copy.resize(std::strlen(copy.c_str()));
    return copy;
}

// The functions here keep no state between calls, so there is nothing to release.
void FINALIZE_All() {}
