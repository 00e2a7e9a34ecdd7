// The fixed effects: their systems and 35 types made on first use in the lowest free
// slots, the particles each effect makes, and the speed factor.
#include "particle_fixture.h"

#include "particles/particle_effect.h"
#include "runtime/run_state.h"
#include "support/test_room.h"

namespace {

// Calls Effect_Create and checks the systems, types and particles that come out of it. The effect
// state in g_Particles holds the indices of its two systems and of its types, and the tests go
// through those indices instead of fixed numbers. SetSpeed sets the room speed and the frame rate,
// the two inputs of Speed_Factor, and starts at 30 and 30, where the factor is 1. The true or
// false passed first to Effect_Create picks the system below or above.
class ParticleEffects : public ParticleTest {
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        // The frame rate lives outside the particle state, so it is saved here and put back in
        // TearDown.
        m_fps = g_Run.Fps;
        SetSpeed(30, 30);
    }
    void TearDown() override
    {
        g_Run.Fps = m_fps;
        ParticleTest::TearDown();
    }
    void SetSpeed(int room, int fps)
    {
        m_room.room.m_speed = room;
        g_Run.Fps = fps;
    }
    const ParticleEffectState& Effects() const { return g_Particles.effects; }

    TestRoom m_room;
    int m_fps = 0;
};

TEST_F(ParticleEffects, TheFirstEffectMakesTwoSystemsAndTheTypesInTheLowestFreeSlots)
{
    // Two types made beforehand take slots 0 and 1, so the 35 fixed types fill 2 to 36 and the
    // list ends with 37 entries.
    EXPECT_EQ(ParticleType_Create(), 0);
    EXPECT_EQ(ParticleType_Create(), 1);
    Effect_Create(true, 12, 0, 0, 1, 0);  // no such effect: only the systems and types
    const ParticleEffectState& e = Effects();
    EXPECT_EQ(e.explosion[0], 2);
    EXPECT_EQ(e.ring[0], 8);
    EXPECT_EQ(e.cloud[2], 34);
    EXPECT_EQ(e.rain, 35);
    EXPECT_EQ(e.snow, 36);
    EXPECT_EQ(g_Particles.types.size(), 37u);
    EXPECT_EQ(System(e.psBelow).depth, 100000);
    EXPECT_EQ(System(e.psAbove).depth, -100000);
    EXPECT_EQ(ParticleSystem_Particles_Count(e.psBelow) + ParticleSystem_Particles_Count(e.psAbove), 0);

    // A destroyed system is made again; the types are not.
    ParticleSystem_Destroy(e.psAbove);
    // The small star uses star[0]. Since the types are not made a second time, the effect finds it
    // missing and prints the message, although its system has been made again.
    ParticleType_Destroy(e.star[0]);
    const std::string printed = Printed([] { Effect_Create(false, EF_STAR, 5, 5, 0, 0); });
    EXPECT_TRUE(ParticleSystem_Exists(e.psAbove));
    EXPECT_EQ(g_Particles.types.size(), 37u);
    EXPECT_EQ(printed, "part_particles_create :: particle type does not exist!");
}

TEST_F(ParticleEffects, ParticlesOfEachEffect)
{
    struct Case {
        int kind, size;
        int count;
    };
    const Case cases[] = {
        {EF_EXPLOSION, 0, 21},
        {EF_RING, 2, 1},
        {EF_ELLIPSE, 1, 1},
        {EF_FIREWORK, 0, 75},
        {EF_FIREWORK, 2, 250},
        {EF_SMOKE, 0, 6},
        {EF_SMOKEUP, 2, 16},
        {EF_STAR, 1, 1},
        {EF_SPARK, 0, 1},
        {EF_FLARE, 2, 1},
        {EF_CLOUD, 1, 1},
        {EF_RAIN, 2, 9},
        {EF_SNOW, 1, 3},
        {EF_SMOKE, 5, 11},  // any other size acts as medium
        {-1, 1, 0},
    };
    for (const Case& c : cases) {
        // Clearing first makes the count belong to this row alone.
        Effect_Clear();
        Effect_Create(true, c.kind, 100, 100, c.size, 0xFF);
        EXPECT_EQ(ParticleSystem_Particles_Count(Effects().psBelow), c.count) << c.kind << " size " << c.size;
    }
    // Every size of firework uses the middle type.
    Effect_Clear();
    Effect_Create(true, EF_FIREWORK, 0, 0, 0, 0);
    Effect_Create(true, EF_FIREWORK, 0, 0, 2, 0);
    // Type index 1 holds for the small and the large firework alike; the size changes the number
    // of particles, 75 or 250, and not the type.
    for (const RParticle& p : Particles(Effects().psBelow)) EXPECT_EQ(p.type, Effects().firework[1]);
    Effect_Clear();
    EXPECT_EQ(ParticleSystem_Particles_Count(Effects().psBelow), 0);
}

