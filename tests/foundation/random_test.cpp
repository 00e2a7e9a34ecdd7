// The WELL512a generator's seeding, state words and sequences, and the clock.
#include "foundation/random.h"
#include "foundation/timing.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

// Must run before anything else draws a number: the first test of this program
// to touch the generator. The state at load is checked through a copy taken
// by a static initialiser.
namespace {
const std::array<uint32_t, 16> kStateAtLoad = g_Random.state;
}

TEST(Random, StateAtLoad)
{
    const uint32_t expected[16] = {0x26,   0xA2,   0x237,  0x762,  0x1842, 0x4F5D, 0x351, 0xAFB,
                                   0x2402, 0x75BC, 0x809F, 0xA42C, 0x1844, 0x4F64, 0x368, 0xB46};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(kStateAtLoad[i], expected[i]) << i;
}

TEST(Random, InitRandomStateWords)
{
    InitRandom(0);
    const uint32_t expected[16] = {0x26,   0xA2,   0x237,      0x762,      0x1842, 0x4F5D, 0x351, 0xAFB,
                                   0x2402, 0x75BC, 0x7FFF809F, 0x7FFFE02F, 0x1840, 0x4F57, 0x33D, 0xAB9};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(g_Random.state[i], expected[i]) << i;
    EXPECT_EQ(g_Random.g_RndIndex, 0);
    EXPECT_EQ(g_Random.g_nRandSeed, 0);
    InitRandom(-77);
    EXPECT_EQ(g_Random.g_nRandSeed, -77);
}

TEST(Random, Sequences)
{
    struct Case {
        int seed;
        std::vector<uint32_t> words;
    } cases[] = {
        {0, {0xcdc05dcf, 0xf6780aef, 0x41457df1, 0xa5bc7f31, 0xe07406e7}},
        {12345, {0x6645f496, 0x2034eb28, 0x82082b01, 0x7a69ecf3, 0x6ce1a31e}},
        {-1, {0x9720e69d, 0x97b8085d, 0xeda9cde8}},
    };
    for (const Case& c : cases) {
        InitRandom(c.seed);
        for (uint32_t w : c.words) EXPECT_EQ(KVRandom(), w) << c.seed;
    }
    // The same seed gives the same sequence.
    InitRandom(99);
    std::vector<uint32_t> first;
    for (int i = 0; i < 100; ++i) first.push_back(KVRandom());
    InitRandom(99);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(KVRandom(), first[i]);
}

TEST(Random, Ranges)
{
    InitRandom(7);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_LT(KVRandom(6), 6u);
        EXPECT_LT(KVRandom(-6), 6u);
        double f = fKVRandom(1);
        EXPECT_GE(f, 0.0);
        EXPECT_LT(f, 1.0);
        double g = fKVRandom(10);
        EXPECT_GE(g, 0.0);
        EXPECT_LT(g, 10.0);
        EXPECT_GE(iKVRandom(), 0);
    }
    EXPECT_EQ(KVRandom(0), 0u);
    InitRandom(0);
    EXPECT_EQ(iKVRandom(), 0x4dc05dcf);
    InitRandom(0);
    EXPECT_DOUBLE_EQ(fKVRandom(1), 0xcdc05dcf / 4294967296.0);
}

TEST(Timing, ClockAndWaits)
{
    Timing_Init();
    uint64_t a = Timing_Time();
    uint64_t b = Timing_Wait(0);
    EXPECT_GE(b, a);
    EXPECT_LT(b - a, 100000u);  // returns at once
    EXPECT_GE(Timing_Wait(-5), b);
    uint64_t start = Timing_Time();
    uint64_t end = Timing_Wait(5000);
    EXPECT_GE(end - start, 5000u);
    uint64_t before = Timing_Time();
    Timing_Sleep(3000);
    EXPECT_GE(Timing_Time() - before, 3000u);
}
