// The particle type table and the settings of a type.
#include "particles/particle_system.h"
#include "particles/particle_tables.h"

#include <initializer_list>

// Keeps the settings that particles read by type index. Setters go through Particle_TypeAt and do
// nothing for a type not in use, while the step reads through Particle_TypeOf, which always yields
// a record, so particles outlive their type. Records sit by value in a vector, so a pointer or
// reference to one does not survive the table growing. Clearing a type restores defaults but keeps
// its last three colour words and marks it in use, which creation relies on and destruction has to
// undo.
void RParticleType::Clear()
{
    const uint32_t c4 = colour[3], c5 = colour[4], c6 = colour[5];
    *this = RParticleType{};
    created = true;
    colour[3] = c4, colour[4] = c5, colour[5] = c6;
}

RParticleType* Particle_TypeAt(int ind)
{
    if (ind < 0 || static_cast<size_t>(ind) >= g_Particles.types.size()) return nullptr;
    RParticleType& type = g_Particles.types[static_cast<size_t>(ind)];
    return type.created ? &type : nullptr;
}

const RParticleType& Particle_TypeOf(int type)
{
    // Built on first use and shared by lookups outside the table, such as those of particles left
    // after ParticleType_DestroyAll.
    static const RParticleType kDefaults = [] {
        RParticleType t;
        t.Clear();
        return t;
    }();
    if (type < 0 || static_cast<size_t>(type) >= g_Particles.types.size()) return kDefaults;
    return g_Particles.types[static_cast<size_t>(type)];
}

// Reuses the lowest slot given up. Particles still carrying that index take on the new type's
// settings from then on.
int ParticleType_Create()
{
    std::vector<RParticleType>& types = g_Particles.types;
    size_t slot = 0;
    while (slot < types.size() && types[slot].created) ++slot;
    if (slot == types.size()) types.emplace_back();
    types[slot].Clear();
    return static_cast<int>(slot);
}

bool ParticleType_Exists(int ind) { return Particle_TypeAt(ind) != nullptr; }

void ParticleType_Clear(int ind)
{
    if (RParticleType* t = Particle_TypeAt(ind)) t->Clear();
}

void ParticleType_Destroy(int ind)
{
    if (RParticleType* t = Particle_TypeAt(ind)) {
        t->Clear();
        // Must come after Clear, which sets the flag to true.
        t->created = false;
    }
}

void ParticleType_DestroyAll() { g_Particles.types.clear(); }

// A sprite of -1 means none. ParticleType_Sprite leaves the shape stored in turn.
void ParticleType_Shape(int ind, int shape)
{
    if (RParticleType* t = Particle_TypeAt(ind)) {
        t->shape = shape;
        t->sprite = -1;
    }
}

void ParticleType_Sprite(int ind, int sprite, bool animate, bool stretch, bool randomStart)
{
    if (RParticleType* t = Particle_TypeAt(ind)) {
        t->sprite = sprite;
        t->animate = animate;
        t->stretch = stretch;
        t->randomStart = randomStart;
    }
}

// The step adds incr to each particle's size and stops at 0: size 1 with incr -0.25 is gone after
// four steps.
void ParticleType_Size(int ind, float min, float max, float incr, float wiggle)
{
    if (RParticleType* t = Particle_TypeAt(ind)) {
        t->sizeMin = min, t->sizeMax = max, t->sizeIncr = incr, t->sizeWiggle = wiggle;
    }
}

void ParticleType_Scale(int ind, float xscale, float yscale)
{
    if (RParticleType* t = Particle_TypeAt(ind)) t->xScale = xscale, t->yScale = yscale;
}

// The step compares age with the life held in the particle itself, so a change here does not alter
// particles already made.
void ParticleType_Life(int ind, int min, int max)
{
    if (RParticleType* t = Particle_TypeAt(ind)) t->lifeMin = min, t->lifeMax = max;
}

// A positive number spawns that many on each step the particle survives, 0 none, and a negative
// one a single particle by chance: -4 means one step in four on average.
void ParticleType_Step(int ind, int number, int type)
{
    if (RParticleType* t = Particle_TypeAt(ind)) t->stepNumber = number, t->stepType = type;
}

// Counts as for ParticleType_Step, but applied once, when age reaches life.
void ParticleType_Death(int ind, int number, int type)
{
    if (RParticleType* t = Particle_TypeAt(ind)) t->deathNumber = number, t->deathType = type;
}

