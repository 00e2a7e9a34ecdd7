// The particle engine's state with its reset, start-up and shut-down, and the routines
// that make particles: the random helper with its three distributions, the colour rules
// and the creation of one particle. Every random draw comes from the generator the
// scripts share, in a fixed order, so a seeded game sees the same sequence every run.
#include "foundation/console.h"
#include "foundation/random.h"
#include "graphics/colour.h"
#include "particles/particle_effect.h"
#include "particles/particle_system.h"
#include "particles/particle_tables.h"
#include "script/builtin_args.h"

#include <algorithm>
#include <cmath>

// Systems are held by pointer and keep their address when the table grows. Types are stored in the
// vector itself, so a reference to one may not outlive the creation of another.
ParticleState g_Particles;

// The effect ids must go together with the tables, or they would name slots that no longer exist
// or that later belong to something else.
void ParticleState::Reset()
{
    types.clear();
    systems.clear();
    effects = ParticleEffectState{};
}

void INITIALIZE_Particle_Main() { g_Particles.Reset(); }

// The shape textures are not part of g_Particles, so the reset does not free them.
void FINALIZE_Particle_Main()
{
    g_Particles.Reset();
    Part_FreeTextures();
}

float MyRandom(float min, float max, int distribution)
{
    const float range = max - min;
    // An empty or reversed range, or a NaN, gives min and uses no random draw, so a type's
    // settings affect how far the shared generator advances.
    if (!(range > 0)) return min;
    if (distribution != PS_DISTR_GAUSSIAN && distribution != PS_DISTR_INVGAUSSIAN)
        return min + range * static_cast<float>(fKVRandom(1));
    // A bell over [-3, 3) by rejection.
    float x, p, q;
    // Each try takes two draws and keeps x with probability p: always near 0, but only about one
    // time in seven at x = 2. The number of draws therefore varies.
    do {
        x = (static_cast<float>(fKVRandom(1)) - 0.5f) * 6.0f;
        p = std::exp(-x * x / 2);
        q = static_cast<float>(fKVRandom(1));
    } while (!(p > q));
    if (distribution == PS_DISTR_GAUSSIAN) return (x + 3) * 0.16666667f * range + min;
    // The two halves of the bell swapped: the ends of the range are the most likely.
    if (x < 0) x += 6;
    // An x of -0.1 becomes 5.9 and lands at 98% of the range, while 0.1 lands at 2%.
    return x * 0.16666667f * range + min;
}

// Turns a vector with y pointing down into counter-clockwise degrees: (1, -1) gives 45 and (0, 1)
// gives 270. A zero vector gives direction 90 and length 0.
void Vector_To_Direction(float x, float y, float& direction, float& length)
{
    if (x == 0) {
        direction = y > 0 ? 270 : 90;
    } else {
        const float a = std::atan2(y, x) * 180 / 3.1415927f;
        direction = a <= 0 ? -a : 360 - a;
        // For a tiny positive a, 360 - a rounds to 360; this brings it back to 0.
        direction -= 360 * std::floor(direction / 360);
    }
    length = std::sqrt(x * x + y * y);
}

// At age 0 this picks the starting colour. Later only the two- and three-colour modes change it;
// the random modes keep what they drew at birth.
void Compute_Color(RParticle& p)
{
    const RParticleType& t = Particle_TypeOf(p.type);
    const uint32_t* c = t.colour;
    auto channel = [&](int pair) {
        return Trunc_Int32(MyRandom(static_cast<float>(c[pair]), static_cast<float>(c[pair + 1]), 0));
    };
    // The test of the life also protects the division below from zero.
    if (p.age < 1 || p.life < 1) {
        switch (t.colourMode) {
        case PT_COLOUR_RGB: {
            // Separate initialisers fix the order of the draws; as arguments of one call their
            // order would be unspecified.
            const int r = channel(0), g = channel(2), b = channel(4);
            p.colour = Color_RGBToColor(Color_RGB(r, g, b));
            break;
        }
        case PT_COLOUR_HSV: {
            const int h = channel(0), s = channel(2), v = channel(4);
            p.colour = Color_HSVToColor(Color_HSV(h, s, v));
            break;
        }
        case PT_COLOUR_MIX: p.colour = Color_Merge(c[0], c[1], static_cast<float>(fKVRandom(1))); break;
        case PT_COLOUR_ONE:
        case PT_COLOUR_TWO:
        case PT_COLOUR_THREE: p.colour = c[0]; break;
        default: break;
        }
        return;
    }
    const float lived = static_cast<float>(p.age) / static_cast<float>(p.life);
    if (t.colourMode == PT_COLOUR_TWO) {
        p.colour = Color_Merge(c[0], c[1], std::min(1.0f, lived));
    } else if (t.colourMode == PT_COLOUR_THREE) {
        // A quarter of the life gives s = 0.5, halfway from the first colour to the second; three
        // quarters give 1.5, halfway from the second to the third.
        const float s = std::min(2.0f, 2 * lived);
        p.colour = s < 1 ? Color_Merge(c[0], c[1], s) : Color_Merge(c[1], c[2], s - 1);
    }
}

// An unknown type leaves p untouched. The order of the draws below is part of the behaviour of a
// seeded game.
void CreateParticle(float x, float y, int type, RParticle& p)
{
    const RParticleType* t = Particle_TypeAt(type);
    if (t == nullptr) return;
    p.alive = true;
    p.type = type;
    p.x = p.xPrevious = x;
    p.y = p.yPrevious = y;
    p.speed = MyRandom(t->speedMin, t->speedMax, 0);
    p.direction = MyRandom(t->dirMin, t->dirMax, 0);
    p.angle = MyRandom(t->angMin, t->angMax, 0);
    p.life = Trunc_Int32(MyRandom(static_cast<float>(t->lifeMin), static_cast<float>(t->lifeMax), 0));
    p.age = 0;
    // Needs the type, life and age set above.
    Compute_Color(p);
    p.alpha = t->alpha[0];
    p.size = MyRandom(t->sizeMin, t->sizeMax, 0);
    p.frameOffset = t->randomStart ? static_cast<int>(KVRandom(10000)) : 0;
    p.seed = static_cast<int>(KVRandom(100000));
}

int Particle_Append(int ind, RParticleSystem& system, float x, float y, int type, int number, const uint32_t* colour)
{
    std::vector<RParticle>& particles = system.particles;
    int made = 0;
    for (; made < number; ++made) {
        // Dead particles count too until they are compacted away.
        if (particles.size() >= kMaxSystemParticles) {
            if (!system.reportedFull)
                dbg_csol->Output("Particle system %d holds %d particles: no more are created\n", ind,
                                 static_cast<int>(kMaxSystemParticles));
            system.reportedFull = true;
            break;
        }
        // May move all records, so no reference or pointer into particles, colour included, may be
        // held across it.
        particles.emplace_back();
        CreateParticle(x, y, type, particles.back());
        // Replaces the colour only after creation, so the draws for the type's own colour still
        // take place.
        if (colour != nullptr) particles.back().colour = *colour;
    }
    return made;
}
