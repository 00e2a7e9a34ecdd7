// Making particles: the random draws of a new particle in their fixed order from the
// generator the scripts share, the three distributions, the colour modes, and emitter
// bursts into each region shape.
#include "particle_fixture.h"

#include "graphics/colour.h"

#include <cmath>

namespace {

using ParticleCreation = ParticleTest;

// Predicts the generator's output and compares it with the particles made from it. Words lists the
// values that follow a seed, InitRandom goes back to that seed, and a creation must then use the
// same words in the same order. Scripts share this generator, so the number of draws matters as
// much as their values. Where exact values would say little, the tests check shares, bounds and
// counts over many particles instead. Colour rules are checked through Compute_Color and
// ParticleSystem_Update, region shapes through emitter bursts.
TEST_F(ParticleCreation, ANewParticleDrawsItsValuesInTheFixedOrder)
{
    const int t = ParticleType_Create(), ps = ParticleSystem_Create();
    // Each setting from here to the size gets a range with some width, or a mode that draws,
    // because a range without width takes no word and would shift the ones after it.
    ParticleType_Speed(t, 1, 3, 0, 0);
    ParticleType_Direction(t, 10, 100, 0, 0);
    ParticleType_Orientation(t, 0, 90, 0, 0, false);
    ParticleType_Life(t, 10, 20);
    ParticleType_Color_Mix(t, 0x0000FF, 0xFF0000);
    ParticleType_Size(t, 0.5f, 1.5f, 0, 0);
    ParticleType_Sprite(t, -1, true, false, true);
    const std::vector<uint32_t> w = Words(77, 9);
    // Seeding again after Words makes Place start from w[0].
    InitRandom(77);
    const RParticle& p = Place(ps, t, 5, 6);
    EXPECT_FLOAT_EQ(p.speed, 1 + 2 * Unit(w[0]));
    EXPECT_FLOAT_EQ(p.direction, 10 + 90 * Unit(w[1]));
    EXPECT_FLOAT_EQ(p.angle, 90 * Unit(w[2]));
    // The cast drops the fraction, so a life range of 10 to 20 gives whole numbers from 10 to 19:
    // a draw of 0.95 gives 19.5 and then 19.
    EXPECT_EQ(p.life, static_cast<int>(10 + 10 * Unit(w[3])));
    // The mix takes one word for the whole colour, not one for each channel.
    EXPECT_EQ(p.colour, Color_Merge(0x0000FF, 0xFF0000, Unit(w[4])));
    EXPECT_FLOAT_EQ(p.size, 0.5f + Unit(w[5]));
    // The frame offset and the seed are remainders of the raw word, unlike the values above, which
    // scale it to a fraction.
    EXPECT_EQ(p.frameOffset, static_cast<int>(w[6] % 10000));
    EXPECT_EQ(p.seed, static_cast<int>(w[7] % 100000));
    // The next word being w[8] proves that creation took exactly w[0] to w[7].
    EXPECT_EQ(KVRandom(), w[8]) << "eight draws, no more";
    EXPECT_EQ(p.age, 0);
    EXPECT_TRUE(p.alive);
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.xPrevious, 5);
    EXPECT_EQ(p.alpha, 1);
}

TEST_F(ParticleCreation, RangesWithoutWidthDrawNothing)
{
    const int t = ParticleType_Create(), ps = ParticleSystem_Create();
    // With the minimum above the maximum the minimum is used and nothing is drawn, just as for two
    // equal bounds.
    ParticleType_Size(t, 0.4f, 0.3f, 0, 0);  // upside down
    const std::vector<uint32_t> w = Words(5, 2);
    InitRandom(5);
    const RParticle& p = Place(ps, t, 0, 0);
    EXPECT_FLOAT_EQ(p.size, 0.4f);
    EXPECT_EQ(p.seed, static_cast<int>(w[0] % 100000)) << "the seed is the only draw";
    EXPECT_EQ(KVRandom(), w[1]);
    // 7 stands for a number that names no distribution. The early answer comes before the
    // distribution matters, so the first word is still unused after both calls.
    for (int distribution : {0, 1, 2, 7}) {
        InitRandom(5);
        EXPECT_EQ(MyRandom(5, 5, distribution), 5);
        EXPECT_EQ(MyRandom(5, 3, distribution), 5);
        EXPECT_EQ(KVRandom(), w[0]) << distribution;
    }
}

