// The one random generator of the game: WELL512a over 16 state words, seeded
// from a single integer through a small linear congruential generator.
#pragma once

#include <array>
#include <cstdint>

extern std::array<uint32_t, 16> state;
extern int g_RndIndex;
extern int g_nRandSeed;

// Restarts the generator from the seed; returns the seed.
int InitRandom(int seed);
uint32_t KVRandom();
// KVRandom() AND 0x7FFFFFFF.
int iKVRandom();
// A value in [0, x) for positive x (x = 1 gives [0, 1)).
double fKVRandom(double x);
// A value in 0..|n| - 1; 0 for n = 0.
uint32_t KVRandom(int n);
