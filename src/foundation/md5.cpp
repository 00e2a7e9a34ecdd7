// MD5 (RFC 1321): 64-byte blocks, four rounds of sixteen steps.
#include "foundation/md5.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

inline uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void Transform(uint32_t buf[4], const unsigned char block[64])
{
    uint32_t x[16];
    for (int k = 0; k < 16; ++k)
        x[k] = uint32_t(block[k * 4]) | uint32_t(block[k * 4 + 1]) << 8 | uint32_t(block[k * 4 + 2]) << 16 |
               uint32_t(block[k * 4 + 3]) << 24;
    uint32_t a = buf[0], b = buf[1], c = buf[2], d = buf[3];
    for (int step = 0; step < 64; ++step) {
        int round = step / 16;
        uint32_t f;
        int g;
        switch (round) {
        case 0:
            f = (b & c) | (~b & d);
            g = step;
            break;
        case 1:
            f = (d & b) | (~d & c);
            g = (5 * step + 1) & 15;
            break;
        case 2:
            f = b ^ c ^ d;
            g = (3 * step + 5) & 15;
            break;
        default:
            f = c ^ (b | ~d);
            g = (7 * step) & 15;
            break;
        }
        uint32_t t = d;
        d = c;
        c = b;
        b = b + Rotl(a + f + kSine[step] + x[g], kShift[round][step & 3]);
        a = t;
    }
    buf[0] += a;
    buf[1] += b;
    buf[2] += c;
    buf[3] += d;
}

}  // namespace

void MD5Init(MD5_CTX* context)
{
    context->i[0] = context->i[1] = 0;
    context->buf[0] = 0x67452301;
    context->buf[1] = 0xefcdab89;
    context->buf[2] = 0x98badcfe;
    context->buf[3] = 0x10325476;
}

void MD5Update(MD5_CTX* context, const void* bytes, unsigned length)
{
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    unsigned used = (context->i[0] >> 3) & 0x3F;
    uint32_t bits = static_cast<uint32_t>(length) << 3;
    if ((context->i[0] += bits) < bits) ++context->i[1];
    context->i[1] += static_cast<uint32_t>(length) >> 29;
    while (length > 0) {
        unsigned take = 64 - used < length ? 64 - used : length;
        std::memcpy(context->in + used, p, take);
        used += take;
        p += take;
        length -= take;
        if (used == 64) {
            Transform(context->buf, context->in);
            used = 0;
        }
    }
}

void MD5Final(MD5_CTX* context)
{
    unsigned char count[8];
    for (int k = 0; k < 8; ++k) count[k] = static_cast<unsigned char>(context->i[k / 4] >> (8 * (k % 4)));
    unsigned used = (context->i[0] >> 3) & 0x3F;
    static const unsigned char padding[64] = {0x80};
    MD5Update(context, padding, used < 56 ? 56 - used : 120 - used);
    MD5Update(context, count, 8);
    for (int k = 0; k < 16; ++k) context->digest[k] = static_cast<unsigned char>(context->buf[k / 4] >> (8 * (k % 4)));
}

void MD5DigestText(const MD5_CTX* context, char* out)
{
    for (int k = 0; k < 16; ++k) std::snprintf(out + 2 * k, 3, "%02x", context->digest[k]);
}
