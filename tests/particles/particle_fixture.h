// Tests of the particle engine start from empty tables and a seeded generator, and read
// the engine's records directly.
#pragma once

#include "foundation/random.h"
#include "particles/particle_records.h"
#include "particles/particle_system.h"
#include "support/script_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class ParticleTest : public ::testing::Test {
protected:
    static constexpr int kSeed = 1234;

    void SetUp() override
    {
        g_Particles.Reset();
        InitRandom(kSeed);
    }
    void TearDown() override { g_Particles.Reset(); }

    static RParticleType& Type(int t) { return g_Particles.types.at(static_cast<size_t>(t)); }
    static RParticleSystem& System(int ps) { return *g_Particles.systems.at(static_cast<size_t>(ps)); }
    static std::vector<RParticle>& Particles(int ps) { return System(ps).particles; }

    // One particle of the type at (x, y) in the system; its record.
    static RParticle& Place(int ps, int type, float x, float y)
    {
        ParticleSystem_Particles_Create(ps, x, y, type, 1);
        return Particles(ps).back();
    }
};

// What the debug console printed while the statement ran.
template <typename F>
std::string Printed(F&& statement)
{
    ConsoleCapture capture;
    statement();
    return capture.Text();
}

// The next raw words of the generator from a seed, to predict the engine's draws.
inline std::vector<uint32_t> Words(int seed, int count)
{
    InitRandom(seed);
    std::vector<uint32_t> words;
    for (int i = 0; i < count; ++i) words.push_back(KVRandom());
    return words;
}

// fKVRandom(1) of a raw word.
inline float Unit(uint32_t word) { return static_cast<float>(word * (1.0 / 4294967296.0)); }
