// SHA-1 message digest (RFC 3174).
#pragma once

#include <cstdint>

struct SHA1Context {
    uint32_t Message_Digest[5];
    uint32_t Length_Low;  // message length in bits
    uint32_t Length_High;
    unsigned char Message_Block[64];
    int Message_Block_Index;
    int Computed;
    int Corrupted;
};

void SHA1Reset(SHA1Context* context);
// Feeding a finished or corrupted context marks it corrupted.
void SHA1Input(SHA1Context* context, const void* bytes, unsigned length);
// False when corrupted; otherwise pads once and leaves the digest in the five words.
bool SHA1Result(SHA1Context* context);
// The five words as 40 lower-case hexadecimal digits and a terminator (41 bytes).
void SHA1DigestText(const SHA1Context* context, char* out);