// The increment builds up in the particle's speed, never below 0, while the wiggle only alters the
// distance moved in a step: speed 2 with wiggle 0.5 moves between 1.5 and 2.5.
void ParticleType_Speed(int ind, float min, float max, float incr, float wiggle)
{
    if (RParticleType* t = Particle_TypeAt(ind)) {
        t->speedMin = min, t->speedMax = max, t->speedIncr = incr, t->speedWiggle = wiggle;
    }
}

void ParticleType_Direction(int ind, float min, float max, float incr, float wiggle)
{
    if (RParticleType* t = Particle_TypeAt(ind)) {
        t->dirMin = min, t->dirMax = max, t->dirIncr = incr, t->dirWiggle = wiggle;
    }
}

void ParticleType_Orientation(int ind, float min, float max, float incr, float wiggle, bool relative)
{
    if (RParticleType* t = Particle_TypeAt(ind)) {
        t->angMin = min, t->angMax = max, t->angIncr = incr, t->angWiggle = wiggle;
        t->angRelative = relative;
    }
}

// Added to the velocity at each step, so it accumulates. Direction is in degrees with y pointing
// down, so 270 pulls down the screen.
void ParticleType_Gravity(int ind, float amount, float direction)
{
    if (RParticleType* t = Particle_TypeAt(ind)) t->gravAmount = amount, t->gravDir = direction;
}

namespace {

// Keeps the bits without clamping: -1 becomes 0xFFFFFFFF.
uint32_t Word(int channel) { return static_cast<uint32_t>(channel); }

// Sets the colour mode and the first `count` colour words.
void SetColours(int ind, int mode, std::initializer_list<uint32_t> words)
{
    RParticleType* t = Particle_TypeAt(ind);
    if (t == nullptr) return;
    t->colourMode = mode;
    int i = 0;
    // The list must fit the colour array. Words beyond it keep their earlier values, so the mode
    // decides which ones count.
    for (uint32_t word : words) t->colour[i++] = word;
}

// The step fades from a to b over the first half of life and from b to c over the second.
void SetAlphas(int ind, float a, float b, float c)
{
    if (RParticleType* t = Particle_TypeAt(ind)) t->alpha[0] = a, t->alpha[1] = b, t->alpha[2] = c;
}

}  // namespace

void ParticleType_Color1(int ind, uint32_t c1) { SetColours(ind, PT_COLOUR_ONE, {c1}); }
void ParticleType_Color2(int ind, uint32_t c1, uint32_t c2) { SetColours(ind, PT_COLOUR_TWO, {c1, c2}); }
void ParticleType_Color3(int ind, uint32_t c1, uint32_t c2, uint32_t c3)
{
    SetColours(ind, PT_COLOUR_THREE, {c1, c2, c3});
}
void ParticleType_Color_Mix(int ind, uint32_t c1, uint32_t c2) { SetColours(ind, PT_COLOUR_MIX, {c1, c2}); }

void ParticleType_Color_RGB(int ind, int rmin, int rmax, int gmin, int gmax, int bmin, int bmax)
{
    // Minimum and maximum lie side by side per channel, in the same six words that the HSV ranges
    // use.
    SetColours(ind, PT_COLOUR_RGB, {Word(rmin), Word(rmax), Word(gmin), Word(gmax), Word(bmin), Word(bmax)});
}

void ParticleType_Color_HSV(int ind, int hmin, int hmax, int smin, int smax, int vmin, int vmax)
{
    SetColours(ind, PT_COLOUR_HSV, {Word(hmin), Word(hmax), Word(smin), Word(smax), Word(vmin), Word(vmax)});
}

void ParticleType_Alpha1(int ind, float a) { SetAlphas(ind, a, a, a); }
// The mean in the middle makes both halves one straight fade: 1 to 0 stores 1, 0.5, 0 and gives
// 0.75 at a quarter of the life.
void ParticleType_Alpha2(int ind, float a, float b) { SetAlphas(ind, a, (a + b) * 0.5f, b); }
void ParticleType_Alpha3(int ind, float a, float b, float c) { SetAlphas(ind, a, b, c); }

void ParticleType_Blend(int ind, bool additive)
{
    if (RParticleType* t = Particle_TypeAt(ind)) t->additive = additive;
}
