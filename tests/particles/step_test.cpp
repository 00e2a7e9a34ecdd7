// One step of a particle system: life with the particles spawned on death and on each
// step, motion under gravity and attractors, deflectors, changers, destroyers, the
// emitters' streams, and the bound on the particles one system holds.
#include "particle_fixture.h"

#include <cmath>

namespace {

using ParticleStep = ParticleTest;

// Spawned particles are appended to the list that the update is still walking, so the same pass
// reaches them as well. That is why the children below are already at age 1 after a single update.
TEST_F(ParticleStep, LifeDeathAndSpawning)
{
    const int ps = ParticleSystem_Create(), t = ParticleType_Create(), spawn = ParticleType_Create();
    ParticleType_Life(t, 1, 1);
    // The speed is there to be noticed: had the particle moved before it died, its children would
    // not start at exactly (20, 30).
    ParticleType_Speed(t, 5, 5, 0, 0);
    ParticleType_Death(t, 3, spawn);
    ParticleType_Life(spawn, 10, 10);
    Place(ps, t, 20, 30);
    ParticleSystem_Update(ps);
    // The first dies in its first update, unmoved, and leaves three that were aged in it.
    ASSERT_EQ(ParticleSystem_Particles_Count(ps), 3);
    for (const RParticle& p : Particles(ps)) {
        EXPECT_EQ(p.type, spawn);
        EXPECT_EQ(p.age, 1);
        EXPECT_EQ(p.x, 20);
        EXPECT_EQ(p.y, 30);
    }
    const int leaf = ParticleType_Create();
    ParticleType_Step(spawn, 2, leaf);
    ParticleSystem_Update(ps);
    // Each of the three makes two leaves every step, aged in the pass that made them.
    ASSERT_EQ(ParticleSystem_Particles_Count(ps), 3 + 6);
    // New records go to the end, so indexes 0 to 2 are still the three parents and 3 to 8 are the
    // leaves.
    for (int i = 3; i < 9; ++i) EXPECT_EQ(Particles(ps)[i].age, 1);
}

// A number of -n spawns one particle with a chance of 1 in n. With 4000 particles and -4 about
// 1000 are expected; the standard deviation is sqrt(4000 * 0.25 * 0.75), about 27, so a tolerance
// of 100 is wide for this chance but would still fail for 1 in 3 (1333) or 1 in 5 (800).
TEST_F(ParticleStep, NegativeSpawnNumbersAreChances)
{
    struct Case {
        const char* what;
        void (*set)(int t, int spawn);
        // Life 1 makes all 4000 die in the one update, so each rolls its death chance; life 100
        // keeps them alive, so that only the step chance is rolled.
        int life;
    };
    const Case cases[] = {
        {"death -4", [](int t, int spawn) { ParticleType_Death(t, -4, spawn); }, 1},
        {"step -4", [](int t, int spawn) { ParticleType_Step(t, -4, spawn); }, 100},
    };
    for (const Case& c : cases) {
        g_Particles.Reset();
        const int ps = ParticleSystem_Create(), t = ParticleType_Create(), spawn = ParticleType_Create();
        ParticleType_Life(t, c.life, c.life);
        ParticleType_Life(spawn, 1000, 1000);
        c.set(t, spawn);
        ParticleSystem_Particles_Create(ps, 0, 0, t, 4000);
        ParticleSystem_Update(ps);
        int spawned = 0;
        for (const RParticle& p : Particles(ps)) spawned += p.type == spawn;
        EXPECT_NEAR(spawned, 1000, 100) << c.what;
    }
}

// Directions are in degrees and y grows downwards, so 270 raises y. The pull is added to the speed
// before the move of the same step: from rest the speed becomes 0.5 and y goes from 10 to 10.5 at
// once.
TEST_F(ParticleStep, GravityAddsSpeedInItsDirection)
{
    const int ps = ParticleSystem_Create(), t = ParticleType_Create();
    ParticleType_Gravity(t, 0.5f, 270);
    Place(ps, t, 10, 10);
    ParticleSystem_Update(ps);
    const RParticle& p = Particles(ps)[0];
    EXPECT_NEAR(p.direction, 270, 1e-3);
    EXPECT_NEAR(p.speed, 0.5, 1e-5);
    EXPECT_NEAR(p.x, 10, 1e-5);
    EXPECT_NEAR(p.y, 10.5, 1e-5);
}

TEST_F(ParticleStep, Attractors)
{
    struct Case {
        const char* what;
        float distance;  // from the particle at rest to the attractor, along x
        int kind;
        bool additive;
        float moved, speed;
    };
    // With force 2 and reach 10 at distance 5, the linear pull is 2 * (10 - 5) / 10 = 1 and the
    // quadratic one 2 * 0.5 * 0.5 = 0.5. The constant pull is the full 2 at distance 5 and nothing
    // at 15.
    const Case cases[] = {
        {"a constant pull moves this step only", 5, PS_FORCE_CONSTANT, false, 2, 0},
        {"an additive pull stays in the speed", 5, PS_FORCE_CONSTANT, true, 2, 2},
        {"a linear pull weakens with the distance", 5, PS_FORCE_LINEAR, false, 1, 0},
        {"a quadratic pull weakens faster", 5, PS_FORCE_QUADRATIC, false, 0.5f, 0},
        {"out of reach", 15, PS_FORCE_CONSTANT, true, 0, 0},
    };
    for (const Case& c : cases) {
        g_Particles.Reset();
        const int ps = ParticleSystem_Create(), t = ParticleType_Create();
        const int at = ParticleSystem_Attractor_Create(ps);
        ParticleSystem_Attractor_Position(ps, at, 100 + c.distance, 50);
        ParticleSystem_Attractor_Force(ps, at, 2, 10, c.kind, c.additive);
        Place(ps, t, 100, 50);
        ParticleSystem_Update(ps);
        const RParticle& p = Particles(ps)[0];
        EXPECT_NEAR(p.x - 100, c.moved, 1e-4) << c.what;
        EXPECT_NEAR(p.y, 50, 1e-4) << c.what;
        EXPECT_NEAR(p.speed, c.speed, 1e-5) << c.what;
    }
}

TEST_F(ParticleStep, Deflectors)
{
    struct Case {
        const char* what;
        int kind;
        float direction, speed, friction;
        float xmax;  // the region runs from 0 to xmax on x and 0 to 100 on y
        float turned, speedAfter;
    };
    // A horizontal deflector maps direction d to 180 - d and a vertical one to 360 - d, brought
    // back into 0..360: 200 gives -20, hence 340. Friction is subtracted from the speed and the
    // result held at 0, so 1 - 3 does not become a backward speed. The edge and outside rows use
    // speed 0 to keep the particle at exactly x = 50.
    const Case cases[] = {
        {"horizontal from 30", PS_DEFLECT_HORIZONTAL, 30, 1, 0, 100, 150, 1},
        {"horizontal from 200", PS_DEFLECT_HORIZONTAL, 200, 1, 0, 100, 340, 1},
        {"vertical from 30", PS_DEFLECT_VERTICAL, 30, 1, 0, 100, 330, 1},
        {"friction slows", PS_DEFLECT_VERTICAL, 30, 1, 0.25f, 100, 330, 0.75f},
        {"friction stops at 0", PS_DEFLECT_VERTICAL, 30, 1, 3, 100, 330, 0},
        {"the edge belongs to the region", PS_DEFLECT_VERTICAL, 30, 0, 0, 50, 330, 0},
        {"outside", PS_DEFLECT_VERTICAL, 30, 0, 0, 49, 30, 0},
        {"a region without width is off", PS_DEFLECT_VERTICAL, 30, 0, 0, 0, 30, 0},
    };
    for (const Case& c : cases) {
        g_Particles.Reset();
        const int ps = ParticleSystem_Create(), t = ParticleType_Create();
        const int df = ParticleSystem_Deflector_Create(ps);
        ParticleSystem_Deflector_Region(ps, df, 0, c.xmax, 0, 100);
        ParticleSystem_Deflector_Kind(ps, df, c.kind);
        ParticleSystem_Deflector_Friction(ps, df, c.friction);
        // Place returns a reference into the system's vector. It serves to set the record up, but
        // creation or removal may move the records, so the result is looked up afresh after the
        // update.
        RParticle& p = Place(ps, t, 50, 50);
        p.direction = c.direction, p.speed = c.speed;
        ParticleSystem_Update(ps);
        const RParticle& q = Particles(ps)[0];
        EXPECT_NEAR(q.direction, c.turned, 1e-3) << c.what;
        EXPECT_NEAR(q.speed, c.speedAfter, 1e-5) << c.what;
    }
    // The move of the step is mirrored: a vertical deflector sends the particle back up.
    g_Particles.Reset();
    const int ps = ParticleSystem_Create(), t = ParticleType_Create();
    // No kind is set here, so the result rests on a new deflector being vertical. An unmirrored
    // move down by 4 would give 54 instead of 46.
    ParticleSystem_Deflector_Region(ps, ParticleSystem_Deflector_Create(ps), 0, 100, 0, 100);
    RParticle& p = Place(ps, t, 50, 50);
    p.direction = 270, p.speed = 4;
    ParticleSystem_Update(ps);
    EXPECT_NEAR(Particles(ps)[0].y, 46, 1e-4);
}

// A 5 x 5 grid of particles over the square 0..100, corners included.
void Grid(int ps, int t)
{
    for (int gy = 0; gy <= 4; ++gy)
        for (int gx = 0; gx <= 4; ++gx) ParticleSystem_Particles_Create(ps, gx * 25.0f, gy * 25.0f, t, 1);
}

TEST_F(ParticleStep, DestroyersByShape)
{
    struct Case {
        int shape;
        int left;  // of the 25
    };
    // The ellipse and the diamond both keep the four corners and the eight points beside
    // them on the edges.
    const Case cases[] = {{PS_SHAPE_RECTANGLE, 0}, {PS_SHAPE_ELLIPSE, 12}, {PS_SHAPE_DIAMOND, 12}, {PS_SHAPE_LINE, 25}};
    // Thirteen grid points lie in the ellipse: the centre, the eight around it (at most 35.4 away)
    // and the four edge midpoints at exactly 50. The diamond, |dx| + |dy| <= 50, holds the same
    // thirteen, eight of them on its border. So 12 survive only if borders count as inside. A line
    // region destroys nothing.
    for (const Case& c : cases) {
        g_Particles.Reset();
        const int ps = ParticleSystem_Create(), t = ParticleType_Create();
        ParticleSystem_Destroyer_Region(ps, ParticleSystem_Destroyer_Create(ps), 0, 100, 0, 100, c.shape);
        Grid(ps, t);
        ParticleSystem_Update(ps);
        EXPECT_EQ(ParticleSystem_Particles_Count(ps), c.left) << c.shape;
        for (const RParticle& p : Particles(ps))
            if (c.shape == PS_SHAPE_ELLIPSE) {
                EXPECT_GT(std::hypot(p.x - 50, p.y - 50), 50) << p.x << "," << p.y;
            }
    }
}

TEST_F(ParticleStep, Changers)
{
    struct Case {
        const char* what;
        int shape, kind;
        int changed;  // of the 25
    };
    const Case cases[] = {
        {"a rectangle changes all", PS_SHAPE_RECTANGLE, PS_CHANGE_ALL, 25},
        {"an ellipse only inside", PS_SHAPE_ELLIPSE, PS_CHANGE_ALL, 13},
        {"a diamond only inside", PS_SHAPE_DIAMOND, PS_CHANGE_SHAPE, 13},
        {"motion", PS_SHAPE_RECTANGLE, PS_CHANGE_MOTION, 25},
    };
    for (const Case& c : cases) {
        g_Particles.Reset();
        const int ps = ParticleSystem_Create(), from = ParticleType_Create(), to = ParticleType_Create();
        ParticleType_Color1(to, 0x00FF00);
        ParticleType_Speed(to, 3, 3, 0, 0);
        ParticleType_Size(to, 2, 2, 0, 0);
        // Differs from the default life of 100 that the type "to" keeps, so the life check can
        // tell whose value a particle holds.
        ParticleType_Life(from, 50, 50);
        const int ch = ParticleSystem_Changer_Create(ps);
        ParticleSystem_Changer_Region(ps, ch, 0, 100, 0, 100, c.shape);
        ParticleSystem_Changer_Types(ps, ch, from, to);
        ParticleSystem_Changer_Kind(ps, ch, c.kind);
        Grid(ps, from);
        ParticleSystem_Update(ps);
        int changed = 0;
        for (const RParticle& p : Particles(ps)) {
            if (p.type != to) continue;
            ++changed;
            const bool shape = c.kind != PS_CHANGE_MOTION, motion = c.kind != PS_CHANGE_SHAPE;
            EXPECT_EQ(p.colour, shape ? 0x00FF00u : 0xFFFFFFu) << c.what;
            EXPECT_EQ(p.size, shape ? 2 : 1) << c.what;
            EXPECT_EQ(p.speed, motion ? 3 : 0) << c.what;
            // Only a full change takes the new type's life; a change of shape or motion alone
            // keeps the 50 of the old type.
            EXPECT_EQ(p.life, c.kind == PS_CHANGE_ALL ? 100 : 50) << c.what;
        }
        EXPECT_EQ(changed, c.changed) << c.what;
    }
}

TEST_F(ParticleStep, AChangeToAMissingTypeLeavesAnEmptyRecord)
{
    const int ps = ParticleSystem_Create(), from = ParticleType_Create();
    const int ch = ParticleSystem_Changer_Create(ps);
    ParticleSystem_Changer_Region(ps, ch, 0, 100, 0, 100, PS_SHAPE_RECTANGLE);
    ParticleSystem_Changer_Types(ps, ch, from, 9);
    Place(ps, from, 50, 50);
    ParticleSystem_Update(ps);
    // The count is the number of records, dead ones included, so it can exceed the live particles
    // between two updates.
    ASSERT_EQ(ParticleSystem_Particles_Count(ps), 1);
    EXPECT_FALSE(Particles(ps)[0].alive);
    ParticleSystem_Update(ps);
    EXPECT_EQ(ParticleSystem_Particles_Count(ps), 0) << "removed at the next compaction";
}

TEST_F(ParticleStep, EmittersStreamAndAutomaticUpdateIsObeyed)
{
    const int ps = ParticleSystem_Create(), t = ParticleType_Create();
    const int em = ParticleSystem_Emitter_Create(ps);
    ParticleSystem_Emitter_Region(ps, em, 0, 10, 0, 10, PS_SHAPE_RECTANGLE, PS_DISTR_LINEAR);
    ParticleSystem_Emitter_Stream(ps, em, t, 4);
    ParticleSystem_UpdateAll();
    ASSERT_EQ(ParticleSystem_Particles_Count(ps), 4);
    EXPECT_EQ(Particles(ps)[0].age, 0) << "streamed particles are aged from the next step";
    ParticleSystem_AutomaticUpdate(ps, false);
    ParticleSystem_UpdateAll();
    EXPECT_EQ(ParticleSystem_Particles_Count(ps), 4);
    ParticleSystem_Update(ps);
    EXPECT_EQ(ParticleSystem_Particles_Count(ps), 8);
    // Age 1 and not 2: the skipped UpdateAll did not age the system either.
    EXPECT_EQ(Particles(ps)[0].age, 1);
}

TEST_F(ParticleStep, ATypeThatSpawnsItselfFillsItsSystemOnlyToTheBound)
{
    const int ps = ParticleSystem_Create(), other = ParticleSystem_Create(), t = ParticleType_Create();
    const int a = ParticleType_Create(), b = ParticleType_Create();
    // Each particle makes another as it is aged, and that one is aged in the same pass, so one
    // update alone grows the system from 1 record to the bound. Without a bound the pass would not
    // end.
    ParticleType_Step(t, 1, t);
    // Two types that die at once, each into the other.
    ParticleType_Life(a, 1, 1);
    ParticleType_Life(b, 1, 1);
    ParticleType_Death(a, 1, b);
    ParticleType_Death(b, 1, a);
    Place(ps, t, 0, 0);
    Place(other, a, 0, 0);
    // The text is compared whole: system 0 runs into the bound again in its second update, as no
    // particle has died by then, yet it reports only once.
    const std::string printed = Printed([&] {
        ParticleSystem_UpdateAll();
        ParticleSystem_UpdateAll();
    });
    EXPECT_EQ(ParticleSystem_Particles_Count(ps), static_cast<int>(kMaxSystemParticles));
    EXPECT_EQ(ParticleSystem_Particles_Count(other), 0) << "the chain ends at the bound and every link has died";
    EXPECT_EQ(printed, "Particle system 0 holds 100000 particles: no more are created\n"
                       "Particle system 1 holds 100000 particles: no more are created\n");
    // Asking for more than the bound makes only what fits.
    ParticleSystem_Particles_Clear(ps);
    // The number is close to the top of int; the request is cut to the room left in the system
    // rather than refused.
    ParticleSystem_Particles_Create(ps, 0, 0, a, 2000000000);
    EXPECT_EQ(ParticleSystem_Particles_Count(ps), static_cast<int>(kMaxSystemParticles));
}

}  // namespace