TEST_F(ParticleEffects, ASmallExplosionAtDoubleSpeed)
{
    // The speed is set before the effect is made, so the new particles get values for a factor of
    // 0.5.
    SetSpeed(60, 60);
    EXPECT_FLOAT_EQ(Speed_Factor(), 0.5f);
    Effect_Create(false, EF_EXPLOSION, 40, 50, 0, 0x00FF00);
    const std::vector<RParticle>& p = Particles(Effects().psAbove);
    ASSERT_EQ(p.size(), 21u);
    // The first 20 particles are the coloured burst. The flash is made last and therefore sits at
    // index 20.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(p[i].colour, 0x00FF00u);
        EXPECT_FLOAT_EQ(p[i].speed, 1);
        EXPECT_GE(p[i].life, 20);
        EXPECT_LT(p[i].life, 30);
    }
    EXPECT_EQ(p[20].colour, 0u) << "the flash is black whatever the colour";
    EXPECT_EQ(p[20].type, Effects().explosion[1]);
    EXPECT_EQ(p[20].life, 30);
}

TEST_F(ParticleEffects, SpeedFactor)
{
    struct Case {
        int room, fps;
        float factor;
    };
    // A room speed or frame rate of 30 or less gives 1, so effects are not sped up. Above that, 60
    // at 45 gives 30 / 45 from the frame rate, while 100 at 90 gives 30 / 100 from the room speed.
    const Case cases[] = {{30, 60, 1}, {60, 20, 1}, {60, 60, 0.5f}, {60, 45, 30.0f / 45}, {100, 90, 0.3f}, {20, 90, 1}};
    for (const Case& c : cases) {
        SetSpeed(c.room, c.fps);
        EXPECT_FLOAT_EQ(Speed_Factor(), c.factor) << c.room << " at " << c.fps;
    }
}

TEST_F(ParticleEffects, RainAndSnowFallFromAboveTheWholeRoom)
{
    m_room.room.m_width = 640;
    m_room.room.m_height = 480;
    // Many calls are needed for the edge checks below: 50 rains of 9 make 450 particles, enough to
    // land near both ends of the range.
    for (int i = 0; i < 50; ++i) {
        Effect_Create(true, EF_RAIN, 100, 100, 2, 0);
        Effect_Create(false, EF_SNOW, 100, 100, 2, 0);
    }
    float rainLeft = 1e9f, rainRight = -1e9f;
    for (const RParticle& p : Particles(Effects().psBelow)) {
        rainLeft = std::min(rainLeft, p.x), rainRight = std::max(rainRight, p.x);
        EXPECT_TRUE(p.y >= -30 && p.y < -10) << p.y;
        // The life follows the room height: 96 is a fifth of 480, and the 240 of the snow below is
        // half of it.
        EXPECT_EQ(p.life, 96);
    }
    EXPECT_GE(rainLeft, 0);
    EXPECT_LT(rainLeft, 50);
    // Rain spreads over 0 to 768, which is 1.2 times the room width. These checks ask for a
    // particle within 50 pixels of each end, so a narrower spread would fail.
    EXPECT_LT(rainRight, 768);
    EXPECT_GT(rainRight, 718);
    for (const RParticle& p : Particles(Effects().psAbove)) {
        // Snow covers the same width of 768 but starts 60 further left, from -60 to 708.
        EXPECT_TRUE(p.x >= -60 && p.x < 708) << p.x;
        EXPECT_EQ(p.life, 240);
    }
}

}  // namespace
