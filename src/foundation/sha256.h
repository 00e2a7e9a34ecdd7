// SHA-256 message digest (FIPS 180-4), computed by libcrypto: the check of downloaded
// assets.
#pragma once

#include <cstddef>

#include "foundation/digest_stream.h"

struct SHA256Context {
    DigestStream stream;            // open from SHA256Init to SHA256Final
    unsigned char digest[32] = {};  // filled by SHA256Final
};

void SHA256Init(SHA256Context* context);
void SHA256Update(SHA256Context* context, const void* bytes, size_t length);
void SHA256Final(SHA256Context* context);
// The digest as 64 lower-case hexadecimal digits and a terminator (65 bytes).
void SHA256DigestText(const SHA256Context* context, char* out);
