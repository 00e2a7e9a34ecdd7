// The one random generator of the game: WELL512a over 16 state words, seeded
// from a single integer through a small linear congruential generator.
#pragma once

#include <array>
#include <cstdint>

// The state before any seed is set: the seeding recurrence from 0 with a
// logical shift and no mask (it matches InitRandom(0) in the first ten words only).
constexpr std::array<uint32_t, 16> LoadTimeState()
{
    std::array<uint32_t, 16> words{};
    uint32_t x = 0;
    for (auto& w : words) {
        x = (x * 214013u + 2531011u) >> 16;
        w = x;
    }
    return words;
}

// The generator; RandomState{} is the generator as the process starts.
struct RandomState {
    std::array<uint32_t, 16> state = LoadTimeState();
    int g_RndIndex = 0;
    int g_nRandSeed = 0;
};
extern RandomState g_Random;

// Restarts the generator from the seed; returns the seed.
int InitRandom(int seed);
uint32_t KVRandom();
// KVRandom() AND 0x7FFFFFFF.
int iKVRandom();
// A value in [0, x) for positive x (x = 1 gives [0, 1)).
double fKVRandom(double x);
// A value in 0..|n| - 1; 0 for n = 0.
uint32_t KVRandom(int n);
