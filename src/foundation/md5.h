// MD5 message digest (RFC 1321), computed by libcrypto.
#pragma once

#include "foundation/digest_stream.h"

struct MD5_CTX {
    DigestStream stream;            // open from MD5Init to MD5Final
    unsigned char digest[16] = {};  // filled by MD5Final
};

void MD5Init(MD5_CTX* context);
void MD5Update(MD5_CTX* context, const void* bytes, unsigned length);
void MD5Final(MD5_CTX* context);
// The digest as 32 lower-case hexadecimal digits and a terminator (33 bytes).
void MD5DigestText(const MD5_CTX* context, char* out);