TEST_F(ParticleCreation, TheThreeDistributions)
{
    // The share of 20000 values of 10..40 that fall in the middle third: even for linear,
    // most for gaussian, few for the inverse gaussian, whose ends are the most likely.
    struct Case {
        int distribution;
        double middle, tolerance;
    };
    // The middle third of 10..40 is 20..30. For the gaussian row, 0.6845 is the share within one
    // standard deviation of a normal curve cut off at three: 0.6827 / 0.9973. The last row shows
    // that an unknown distribution number behaves as linear.
    const Case cases[] = {{PS_DISTR_LINEAR, 1.0 / 3, 0.02},
                          {PS_DISTR_GAUSSIAN, 0.6845, 0.02},
                          {PS_DISTR_INVGAUSSIAN, 0.0456, 0.01},
                          {9, 1.0 / 3, 0.02}};
    for (const Case& c : cases) {
        int middle = 0;
        // Both start beyond any possible value, so the first draw replaces them.
        float low = 1e9f, high = -1e9f;
        for (int i = 0; i < 20000; ++i) {
            const float v = MyRandom(10, 40, c.distribution);
            low = std::min(low, v), high = std::max(high, v);
            if (v >= 20 && v < 30) ++middle;
        }
        EXPECT_NEAR(middle / 20000.0, c.middle, c.tolerance) << c.distribution;
        EXPECT_GE(low, 10) << c.distribution;
        // The upper bound itself is never reached, while the lower one may be.
        EXPECT_LT(high, 40) << c.distribution;
    }
}

TEST_F(ParticleCreation, ColourModes)
{
    constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;
    constexpr uint32_t kDrawn = 0xFFFFFFFF;  // a random colour: only its staying is checked
    struct Case {
        const char* what;
        void (*set)(int t);
        uint32_t atCreation;
        int age, life;   // when the colour is computed again
        uint32_t later;  // kDrawn: the colour of the creation stays
    };
    // Two colours blend over the whole life, three over two halves: age 25 of 100 is halfway
    // through the first half, hence an even mix of red and green, and age 75 is halfway through
    // the second. An age of 150 is past the end and stays at the last colour instead of going
    // beyond it.
    const Case cases[] = {
        {"one colour", [](int t) { ParticleType_Color1(t, kRed); }, kRed, 50, 100, kRed},
        {"two colours at half life", [](int t) { ParticleType_Color2(t, kRed, kBlue); }, kRed, 50, 100,
         Color_Merge(kRed, kBlue, 0.5f)},
        {"two colours past the life", [](int t) { ParticleType_Color2(t, kRed, kBlue); }, kRed, 150, 100, kBlue},
        {"three colours at a quarter", [](int t) { ParticleType_Color3(t, kRed, kGreen, kBlue); }, kRed, 25, 100,
         Color_Merge(kRed, kGreen, 0.5f)},
        {"three colours at three quarters", [](int t) { ParticleType_Color3(t, kRed, kGreen, kBlue); }, kRed, 75, 100,
         Color_Merge(kGreen, kBlue, 0.5f)},
        {"three colours at the end", [](int t) { ParticleType_Color3(t, kRed, kGreen, kBlue); }, kRed, 100, 100, kBlue},
        {"random RGB", [](int t) { ParticleType_Color_RGB(t, 10, 20, 30, 40, 50, 60); }, kDrawn, 50, 100, kDrawn},
        {"HSV of full saturation and value at hue 0",
         [](int t) { ParticleType_Color_HSV(t, 0, 0, 255, 255, 255, 255); }, kRed, 50, 100, kRed},
        {"random mix", [](int t) { ParticleType_Color_Mix(t, kRed, kBlue); }, kDrawn, 50, 100, kDrawn},
    };
    const int ps = ParticleSystem_Create();
    for (const Case& c : cases) {
        const int t = ParticleType_Create();
        c.set(t);
        // This is a copy, so the age and life set below do not touch the particle held by the
        // system.
        RParticle p = Place(ps, t, 0, 0);
        const uint32_t initial = p.colour;
        // A drawn colour has no fixed expectation; it is only compared with itself after
        // Compute_Color.
        if (c.atCreation != kDrawn) {
            EXPECT_EQ(initial, c.atCreation) << c.what;
        }
        p.age = c.age, p.life = c.life;
        Compute_Color(p);
        EXPECT_EQ(p.colour, c.later == kDrawn ? initial : c.later) << c.what;
    }

    // The random modes stay within their bounds.
    const int rgb = ParticleType_Create(), mix = ParticleType_Create();
    // The arguments come in pairs of minimum and maximum for red, green and blue, and the maximum
    // of each pair is not reached.
    ParticleType_Color_RGB(rgb, 10, 20, 30, 40, 50, 60);
    ParticleType_Color_Mix(mix, 0x000000, 0xFFFFFF);
    for (int i = 0; i < 200; ++i) {
        const TRGB c = Color_ColorToRGB(Place(ps, rgb, 0, 0).colour);
        EXPECT_TRUE(c.r >= 10 && c.r < 20 && c.g >= 30 && c.g < 40 && c.b >= 50 && c.b < 60);
        const uint32_t grey = Place(ps, mix, 0, 0).colour;
        // Mixing black and white with a single fraction gives equal channels. Drawing each channel
        // apart would make them differ.
        EXPECT_EQ(grey & 0xFF, (grey >> 8) & 0xFF);
    }
}

