// Base64 encoding and decoding.
#include "foundation/base64.h"

namespace {

// Converts bytes to Base64 text and back, three bytes to four characters. The position of a
// character here is its 6-bit value, and Value computes the inverse, so the two must change
// together. The encoder is given no buffer size, while the decoder drops bytes beyond its
// capacity.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

void base64_encode(const void* bytes, int length, char* destination)
{
    const unsigned char* in = static_cast<const unsigned char*>(bytes);
    char* out = destination;
    int i = 0;
    // Full groups only: "Man" packs to 0x4D616E, splits into 19, 22, 5, 46 and becomes "TWFu".
    for (; i + 2 < length; i += 3) {
        unsigned v = unsigned(in[i]) << 16 | unsigned(in[i + 1]) << 8 | in[i + 2];
        *out++ = kAlphabet[v >> 18];
        *out++ = kAlphabet[(v >> 12) & 63];
        *out++ = kAlphabet[(v >> 6) & 63];
        *out++ = kAlphabet[v & 63];
    }
    // One or two bytes remain, with zero bits filling the gap: "M" becomes "TQ==" and "Ma" becomes
    // "TWE=".
    if (i < length) {
        unsigned v = unsigned(in[i]) << 16 | (i + 1 < length ? unsigned(in[i + 1]) << 8 : 0);
        *out++ = kAlphabet[v >> 18];
        *out++ = kAlphabet[(v >> 12) & 63];
        *out++ = i + 1 < length ? kAlphabet[(v >> 6) & 63] : '=';
        *out++ = '=';
    }
    *out = '\0';
}

int base64_decode(const char* text, int capacity, void* destination, bool terminate)
{
    unsigned char* out = static_cast<unsigned char*>(destination);
    // One byte stays reserved even when terminate is false. A capacity of 0 makes the limit -1, so
    // nothing is written, not even the NUL.
    int limit = capacity - 1;
    int written = 0;
    unsigned group = 0;
    int have = 0;
    auto put = [&](unsigned char b) {
        if (written < limit) out[written++] = b;
    };
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
        int v = Value(*p);
        if (v < 0) break;  // '=' and every character outside the alphabet end the data
        group = group << 6 | static_cast<unsigned>(v);
        if (++have == 4) {
            put(static_cast<unsigned char>(group >> 16));
            put(static_cast<unsigned char>(group >> 8));
            put(static_cast<unsigned char>(group));
            group = 0;
            have = 0;
        }
    }
    // Two leftover characters hold one byte and three hold two; the shift lines them up as in a
    // full group, so "TQ" gives 0x4D0000 and the byte 0x4D. A single leftover character has only
    // six bits and is dropped.
    if (have >= 2) {
        group <<= 6 * (4 - have);
        put(static_cast<unsigned char>(group >> 16));
        if (have == 3) put(static_cast<unsigned char>(group >> 8));
    }
    if (terminate && limit >= 0 && written <= limit) out[written] = '\0';
    return written;
}
