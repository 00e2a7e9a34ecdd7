// SHA-1 (RFC 3174): 64-byte blocks, eighty steps over a sixteen-word schedule.
#include "foundation/sha1.h"

#include <cstdio>

namespace {

inline uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void ProcessBlock(SHA1Context* c)
{
    uint32_t w[80];
    for (int t = 0; t < 16; ++t)
        w[t] = uint32_t(c->Message_Block[t * 4]) << 24 | uint32_t(c->Message_Block[t * 4 + 1]) << 16 |
               uint32_t(c->Message_Block[t * 4 + 2]) << 8 | uint32_t(c->Message_Block[t * 4 + 3]);
    for (int t = 16; t < 80; ++t) w[t] = Rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
    uint32_t a = c->Message_Digest[0], b = c->Message_Digest[1], cc = c->Message_Digest[2], d = c->Message_Digest[3],
             e = c->Message_Digest[4];
    for (int t = 0; t < 80; ++t) {
        uint32_t f, k;
        if (t < 20) {
            f = (b & cc) | (~b & d);
            k = 0x5A827999;
        } else if (t < 40) {
            f = b ^ cc ^ d;
            k = 0x6ED9EBA1;
        } else if (t < 60) {
            f = (b & cc) | (b & d) | (cc & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ cc ^ d;
            k = 0xCA62C1D6;
        }
        uint32_t temp = Rotl(a, 5) + f + e + w[t] + k;
        e = d;
        d = cc;
        cc = Rotl(b, 30);
        b = a;
        a = temp;
    }
    c->Message_Digest[0] += a;
    c->Message_Digest[1] += b;
    c->Message_Digest[2] += cc;
    c->Message_Digest[3] += d;
    c->Message_Digest[4] += e;
    c->Message_Block_Index = 0;
}

void Pad(SHA1Context* c)
{
    c->Message_Block[c->Message_Block_Index++] = 0x80;
    if (c->Message_Block_Index > 56) {
        while (c->Message_Block_Index < 64) c->Message_Block[c->Message_Block_Index++] = 0;
        ProcessBlock(c);
    }
    while (c->Message_Block_Index < 56) c->Message_Block[c->Message_Block_Index++] = 0;
    for (int k = 0; k < 4; ++k) {
        c->Message_Block[56 + k] = static_cast<unsigned char>(c->Length_High >> (24 - 8 * k));
        c->Message_Block[60 + k] = static_cast<unsigned char>(c->Length_Low >> (24 - 8 * k));
    }
    ProcessBlock(c);
}

}  // namespace

void SHA1Reset(SHA1Context* context)
{
    context->Length_Low = 0;
    context->Length_High = 0;
    context->Message_Block_Index = 0;
    context->Message_Digest[0] = 0x67452301;
    context->Message_Digest[1] = 0xEFCDAB89;
    context->Message_Digest[2] = 0x98BADCFE;
    context->Message_Digest[3] = 0x10325476;
    context->Message_Digest[4] = 0xC3D2E1F0;
    context->Computed = 0;
    context->Corrupted = 0;
}

void SHA1Input(SHA1Context* context, const void* bytes, unsigned length)
{
    if (length == 0) return;
    if (context->Computed || context->Corrupted) {
        context->Corrupted = 1;
        return;
    }
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    while (length-- > 0 && !context->Corrupted) {
        context->Message_Block[context->Message_Block_Index++] = *p++;
        context->Length_Low += 8;
        if (context->Length_Low == 0 && ++context->Length_High == 0)
            context->Corrupted = 1;  // longer than 2^64 - 1 bits
        if (context->Message_Block_Index == 64) ProcessBlock(context);
    }
}

bool SHA1Result(SHA1Context* context)
{
    if (context->Corrupted) return false;
    if (!context->Computed) {
        Pad(context);
        context->Length_Low = 0;
        context->Length_High = 0;
        context->Computed = 1;
    }
    return true;
}

void SHA1DigestText(const SHA1Context* context, char* out)
{
    for (int k = 0; k < 5; ++k) std::snprintf(out + 8 * k, 9, "%08x", context->Message_Digest[k]);
}