TEST_F(ParticleCreation, AGivenColourStaysUnlessTheColourChangesOverTheLife)
{
    // Type one keeps its default colour mode, in which the colour is not computed again after
    // creation.
    const int ps = ParticleSystem_Create(), one = ParticleType_Create(), two = ParticleType_Create();
    ParticleType_Color2(two, 0x0000FF, 0xFF0000);
    ParticleSystem_Particles_Create_Color(ps, 0, 0, one, 0x123456, 2);
    ParticleSystem_Particles_Create_Color(ps, 0, 0, two, 0x123456, 1);
    ASSERT_EQ(ParticleSystem_Particles_Count(ps), 3);
    // Even for the two-colour type the given colour holds until the first update.
    EXPECT_EQ(Particles(ps)[2].colour, 0x123456u);
    ParticleSystem_Update(ps);
    EXPECT_EQ(Particles(ps)[0].colour, 0x123456u);
    EXPECT_EQ(Particles(ps)[1].colour, 0x123456u);
    // One step makes the age 1 of a default life of 100, so the blend stands at 0.01 and has
    // replaced the given colour.
    EXPECT_EQ(Particles(ps)[2].colour, Color_Merge(0x0000FF, 0xFF0000, 0.01f));
}

TEST_F(ParticleCreation, BurstsFillTheirRegion)
{
    const int t = ParticleType_Create();
    struct Case {
        const char* what;
        int shape;
        bool (*inside)(float u, float v);  // position within the region, 0..1 on each axis
    };
    // In these coordinates the ellipse is a circle of radius 0.5, whose square is 0.25, and the
    // diamond holds points whose distances from the centre on both axes add up to at most 0.5. The
    // small excess in each limit allows for float rounding.
    const Case cases[] = {
        {"rectangle", PS_SHAPE_RECTANGLE, [](float u, float v) { return u >= 0 && u <= 1 && v >= 0 && v <= 1; }},
        {"ellipse", PS_SHAPE_ELLIPSE,
         [](float u, float v) { return (u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f) <= 0.2501f; }},
        {"diamond", PS_SHAPE_DIAMOND,
         [](float u, float v) { return std::fabs(u - 0.5f) + std::fabs(v - 0.5f) <= 0.5001f; }},
        {"line: on the diagonal", PS_SHAPE_LINE, [](float u, float v) { return std::fabs(u - v) < 1e-4f; }},
    };
    for (const Case& c : cases)
        for (int distribution : {PS_DISTR_LINEAR, PS_DISTR_GAUSSIAN, PS_DISTR_INVGAUSSIAN}) {
            SCOPED_TRACE(std::string(c.what) + " distribution " + std::to_string(distribution));
            // A new system for each combination keeps the count at exactly 300 and the shapes
            // apart.
            const int ps = ParticleSystem_Create();
            const int em = ParticleSystem_Emitter_Create(ps);
            // The region is given as left, right, top, bottom: x from 100 to 200 and y from 50 to
            // 90. That is why u divides by 100 and v by 40.
            ParticleSystem_Emitter_Region(ps, em, 100, 200, 50, 90, c.shape, distribution);
            ParticleSystem_Emitter_Burst(ps, em, t, 300);
            ASSERT_EQ(ParticleSystem_Particles_Count(ps), 300);
            // Both halves of the region get particles.
            int left = 0;
            for (const RParticle& p : Particles(ps)) {
                const float u = (p.x - 100) / 100, v = (p.y - 50) / 40;
                EXPECT_TRUE(c.inside(u, v)) << p.x << ", " << p.y;
                left += u < 0.5f;
            }
            // The limits are wide on purpose, since they must hold for all three distributions;
            // they only catch a burst that crowds into one side.
            EXPECT_GT(left, 30);
            EXPECT_LT(left, 270);
        }
}

TEST_F(ParticleCreation, ANegativeBurstEmitsOneParticleWithChanceOneIn)
{
    const int t = ParticleType_Create(), ps = ParticleSystem_Create(), em = ParticleSystem_Emitter_Create(ps);
    for (int i = 0; i < 3000; ++i) ParticleSystem_Emitter_Burst(ps, em, t, -3);
    // One chance in three over 3000 calls gives 1000 on average with a standard deviation of about
    // 26, so a tolerance of 90 is roughly 3.5 deviations.
    EXPECT_NEAR(ParticleSystem_Particles_Count(ps), 1000, 90);
}

}  // namespace
