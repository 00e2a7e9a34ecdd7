// The type and system tables with their slot reuse, the settings of a type, the helper
// lists of a system, and indexes that name nothing.
#include "particle_fixture.h"

namespace {

using ParticleTables = ParticleTest;

// Creating takes the lowest free slot before the table grows: after slot 1 is freed the next type
// is 1, and the one after it 3. Blend and life are changed first so that any leftover in the
// reused record would show.
TEST_F(ParticleTables, TypeSlotsAreReusedLowestFirstWithTheDefaults)
{
    EXPECT_EQ(ParticleType_Create(), 0);
    EXPECT_EQ(ParticleType_Create(), 1);
    EXPECT_EQ(ParticleType_Create(), 2);
    ParticleType_Blend(1, true);
    ParticleType_Life(1, 5, 6);
    ParticleType_Destroy(1);
    EXPECT_FALSE(ParticleType_Exists(1));
    EXPECT_EQ(ParticleType_Create(), 1);
    EXPECT_FALSE(Type(1).additive);
    EXPECT_EQ(Type(1).lifeMin, 100);
    EXPECT_EQ(Type(1).lifeMax, 100);
    EXPECT_EQ(ParticleType_Create(), 3);
    EXPECT_EQ(g_Particles.types.size(), 4u);

    // Systems have their own table and so their own numbers, which start at 0 beside the existing
    // types.
    EXPECT_EQ(ParticleSystem_Create(), 0);
    EXPECT_EQ(ParticleSystem_Create(), 1);
    ParticleSystem_Depth(0, 7);
    ParticleSystem_Destroy(0);
    EXPECT_FALSE(ParticleSystem_Exists(0));
    EXPECT_EQ(ParticleSystem_Create(), 0);
    EXPECT_EQ(System(0).depth, 0);
}

TEST_F(ParticleTables, TypeSettings)
{
    const int t = ParticleType_Create();
    ParticleType_Sprite(t, 3, false, true, true);
    ParticleType_Shape(t, PT_SHAPE_STAR);
    EXPECT_EQ(Type(t).sprite, -1) << "a shape drops the sprite";
    ParticleType_Sprite(t, 3, false, true, true);
    EXPECT_EQ(Type(t).shape, PT_SHAPE_STAR) << "a sprite keeps the shape";
    EXPECT_EQ(Type(t).sprite, 3);
    EXPECT_TRUE(Type(t).stretch && Type(t).randomStart && !Type(t).animate);

    // Alpha is kept as three stops. Two values fill the outer ones and their mean the middle, (1 +
    // 0) / 2 = 0.5; a single value reaches the last stop too.
    ParticleType_Alpha2(t, 1, 0);
    EXPECT_FLOAT_EQ(Type(t).alpha[0], 1);
    EXPECT_FLOAT_EQ(Type(t).alpha[1], 0.5f);
    EXPECT_FLOAT_EQ(Type(t).alpha[2], 0);
    ParticleType_Alpha1(t, 0.25f);
    EXPECT_FLOAT_EQ(Type(t).alpha[2], 0.25f);

    // The six bounds fill the six colour slots in order, so the last, 6, lands in colour[5]. The
    // modes share these slots, and each colour setter used here also switches colourMode.
    ParticleType_Color_RGB(t, 1, 2, 3, 4, 5, 6);
    EXPECT_EQ(Type(t).colourMode, PT_COLOUR_RGB);
    EXPECT_EQ(Type(t).colour[5], 6u);
    ParticleType_Color2(t, 0xFF, 0xFF00);
    EXPECT_EQ(Type(t).colourMode, PT_COLOUR_TWO);
    EXPECT_EQ(Type(t).colour[1], 0xFF00u);
    // Clearing restores the defaults in place: the slot stays taken, unlike after
    // ParticleType_Destroy.
    ParticleType_Clear(t);
    EXPECT_EQ(Type(t).colourMode, PT_COLOUR_ONE);
    EXPECT_EQ(Type(t).colour[0], 0xFFFFFFu);
    EXPECT_EQ(Type(t).shape, PT_SHAPE_PIXEL);
    EXPECT_TRUE(ParticleType_Exists(t));
}

TEST_F(ParticleTables, HelpersCountWithinTheirSystem)
{
    const int a = ParticleSystem_Create(), b = ParticleSystem_Create();
    EXPECT_EQ(ParticleSystem_Emitter_Create(a), 0);
    EXPECT_EQ(ParticleSystem_Emitter_Create(a), 1);
    EXPECT_EQ(ParticleSystem_Emitter_Create(b), 0) << "the first emitter of every system is 0";
    EXPECT_EQ(ParticleSystem_Changer_Create(b), 0);
    // 0 would name the first type, so a changer not yet given its types holds -1.
    EXPECT_EQ(System(b).changers[0].typeFrom, -1);
    EXPECT_EQ(System(b).changers[0].typeTo, -1);
    EXPECT_TRUE(ParticleSystem_Changer_Exists(b, 0));
    EXPECT_TRUE(System(b).attractors.empty());
    EXPECT_EQ(ParticleSystem_Attractor_Create(b), 0);
    EXPECT_TRUE(System(b).attractors[0].additive);

    // Leaves a nonzero number in the record, so that the check after its reuse can tell a cleared
    // record from a stale one.
    ParticleSystem_Emitter_Stream(a, 0, 2, 5);
    // Destroying one emitter only frees its record; the list is not shortened, so emitter 1 keeps
    // its index. DestroyAll empties the list instead.
    ParticleSystem_Emitter_Destroy(a, 0);
    EXPECT_FALSE(ParticleSystem_Emitter_Exists(a, 0));
    EXPECT_TRUE(ParticleSystem_Emitter_Exists(a, 1));
    EXPECT_EQ(ParticleSystem_Emitter_Create(a), 0) << "the given-up record is taken again";
    EXPECT_EQ(System(a).emitters[0].number, 0) << "and cleared";
    ParticleSystem_Emitter_DestroyAll(a);
    EXPECT_FALSE(ParticleSystem_Emitter_Exists(a, 1));
    EXPECT_TRUE(System(a).emitters.empty());

    // Helpers go with their system: creating one for a freed system, or for one past the table,
    // gives -1 in place of an index.
    ParticleSystem_Destroy(a);
    EXPECT_EQ(ParticleSystem_Emitter_Create(a), -1);
    EXPECT_EQ(ParticleSystem_Destroyer_Create(99), -1);
    EXPECT_FALSE(ParticleSystem_Emitter_Exists(a, 0));
}

TEST_F(ParticleTables, ClearingASystemResetsItsSettingsAndHelpers)
{
    const int ps = ParticleSystem_Create(), t = ParticleType_Create();
    ParticleSystem_Depth(ps, 12);
    ParticleSystem_Position(ps, 3, 4);
    ParticleSystem_DrawOrder(ps, false);
    ParticleSystem_AutomaticDraw(ps, false);
    ParticleSystem_Deflector_Create(ps);
    ParticleSystem_Particles_Create(ps, 0, 0, t, 3);
    ParticleSystem_Clear(ps);
    // Clearing differs from destroying in that created stays true and the index goes on naming the
    // system.
    const RParticleSystem& s = System(ps);
    EXPECT_TRUE(s.created);
    EXPECT_EQ(s.depth, 0);
    EXPECT_EQ(s.x, 0);
    EXPECT_TRUE(s.drawOldToNew && s.automaticDraw && s.automaticUpdate);
    EXPECT_TRUE(s.deflectors.empty());
    EXPECT_EQ(ParticleSystem_Particles_Count(ps), 0);
}

// Indexes that name nothing are ignored everywhere: below zero, past the table, a freed
// slot. The sanitizer build catches any that is indexed.
TEST_F(ParticleTables, IndexesThatNameNothingAreIgnored)
{
    // Declarators are initialised from left to right, so t and ps get slot 0 of their tables, and
    // freedType and freedSystem slot 1.
    const int t = ParticleType_Create(), ps = ParticleSystem_Create(), freedType = ParticleType_Create(),
              freedSystem = ParticleSystem_Create();
    // The burst below needs an existing emitter 0, otherwise it would be ignored for its emitter
    // and never come to the missing type.
    ParticleSystem_Emitter_Create(ps);
    ParticleType_Destroy(freedType);
    ParticleSystem_Destroy(freedSystem);
    // A copy, not a reference, or the comparison at the end would be of the record with itself.
    const RParticleType typeBefore = Type(t);
    const std::string printed = Printed([&] {
        for (int bad : {-1, 1000000, freedType, INT32_MIN}) {
            ParticleType_Size(bad, 5, 5, 0, 0);
            ParticleType_Shape(bad, 3);
            ParticleType_Color3(bad, 1, 2, 3);
            ParticleType_Clear(bad);
            ParticleType_Destroy(bad);
            EXPECT_FALSE(ParticleType_Exists(bad));
            ParticleSystem_Particles_Create(ps, 0, 0, bad, 2);
            ParticleSystem_Emitter_Burst(ps, 0, bad, 1);
            ParticleSystem_Emitter_Stream(ps, bad, t, 1);
            ParticleSystem_Changer_Types(ps, bad, t, t);
        }
        for (int bad : {-1, 1000000, freedSystem, INT32_MIN}) {
            ParticleSystem_Depth(bad, 5);
            ParticleSystem_Clear(bad);
            ParticleSystem_Update(bad);
            ParticleSystem_Draw(bad);
            ParticleSystem_Particles_Clear(bad);
            EXPECT_EQ(ParticleSystem_Particles_Count(bad), 0);
            EXPECT_FALSE(ParticleSystem_Exists(bad));
            EXPECT_EQ(ParticleSystem_Attractor_Create(bad), -1);
            ParticleSystem_Attractor_Force(bad, 0, 1, 1, 0, true);
            ParticleSystem_Deflector_DestroyAll(bad);
            ParticleSystem_Emitter_Burst(bad, 0, t, 5);
            ParticleSystem_Particles_Create(bad, 0, 0, t, 1);
        }
    });
    EXPECT_EQ(Type(t).sizeMin, typeBefore.sizeMin);
    EXPECT_EQ(Type(t).shape, typeBefore.shape);
    EXPECT_EQ(ParticleSystem_Particles_Count(ps), 0);
    // Still two: an index of 1000000 did not make the table grow, and freed slots stay in it.
    EXPECT_EQ(g_Particles.types.size(), 2u);
    EXPECT_EQ(g_Particles.systems.size(), 2u);
    // Only particle creation reports: a missing type for each create and each burst
    // particle, a missing system for each create.
    const std::string typeMessage = "part_particles_create :: particle type does not exist!";
    const std::string systemMessage = "part_particles_create :: particle system does not exist!";
    EXPECT_EQ(printed, [&] {
        std::string expected;
        // There are four bad values in each loop. The messages carry no line break, so they are
        // joined directly: two type messages per round, one from the create of 2 particles and one
        // from the burst of 1.
        for (int i = 0; i < 4; ++i) expected += typeMessage + typeMessage;
        for (int i = 0; i < 4; ++i) expected += systemMessage;
        return expected;
    }());
}

TEST_F(ParticleTables, CreationMessages)
{
    const int ps = ParticleSystem_Create(), t = ParticleType_Create();
    ParticleSystem_Emitter_Create(ps);
    struct Case {
        const char* what;
        void (*create)(int ps, int t);
        int messages;
    };
    // A create checks the type once for all five particles; a burst makes them one at a time, and
    // each reports. A number of 0 or less ends silently.
    const Case cases[] = {
        {"no particles asked for", [](int ps, int t) { ParticleSystem_Particles_Create(ps, 0, 0, t, 0); }, 0},
        {"a negative number", [](int ps, int t) { ParticleSystem_Particles_Create(ps, 0, 0, t, -3); }, 0},
        {"a missing type, once for all", [](int ps, int t) { ParticleSystem_Particles_Create(ps, 0, 0, t + 7, 5); }, 1},
        {"a burst, once per particle", [](int ps, int t) { ParticleSystem_Emitter_Burst(ps, 0, t + 7, 5); }, 5},
    };
    for (const Case& c : cases) {
        const std::string printed = Printed([&] { c.create(ps, t); });
        size_t found = 0;
        for (size_t at = printed.find("particle type does not exist!"); at != std::string::npos;
             at = printed.find("particle type does not exist!", at + 1))
            ++found;
        EXPECT_EQ(found, static_cast<size_t>(c.messages)) << c.what;
    }
    EXPECT_EQ(ParticleSystem_Particles_Count(ps), 0);
}

}  // namespace
