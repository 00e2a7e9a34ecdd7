// The fixed effects: each call sets its types afresh, scaled by the speed factor, and
// then makes its particles in the effect system below or above the instances.
#include "particles/particle_effect.h"

#include "foundation/random.h"
#include "particles/particle_system.h"
#include "particles/particle_tables.h"
#include "script/builtin_args.h"

namespace {

// Null until a provider is installed. It sits outside g_Particles, so a reset of the particle
// state leaves it in place.
EffectRunProvider g_RunProvider = nullptr;

// Without a provider the defaults of EffectRun apply: speed 30 and fps 0 give a speed factor of 1,
// and the 0 x 0 room gives rain and snow a life of 0 steps.
EffectRun Run() { return g_RunProvider ? g_RunProvider() : EffectRun{}; }

// A life of k steps at room speed 30, in steps at the current speed.
int Life(float k, float f) { return Round_Int32(k / f); }

// Runs at the start of each effect. The systems are looked up every time, so one that was
// destroyed is made again; the types are made once, and typesCreated guards them until
// ParticleState::Reset clears it together with the tables.
void MakeSystemsAndTypes()
{
    ParticleEffectState& e = g_Particles.effects;
    if (!ParticleSystem_Exists(e.psBelow)) {
        e.psBelow = ParticleSystem_Create();
        // Depths are drawn from the largest down, so 100000 comes before nearly everything in the
        // room and -100000 after it.
        ParticleSystem_Depth(e.psBelow, 100000);
    }
    if (!ParticleSystem_Exists(e.psAbove)) {
        e.psAbove = ParticleSystem_Create();
        ParticleSystem_Depth(e.psAbove, -100000);
    }
    if (e.typesCreated) return;
    e.typesCreated = true;
    for (int& t : e.explosion) t = ParticleType_Create();
    // The arrays become plain pointers in this list and lose their length, so the 3 of the inner
    // loop must match their size in ParticleEffectState.
    for (int* group : {e.ring, e.ellipse, e.firework, e.smoke, e.smokeUp, e.star, e.spark, e.flare, e.cloud})
        for (int i = 0; i < 3; ++i) group[i] = ParticleType_Create();
    e.rain = ParticleType_Create();
    e.snow = ParticleType_Create();
}

// A random angle for each particle, without turning afterwards.
void AnyOrientation(int type) { ParticleType_Orientation(type, 0, 360, 0, 0, false); }

// The effects leave the colour settings of their types alone and pass the colour with each batch,
// so one type can carry particles of different colours at once.
void Burst(int ps, float x, float y, int type, uint32_t colour, int number)
{
    ParticleSystem_Particles_Create_Color(ps, x, y, type, colour, number);
}

// The factor f multiplies what happens per step and divides the lives. At f = 0.5 the medium burst
// grows 0.05 instead of 0.1 a step but lives from 24 steps instead of 12, so it reaches the same
// size.
void Explosion(int ps, float x, float y, int s, uint32_t colour, float f)
{
    static const float kSize[3] = {0.1f, 0.3f, 0.4f};
    static const float kGrowth[3] = {0.05f, 0.1f, 0.2f}, kFlashGrowth[3] = {0.1f, 0.2f, 0.4f};
    static const float kSpeed[3] = {2, 4, 7}, kSlowing[3] = {-0.1f, -0.18f, -0.2f};
    static const float kLifeMin[3] = {10, 12, 15}, kLifeMax[3] = {15, 17, 20}, kFlashLife[3] = {15, 17, 20};
    // Each size owns a neighbouring pair of types: size 2 uses slots 4 and 5.
    const int burst = g_Particles.effects.explosion[2 * s], flash = g_Particles.effects.explosion[2 * s + 1];
    ParticleType_Shape(burst, PT_SHAPE_EXPLOSION);
    ParticleType_Size(burst, kSize[s], kSize[s], kGrowth[s] * f, 0);
    AnyOrientation(burst);
    ParticleType_Direction(burst, 0, 360, 0, 0);
    ParticleType_Speed(burst, kSpeed[s] * f, kSpeed[s] * f, kSlowing[s] * f, 0);
    ParticleType_Alpha2(burst, 0.6f, 0);
    ParticleType_Life(burst, Life(kLifeMin[s], f), Life(kLifeMax[s], f));
    Burst(ps, x, y, burst, colour, 20);
    // A dark flash over the burst, whatever the colour.
    ParticleType_Shape(flash, PT_SHAPE_EXPLOSION);
    // The flash starts at the size of the burst but grows twice as fast, and its life equals the
    // upper limit of the burst's. It gets no speed, so it stays at the centre.
    ParticleType_Size(flash, kSize[s], kSize[s], kFlashGrowth[s] * f, 0);
    AnyOrientation(flash);
    ParticleType_Alpha2(flash, 0.8f, 0);
    ParticleType_Life(flash, Life(kFlashLife[s], f), Life(kFlashLife[s], f));
    Burst(ps, x, y, flash, 0, 1);
}

// A ring, or an ellipse when flat: a growing outline that fades.
void Ring(int ps, float x, float y, bool flat, int s, uint32_t colour, float f)
{
    static const float kRingGrowth[3] = {0.15f, 0.25f, 0.4f}, kEllipseGrowth[3] = {0.2f, 0.35f, 0.6f};
    static const float kLifeMin[3] = {10, 13, 18}, kLifeMax[3] = {12, 15, 20};
    const int type = flat ? g_Particles.effects.ellipse[s] : g_Particles.effects.ring[s];
    ParticleType_Shape(type, PT_SHAPE_RING);
    ParticleType_Alpha2(type, 1, 0);
    // The outline starts at nothing. A large ring at factor 1 grows 0.4 a step, which is 7.2 after
    // 18 steps, or about 460 pixels across.
    ParticleType_Size(type, 0, 0, (flat ? kEllipseGrowth : kRingGrowth)[s] * f, 0);
    // Rings need no scale of their own: they use other types than the ellipses, and a new type has
    // scale 1 x 1.
    if (flat) ParticleType_Scale(type, 1, 0.5f);
    ParticleType_Life(type, Life(kLifeMin[s], f), Life(kLifeMax[s], f));
    Burst(ps, x, y, type, colour, 1);
}

void Firework(int ps, float x, float y, int s, uint32_t colour, float f)
{
    static const float kSpeedMax[3] = {3, 6, 8}, kGravity[3] = {0.1f, 0.15f, 0.17f};
    static const float kLifeMin[3] = {15, 20, 30}, kLifeMax[3] = {25, 30, 40};
    static const int kCount[3] = {75, 150, 250};
    // The three sizes share this type, so every setting that depends on s has to be written again
    // on each call.
    const int type = g_Particles.effects.firework[1];
    ParticleType_Shape(type, PT_SHAPE_FLARE);
    ParticleType_Size(type, 0.1f, 0.2f, 0, 0);
    ParticleType_Speed(type, 0.5f * f, kSpeedMax[s] * f, 0, 0);
    ParticleType_Direction(type, 0, 360, 0, 0);
    ParticleType_Alpha2(type, 1, 0.4f);
    ParticleType_Life(type, Life(kLifeMin[s], f), Life(kLifeMax[s], f));
    // Directions run counter-clockwise from the right, so 270 pulls the sparks down the screen.
    ParticleType_Gravity(type, kGravity[s] * f, 270);
    Burst(ps, x, y, type, colour, kCount[s]);
}

// Smoke puffs scattered around (x, y); smoke up also rises.
void Smoke(int ps, float x, float y, int s, uint32_t colour, float f, bool up)
{
    static const float kSizeMin[3] = {0.2f, 0.4f, 0.4f}, kSizeMax[3] = {0.4f, 0.7f, 1};
    static const float kLife[3] = {25, 30, 50};
    static const float kRiseMin[3] = {3, 5, 6}, kRiseMax[3] = {4, 6, 7};
    static const int kCount[3] = {6, 11, 16}, kSpread[3] = {5, 15, 30};
    const int type = up ? g_Particles.effects.smokeUp[s] : g_Particles.effects.smoke[s];
    ParticleType_Shape(type, PT_SHAPE_EXPLOSION);
    ParticleType_Size(type, kSizeMin[s], kSizeMax[s], -0.01f * f, 0);
    ParticleType_Alpha2(type, 0.4f, 0);
    ParticleType_Life(type, Life(kLife[s], f), Life(kLife[s], f));
    if (up) {
        ParticleType_Speed(type, kRiseMin[s] * f, kRiseMax[s] * f, 0, 0);
        ParticleType_Direction(type, 90, 90, 0, 0);
    }
    const int h = kSpread[s];
    for (int i = 0; i < kCount[s]; ++i) {
        // For the medium size h is 15, so a puff lands between 15 pixels before x and 14 after it.
        // The x draw must stay ahead of the y draw to keep a seeded sequence the same.
        const float px = x - h + static_cast<float>(KVRandom(2 * h));
        const float py = y - h + static_cast<float>(KVRandom(2 * h));
        Burst(ps, px, py, type, colour, 1);
    }
}

// A star, spark or flare: one shape that shrinks, at a random angle.
void Glint(int ps, float x, float y, int type, int shape, int s, uint32_t colour, float f)
{
    static const float kSize[3] = {0.4f, 0.75f, 1.2f}, kShrink[3] = {-0.02f, -0.03f, -0.04f};
    static const float kLife[3] = {20, 25, 30};
    // The small star's range is given upside down, so it is always 0.4.
    const float sizeMax = shape == PT_SHAPE_STAR && s == 0 ? 0.3f : kSize[s];
    ParticleType_Shape(type, shape);
    // The shrinking is matched to the life: 0.4 - 20 * 0.02, 0.75 - 25 * 0.03 and 1.2 - 30 * 0.04
    // all come to 0, so the shape dwindles away just as it dies. Change one table and the other
    // has to follow.
    ParticleType_Size(type, kSize[s], sizeMax, kShrink[s] * f, 0);
    AnyOrientation(type);
    ParticleType_Life(type, Life(kLife[s], f), Life(kLife[s], f));
    Burst(ps, x, y, type, colour, 1);
}

void Cloud(int ps, float x, float y, int s, uint32_t colour, float f)
{
    // At 64 pixels per unit the clouds are 128, 256 and 512 pixels wide, and half as high through
    // the scale below.
    static const float kSize[3] = {2, 4, 8};
    const int type = g_Particles.effects.cloud[s];
    ParticleType_Shape(type, PT_SHAPE_EXPLOSION);
    ParticleType_Size(type, kSize[s], kSize[s], 0, 0);
    ParticleType_Scale(type, 1, 0.5f);
    // Invisible at birth, 0.3 at mid-life and invisible again at the end, so a cloud neither pops
    // up nor vanishes abruptly.
    ParticleType_Alpha3(type, 0, 0.3f, 0);
    ParticleType_Life(type, Life(100, f), Life(100, f));
    Burst(ps, x, y, type, colour, 1);
}

// Rain and snow fall over the whole width of the room from just above it.
void Weather(int ps, bool snow, int s, uint32_t colour, float f)
{
    // Particles per call; steady rain or snow takes repeated calls.
    static const int kRainCount[3] = {2, 5, 9}, kSnowCount[3] = {1, 3, 7};
    const EffectRun run = Run();
    const float width = run.width, height = run.height;
    const int type = snow ? g_Particles.effects.snow : g_Particles.effects.rain;
    if (snow) {
        ParticleType_Shape(type, PT_SHAPE_SNOW);
        ParticleType_Size(type, 0.1f, 0.25f, 0, 0);
        ParticleType_Alpha1(type, 0.6f);
        AnyOrientation(type);
        ParticleType_Speed(type, 2.5f * f, 3 * f, 0, 0);
        ParticleType_Direction(type, 240, 300, 0, 20);
        // The life grows with the room so that flakes reach the floor. In a room 480 high they
        // live 240 steps at factor 1; the slowest, falling at 240 degrees, drops about 520 pixels
        // before any wiggle, more than the 510 from its highest start.
        ParticleType_Life(type, Life(height * 0.5f, f), Life(height * 0.5f, f));
    } else {
        ParticleType_Shape(type, PT_SHAPE_LINE);
        ParticleType_Size(type, 0.2f, 0.3f, 0, 0);
        ParticleType_Orientation(type, 0, 0, 0, 0, true);  // drawn along the direction
        ParticleType_Speed(type, 7 * f, 7 * f, 0, 0);
        ParticleType_Direction(type, 260, 260, 0, 0);
        ParticleType_Alpha1(type, 0.4f);
        ParticleType_Life(type, Life(height * 0.2f, f), Life(height * 0.2f, f));
    }
    const int count = snow ? kSnowCount[s] : kRainCount[s];
    for (int i = 0; i < count; ++i) {
        // In a room 640 wide, rain starts between 0 and 768 because it drifts left as it falls;
        // snow drifts both ways and starts between -60 and 708.
        const float px = static_cast<float>(fKVRandom(1)) * 1.2f * width - (snow ? 60 : 0);
        const float py = static_cast<float>(fKVRandom(20)) - 30;
        Burst(ps, px, py, type, colour, 1);
    }
}

}  // namespace

