// Small text toolkit over managed strings (NUL-terminated, UTF-8, characters
// handled as 16-bit code points): concatenation, trimming, case, numbers,
// UTF-8 walking and the '#' line-break convention of displayed text.
#pragma once

#include <cstdint>
#include <string>

// Concatenates the non-null, non-empty parts into the destination (a managed
// block or null), resized to fit; returns the (possibly moved) block. When no
// part remains returns null and leaves the destination untouched. The
// destination may itself be the first part, to append to it.
char* String_Chain(char* destination, const char* part1, const char* part2 = nullptr, const char* part3 = nullptr,
                   const char* part4 = nullptr, const char* part5 = nullptr, const char* part6 = nullptr,
                   const char* part7 = nullptr, const char* part8 = nullptr, const char* part9 = nullptr,
                   const char* part10 = nullptr);

// The destination (managed, grown when too small) receives the source without
// leading and trailing bytes of code 32 or below; a null source frees the
// destination and sets it to null. The source may be the destination itself.
void Trim(char*& destination, const char* source);

// x truncated toward zero.
int Trunc(double x);
// 1-based position of the first occurrence of pattern in text; 0 when absent or either is null.
int Pos(const char* pattern, const char* text);

// value in radix 2..36 with lower-case digits and a leading '-' when negative;
// another radix writes the empty string. Returns the buffer.
char* _itoa(int value, char* buffer, int radix);
char* strlwr(char* text);
char* strupr(char* text);

// Reads the character at the cursor and advances past it. Never moves past
// the terminator: a sequence cut short by it ends there.
uint16_t utf8_extract_char(const char** cursor);
uint16_t utf8_extract_char(char** cursor);
// Writes the code point as one, two or three bytes and advances the cursor.
void utf8_add_char(char** cursor, uint16_t codepoint);
int utf8_strlen(const char* text);
char* utf8_strcpy(char* destination, const char* text);
// Code point of a minus that of b where they first differ (0 when equal).
int utf8_strcmp(const char* a, const char* b);
int utf8_strncmp(const char* a, const char* b, int n);

// In place: '#' becomes CR, "\#" becomes '#'. Returns the character count of
// the result; null gives 0.
int String_Replace_Hash(char* text);
// A copy of the text with its '#' line breaks replaced as String_Replace_Hash does, all
// of it (multi-byte characters included); null gives the empty text.
std::string String_With_Hash_Breaks(const char* text);

// Teardown hook of the runner's unit finalisation.
void FINALIZE_All();
