// SHA-1 message digest (RFC 3174), computed by libcrypto.
#pragma once

#include "foundation/digest_stream.h"

struct SHA1Context {
    DigestStream stream;
    unsigned char digest[20] = {};  // valid once SHA1Result succeeded
    bool computed = false;
    bool corrupted = false;
};

void SHA1Reset(SHA1Context* context);
// Feeding a finished or corrupted context marks it corrupted (a length of 0 does nothing).
void SHA1Input(SHA1Context* context, const void* bytes, unsigned length);
// False when corrupted; otherwise finishes once and leaves the digest in place.
bool SHA1Result(SHA1Context* context);
// The digest as 40 lower-case hexadecimal digits and a terminator (41 bytes).
void SHA1DigestText(const SHA1Context* context, char* out);