// Returning the old provider lets a caller put it back afterwards.
EffectRunProvider Effect_SetRunProvider(EffectRunProvider provider)
{
    EffectRunProvider previous = g_RunProvider;
    g_RunProvider = provider;
    return previous;
}

// The result is above 0 and at most 1, so Life can divide by it. An fps of 0, as before the first
// whole second, ends at the first test and is never a divisor.
float Speed_Factor()
{
    const EffectRun run = Run();
    const int r = run.speed, p = run.fps;
    if (r <= 30 || p <= 30) return 1;
    // While the game nearly keeps its pace the room speed counts: 60 at 58 fps gives 0.5. When it
    // lags, the real frame rate does: 60 at 40 fps gives 0.75.
    if (static_cast<float>(r) / static_cast<float>(p) < 1.2f) return 30.0f / static_cast<float>(r);
    return 30.0f / static_cast<float>(p);
}

void Effect_Create(bool below, int kind, float x, float y, int size, uint32_t colour)
{
    // Comes before the check of the kind, so even an unknown kind creates the systems and types.
    MakeSystemsAndTypes();
    if (kind < 0 || kind >= EF_COUNT) return;
    const ParticleEffectState& e = g_Particles.effects;
    const int ps = below ? e.psBelow : e.psAbove;
    const int s = size == 0 || size == 2 ? size : 1;
    const float f = Speed_Factor();
    switch (kind) {
    case EF_EXPLOSION: Explosion(ps, x, y, s, colour, f); break;
    case EF_RING: Ring(ps, x, y, false, s, colour, f); break;
    case EF_ELLIPSE: Ring(ps, x, y, true, s, colour, f); break;
    case EF_FIREWORK: Firework(ps, x, y, s, colour, f); break;
    case EF_SMOKE: Smoke(ps, x, y, s, colour, f, false); break;
    case EF_SMOKEUP: Smoke(ps, x, y, s, colour, f, true); break;
    case EF_STAR: Glint(ps, x, y, e.star[s], PT_SHAPE_STAR, s, colour, f); break;
    case EF_SPARK: Glint(ps, x, y, e.spark[s], PT_SHAPE_SPARK, s, colour, f); break;
    case EF_FLARE: Glint(ps, x, y, e.flare[s], PT_SHAPE_FLARE, s, colour, f); break;
    case EF_CLOUD: Cloud(ps, x, y, s, colour, f); break;
    case EF_RAIN: Weather(ps, false, s, colour, f); break;
    case EF_SNOW: Weather(ps, true, s, colour, f); break;
    default: break;
    }
}

// Only the particles go; the systems and types stay for the next effect.
void Effect_Clear()
{
    ParticleSystem_Particles_Clear(g_Particles.effects.psBelow);
    ParticleSystem_Particles_Clear(g_Particles.effects.psAbove);
}
