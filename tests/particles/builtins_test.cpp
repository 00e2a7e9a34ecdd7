// The part_* and effect_* built-ins called from game code: their registration, how they
// convert their arguments and what they answer.
#include "particle_fixture.h"

#include "particles/particle_effect.h"
#include "script/function_registry.h"
#include "support/script_harness.h"
#include "support/test_room.h"

namespace {

// Runs small script programs that call the built-ins, then checks either the real a program
// returns or the particle state it leaves behind. Run compiles and executes one source text; Type,
// Particles and g_Particles show the result from the C++ side. Particle state outlives a program,
// so a later Run in the same test can name a type or system that an earlier one made. Tests that
// need a clean start for each row reset g_Particles themselves.
class ParticleBuiltins : public ParticleTest {
protected:
    // Runs the program and answers the real it returned.
    double Run(const std::string& source)
    {
        // A program that does not compile is reported with its error text, but the test goes on
        // with whatever real the run holds.
        ScriptRun run = RunProgram(source);
        EXPECT_TRUE(run.compiled) << run.error;
        return run.real;
    }
};

TEST_F(ParticleBuiltins, TheFamilyIsRegisteredInItsOrder)
{
    ScriptHarness_Init();
    int first = -1, last = -1, colour = -1, colour3 = -1;
    // The lookups are asserted because the checks below do arithmetic on the positions, which
    // means nothing if one is still -1.
    ASSERT_TRUE(Code_Function_Find("part_type_create", &first));
    ASSERT_TRUE(Code_Function_Find("effect_clear", &last));
    ASSERT_TRUE(Code_Function_Find("part_type_color", &colour));
    ASSERT_TRUE(Code_Function_Find("part_type_color3", &colour3));
    // A difference of 81 means 82 entries from part_type_create to effect_clear, both included. An
    // entry added or removed between them shifts this number.
    EXPECT_EQ(last - first, 81);
    EXPECT_EQ(colour, colour3 + 1);
    EXPECT_EQ(Function_GetArguments(first + 47), 8) << "part_emitter_region";
}

TEST_F(ParticleBuiltins, ArgumentsAreRoundedToEvenAndFlagsStartAtAHalf)
{
    // The rows below name the type by the literal 0, so this must be the first type made; rows
    // with 0.5 as the index also reach it, since 0.5 rounds to 0.
    const int t = static_cast<int>(Run("return part_type_create();"));
    struct Case {
        const char* source;
        bool (*check)(const RParticleType& type);
    };
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and a life of 10.5 gives 10. Flags
    // are not rounded this way, for 0.5 is already true and 0.49 is false. The string '2' given as
    // the size increment counts as 0, not 2.
    const Case cases[] = {
        {"part_type_shape(0, 2.5);", [](const RParticleType& p) { return p.shape == 2; }},
        {"part_type_shape(0, 3.5);", [](const RParticleType& p) { return p.shape == 4; }},
        {"part_type_shape(0.5, 5);", [](const RParticleType& p) { return p.shape == 5; }},
        {"part_type_sprite(0, 7, 0.5, 0.49, 1);",
         [](const RParticleType& p) { return p.sprite == 7 && p.animate && !p.stretch && p.randomStart; }},
        {"part_type_life(0, 10.5, 20);", [](const RParticleType& p) { return p.lifeMin == 10 && p.lifeMax == 20; }},
        {"part_type_size(0, 0.25, 1.5, '2', 0);",
         [](const RParticleType& p) { return p.sizeMin == 0.25f && p.sizeMax == 1.5f && p.sizeIncr == 0; }},
        {"part_type_color(0, c_red, c_lime, 16711680.5);",
         [](const RParticleType& p) {
             // Colours keep red in the low byte and blue in the third, so c_red is 0xFF. The third
             // argument, 16711680.5, rounds to the even 16711680, which is 0xFF0000.
             return p.colourMode == PT_COLOUR_THREE && p.colour[0] == 0xFF && p.colour[1] == 0xFF00 &&
                    p.colour[2] == 0xFF0000;
         }},
        {"part_type_alpha(0, 0.1, 0.2, 0.3);",
         [](const RParticleType& p) { return p.alpha[0] == 0.1f && p.alpha[1] == 0.2f && p.alpha[2] == 0.3f; }},
        {"part_type_orientation(0, 1, 2, 3, 4, 0.5);",
         [](const RParticleType& p) { return p.angMin == 1 && p.angWiggle == 4 && p.angRelative; }},
        {"part_type_step(0, 2.5, 1.5);", [](const RParticleType& p) { return p.stepNumber == 2 && p.stepType == 2; }},
        {"part_type_blend(0, 0.5);", [](const RParticleType& p) { return p.additive; }},
    };
    for (const Case& c : cases) {
        // The rows all change the same type, so each check reads only fields that its own program
        // has just set.
        Run(c.source);
        EXPECT_TRUE(c.check(Type(t))) << c.source;
    }
}

TEST_F(ParticleBuiltins, WhatTheyAnswer)
{
    struct Case {
        const char* source;
        double expected;
    };
    // Destroying a system takes its emitters with it, and creating an emitter in a destroyed
    // system answers -1. The second attractor of a system answers 1 because indices start at 0.
    // Counting the particles of system -1 answers 0.
    const Case cases[] = {
        {"s = part_system_create(); return part_system_depth(s, 5);", 0},
        {"return part_system_exists(part_system_create());", 1},
        {"s = part_system_create(); part_system_destroy(s); return part_emitter_create(s);", -1},
        {"s = part_system_create(); e = part_emitter_create(s); part_system_destroy(s); "
         "return part_emitter_exists(s, e);",
         0},
        {"s = part_system_create(); part_attractor_create(s); return part_attractor_create(s);", 1},
        {"s = part_system_create(); t = part_type_create(); part_particles_create(s, 1, 2, t, 7); "
         "return part_particles_count(s);",
         7},
        {"return part_particles_count(-1);", 0},
        {"t = part_type_create(); part_type_destroy(t); return part_type_exists(t);", 0},
        {"s = part_system_create(); d = part_deflector_create(s); part_deflector_destroy_all(s); "
         "return part_deflector_exists(s, d);",
         0},
    };
    for (const Case& c : cases) {
        // Each row starts without the systems, types and particles of the rows before it.
        g_Particles.Reset();
        EXPECT_EQ(Run(c.source), c.expected) << c.source;
    }
}

TEST_F(ParticleBuiltins, ParticlesDrawFromTheGeneratorScriptsUse)
{
    // A default type draws only its seed; one of a speed range draws its speed first.
    const std::vector<uint32_t> w = Words(99, 4);
    // After the seed the words go in this order: w[0] is the first particle's seed, w[1] the
    // second one's speed, w[2] its seed, and w[3] is left for random(1). One draw too many or too
    // few in particle code would change what the script gets.
    const double after = Run("s = part_system_create(); t = part_type_create(); random_set_seed(99);"
                             "part_particles_create(s, 0, 0, t, 1); part_type_speed(t, 0, 4, 0, 0);"
                             "part_particles_create(s, 0, 0, t, 1); return random(1);");
    EXPECT_EQ(after, w[3] * (1.0 / 4294967296.0));
    EXPECT_EQ(Particles(0)[0].seed, static_cast<int>(w[0] % 100000));
    EXPECT_FLOAT_EQ(Particles(0)[1].speed, 4 * Unit(w[1]));
}

TEST_F(ParticleBuiltins, ScriptsStepDrawlessSystemsAndUseTheEffects)
{
    TestRoom room;
    room.room.m_width = 640;
    // With a life of exactly 2, the three particles are there after the first update and gone
    // after the second, which gives 3 * 10 + 0 = 30. Packing both counts into one real lets a
    // single program report them.
    const double count =
        Run("s = part_system_create(); t = part_type_create(); part_type_life(t, 2, 2);"
            "part_system_automatic_update(s, false); part_particles_create_color(s, 0, 0, t, c_red, 3);"
            "part_system_update(s); a = part_particles_count(s); part_system_update(s);"
            "return a * 10 + part_particles_count(s);");
    EXPECT_EQ(count, 30);
    Run("effect_create_above(ef_rain, 100, 100, 2, c_white); effect_create_below(ef_ring, 3, 4, 0, c_blue);");
    const ParticleEffectState& e = g_Particles.effects;
    ASSERT_EQ(ParticleSystem_Particles_Count(e.psAbove), 9);
    for (const RParticle& p : Particles(e.psAbove)) EXPECT_LT(p.y, -9) << "rain ignores the position";
    // The ring is placed below and the rain above, so these counts also show that each call
    // reaches its own system.
    ASSERT_EQ(ParticleSystem_Particles_Count(e.psBelow), 1);
    EXPECT_EQ(Particles(e.psBelow)[0].x, 3);
    // c_blue has its bits in the third byte, hence 0xFF0000 rather than 0x0000FF.
    EXPECT_EQ(Particles(e.psBelow)[0].colour, 0xFF0000u);
    Run("effect_clear();");
    EXPECT_EQ(ParticleSystem_Particles_Count(e.psAbove) + ParticleSystem_Particles_Count(e.psBelow), 0);
}

}  // namespace
