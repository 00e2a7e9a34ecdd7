// MD5 message digest (RFC 1321).
#pragma once

#include <cstdint>

struct MD5_CTX {
    uint32_t i[2];             // bit count, low word first
    uint32_t buf[4];           // state
    unsigned char in[64];      // input block
    unsigned char digest[16];  // filled by MD5Final
};

void MD5Init(MD5_CTX* context);
void MD5Update(MD5_CTX* context, const void* bytes, unsigned length);
void MD5Final(MD5_CTX* context);
// The digest as 32 lower-case hexadecimal digits and a terminator (33 bytes).
void MD5DigestText(const MD5_CTX* context, char* out);
