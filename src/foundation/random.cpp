// WELL512a random generator and its seeding.
#include "foundation/random.h"

#include <array>

// Steps a ring of 16 state words that all the functions here share without a lock. KVRandom()
// mixes four words, rewrites two and moves the index; the other draws reshape its result, so they
// advance the same sequence. InitRandom refills the ring and rewinds the index, so equal seeds
// replay equal draws.
constinit RandomState g_Random;

int InitRandom(int seed)
{
    g_Random.g_nRandSeed = seed;
    int32_t x = seed;
    for (uint32_t& word : g_Random.state) {
        // Signed 32-bit arithmetic with wrap-around, then an arithmetic shift.
        int32_t product = static_cast<int32_t>(static_cast<uint32_t>(x) * 214013u + 2531011u);
        // Seed 0 gives product 2531011, and 2531011 >> 16 makes the first word 38.
        x = (product >> 16) & 0x7FFFFFFF;
        word = static_cast<uint32_t>(x);
    }
    g_Random.g_RndIndex = 0;
    return seed;
}

uint32_t KVRandom()
{
    uint32_t i = static_cast<uint32_t>(g_Random.g_RndIndex);
    uint32_t a = g_Random.state[i];
    uint32_t c = g_Random.state[(i + 13) & 15];
    uint32_t b = a ^ c ^ (a << 16) ^ (c << 15);
    c = g_Random.state[(i + 9) & 15];
    c ^= c >> 11;
    a = b ^ c;
    g_Random.state[i] = a;
    uint32_t d = a ^ ((a << 5) & 0xDA442D20u);
    i = (i + 15) & 15;
    a = g_Random.state[i];
    g_Random.state[i] = a ^ b ^ d ^ (a << 2) ^ (b << 18) ^ (c << 28);
    g_Random.g_RndIndex = static_cast<int>(i);
    return g_Random.state[i];
}

int iKVRandom() { return static_cast<int>(KVRandom() & 0x7FFFFFFFu); }

double fKVRandom(double x)
{
    double r = KVRandom() * (1.0 / 4294967296.0);
    return x == 1.0 ? r : r * x;
}

uint32_t KVRandom(int n)
{
    // Returns before drawing, so the sequence does not advance.
    if (n == 0) return 0;
    uint32_t magnitude = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    return KVRandom() % magnitude;
}
