// The particle system table, a system's settings and particles, and its five kinds of
// helper (emitters with their bursts, attractors, destroyers, deflectors and changers).
#include "foundation/console.h"
#include "foundation/random.h"
#include "particles/particle_system.h"
#include "particles/particle_tables.h"

#include <algorithm>
#include <cmath>

// Maps integer indexes to records in g_Particles.systems. This lookup answers null for an index
// out of range or a slot given up, which is what makes the setters below do nothing for a missing
// system. Systems are held by pointer, so a growing table leaves their addresses alone, while
// helpers sit by value in vectors inside their system. The helper kinds share one set of
// templates, told apart by a pointer to the list. Attractors, destroyers, deflectors and changers
// only hold settings here and act when ParticleSystem_Update runs; direct creation and emitter
// bursts both end in Particle_Append.
RParticleSystem* Particle_SystemAt(int ind)
{
    if (ind < 0 || static_cast<size_t>(ind) >= g_Particles.systems.size()) return nullptr;
    RParticleSystem* system = g_Particles.systems[static_cast<size_t>(ind)].get();
    return system->created ? system : nullptr;
}

// Takes the lowest slot given up before growing the table: with 0 and 2 in use, the next index is
// 1. An index kept after its system was destroyed can therefore come to name a newer system.
int ParticleSystem_Create()
{
    auto& systems = g_Particles.systems;
    size_t slot = 0;
    while (slot < systems.size() && systems[slot]->created) ++slot;
    if (slot == systems.size()) systems.push_back(std::make_unique<RParticleSystem>());
    *systems[slot] = RParticleSystem{};
    // Must follow the reset, which overwrites the whole record, this flag included.
    systems[slot]->created = true;
    return static_cast<int>(slot);
}

bool ParticleSystem_Exists(int ind) { return Particle_SystemAt(ind) != nullptr; }

void ParticleSystem_Clear(int ind)
{
    if (RParticleSystem* s = Particle_SystemAt(ind)) {
        // Carried across the reset so that a system already reported as full is not reported again
        // after a clear. Destroying and creating it again does start afresh.
        const bool reportedFull = s->reportedFull;
        *s = RParticleSystem{};
        s->created = true;
        s->reportedFull = reportedFull;
    }
}

// Resets the record but leaves the slot in the table, so the indexes of other systems do not
// shift.
void ParticleSystem_Destroy(int ind)
{
    if (RParticleSystem* s = Particle_SystemAt(ind)) *s = RParticleSystem{};
}

// Unlike single destroys, this drops the slots too, so numbering starts again from 0.
void ParticleSystem_DestroyAll() { g_Particles.systems.clear(); }

void ParticleSystem_DrawOrder(int ind, bool oldToNew)
{
    if (RParticleSystem* s = Particle_SystemAt(ind)) s->drawOldToNew = oldToNew;
}

void ParticleSystem_Depth(int ind, float depth)
{
    if (RParticleSystem* s = Particle_SystemAt(ind)) s->depth = depth;
}

// The step never reads this position, and the coordinates already stored in particles are left as
// they are.
void ParticleSystem_Position(int ind, float x, float y)
{
    if (RParticleSystem* s = Particle_SystemAt(ind)) s->x = x, s->y = y;
}

// Switching this off only makes ParticleSystem_UpdateAll pass the system by; a direct
// ParticleSystem_Update still steps it.
void ParticleSystem_AutomaticUpdate(int ind, bool on)
{
    if (RParticleSystem* s = Particle_SystemAt(ind)) s->automaticUpdate = on;
}

void ParticleSystem_AutomaticDraw(int ind, bool on)
{
    if (RParticleSystem* s = Particle_SystemAt(ind)) s->automaticDraw = on;
}

// ---- particles

namespace {

// The system, or null after saying on the console that it does not exist.
RParticleSystem* SystemToCreateIn(int ind)
{
    RParticleSystem* s = Particle_SystemAt(ind);
    if (s == nullptr) dbg_csol->Output("part_particles_create :: particle system does not exist!");
    return s;
}

// Whether the type exists; says so on the console when it does not.
bool TypeToCreate(int type)
{
    if (ParticleType_Exists(type)) return true;
    dbg_csol->Output("part_particles_create :: particle type does not exist!");
    return false;
}

// Checks the system before the type, so a call with both missing gives one console message, not
// two. A null colour leaves the particles with the colour of their type.
void CreateParticles(int ind, float x, float y, int type, int number, const uint32_t* colour)
{
    RParticleSystem* s = SystemToCreateIn(ind);
    if (s == nullptr || !TypeToCreate(type)) return;
    Particle_Append(ind, *s, x, y, type, number, colour);
}

}  // namespace

void ParticleSystem_Particles_Create(int ind, float x, float y, int type, int number)
{
    CreateParticles(ind, x, y, type, number, nullptr);
}

void ParticleSystem_Particles_Create_Color(int ind, float x, float y, int type, uint32_t colour, int number)
{
    CreateParticles(ind, x, y, type, number, &colour);
}

void ParticleSystem_Particles_Clear(int ind)
{
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    if (RParticleSystem* s = Particle_SystemAt(ind)) std::vector<RParticle>().swap(s->particles);
}

// Counts the list as it stands. The step compacts away the particles it kills, so between steps
// this is the number of live ones.
int ParticleSystem_Particles_Count(int ind)
{
    const RParticleSystem* s = Particle_SystemAt(ind);
    return s ? static_cast<int>(s->particles.size()) : 0;
}

// ---- helpers: the five kinds share their table discipline

namespace {

// A pointer to one of the vectors in RParticleSystem. Passing it to the templates below picks the
// list and lets the compiler deduce the helper type.
template <typename T>
using HelperList = std::vector<T> RParticleSystem::*;

// The helper in use at the index, or null when the system, the slot or its created flag is
// missing. The result points into a vector, so it must not be held across a create or a
// destroy-all on the same list.
template <typename T>
T* HelperAt(int ps, int index, HelperList<T> list)
{
    RParticleSystem* s = Particle_SystemAt(ps);
    if (s == nullptr) return nullptr;
    std::vector<T>& helpers = s->*list;
    if (index < 0 || static_cast<size_t>(index) >= helpers.size()) return nullptr;
    T& helper = helpers[static_cast<size_t>(index)];
    return helper.created ? &helper : nullptr;
}

// The lowest free slot of the list (a new one when all are in use), cleared; -1 for a
// missing system.
template <typename T>
int HelperCreate(int ps, HelperList<T> list)
{
    RParticleSystem* s = Particle_SystemAt(ps);
    if (s == nullptr) return -1;
    std::vector<T>& helpers = s->*list;
    size_t slot = 0;
    while (slot < helpers.size() && helpers[slot].created) ++slot;
    if (slot == helpers.size()) helpers.emplace_back();
    // Nothing else here touches the created flag, so a reused slot relies on Clear to put it back
    // in use.
    helpers[slot].Clear();
    return static_cast<int>(slot);
}

template <typename T>
void HelperClear(int ps, int index, HelperList<T> list)
{
    if (T* helper = HelperAt(ps, index, list)) helper->Clear();
}

// The record stays for the next create.
template <typename T>
void HelperDestroy(int ps, int index, HelperList<T> list)
{
    // Nothing is erased from the vector, because that would renumber the helpers behind this one.
    if (T* helper = HelperAt(ps, index, list)) helper->created = false;
}

// Releases the list with its memory; the next helper created gets index 0 again.
template <typename T>
void HelperDestroyAll(int ps, HelperList<T> list)
{
    if (RParticleSystem* s = Particle_SystemAt(ps)) std::vector<T>().swap(s->*list);
}

// The caller passes a helper that is not null. Bounds are stored unsorted: the step treats a
// deflector, changer or destroyer with xMin >= xMax or yMin >= yMax as off, while an emitter still
// interpolates between them, so xMin 10, xMax 0 and fx 0.25 give x = 7.5.
template <typename T>
void SetRegion(T* helper, float xmin, float xmax, float ymin, float ymax)
{
    helper->xMin = xmin, helper->xMax = xmax, helper->yMin = ymin, helper->yMax = ymax;
}

constexpr HelperList<RParticleEmitter> kEmitters = &RParticleSystem::emitters;
constexpr HelperList<RParticleAttractor> kAttractors = &RParticleSystem::attractors;
constexpr HelperList<RParticleDestroyer> kDestroyers = &RParticleSystem::destroyers;
constexpr HelperList<RParticleDeflector> kDeflectors = &RParticleSystem::deflectors;
constexpr HelperList<RParticleChanger> kChangers = &RParticleSystem::changers;

}  // namespace

int ParticleSystem_Emitter_Create(int ps) { return HelperCreate(ps, kEmitters); }
bool ParticleSystem_Emitter_Exists(int ps, int em) { return HelperAt(ps, em, kEmitters) != nullptr; }
void ParticleSystem_Emitter_Clear(int ps, int em) { HelperClear(ps, em, kEmitters); }
void ParticleSystem_Emitter_Destroy(int ps, int em) { HelperDestroy(ps, em, kEmitters); }
void ParticleSystem_Emitter_DestroyAll(int ps) { HelperDestroyAll(ps, kEmitters); }

void ParticleSystem_Emitter_Region(int ps, int em, float xmin, float xmax, float ymin, float ymax, int shape,
                                   int distribution)
{
    if (RParticleEmitter* e = HelperAt(ps, em, kEmitters)) {
        SetRegion(e, xmin, xmax, ymin, ymax);
        e->shape = shape;
        e->distribution = distribution;
    }
}

// Only stores the request; ParticleSystem_Update passes it to ParticleSystem_Emitter_Burst at the
// end of each step. A number of 0 stops the stream, and a negative one is a chance, as for a
// burst. The type is not checked until particles are released.
void ParticleSystem_Emitter_Stream(int ps, int em, int type, int number)
{
    if (RParticleEmitter* e = HelperAt(ps, em, kEmitters)) e->type = type, e->number = number;
}

void ParticleSystem_Emitter_Burst(int ps, int em, int type, int number)
{
    const RParticleEmitter* found = HelperAt(ps, em, kEmitters);
    if (found == nullptr) return;
    // Works on a copy, so the loop does not depend on the emitter's slot staying in place.
    const RParticleEmitter e = *found;
    // Needs no null test, since HelperAt has just found this system.
    RParticleSystem& s = *Particle_SystemAt(ps);
    if (number < 0) {
        // One particle with chance 1/n.
        if (KVRandom(number) != 0) return;
        number = 1;
    }
    // The number cannot be negative by now, which the cast to size_t relies on: a negative value
    // would turn into a huge one. A burst larger than a system may hold is cut to that limit,
    // which also bounds the loop.
    number = static_cast<int>(std::min<size_t>(static_cast<size_t>(number), kMaxSystemParticles));
    // Grows the list once for the whole burst, without asking for more room than the limit.
    s.particles.reserve(std::min(s.particles.size() + static_cast<size_t>(number), kMaxSystemParticles));
    for (int i = 0; i < number; ++i) {
        float fx, fy;
        // Draws a point in the unit square until it falls inside the shape. Testing before scaling
        // makes the ellipse and diamond stretch with the region.
        for (;;) {
            fx = MyRandom(0, 1, e.distribution);
            fy = MyRandom(0, 1, e.distribution);
            if (e.distribution == PS_DISTR_INVGAUSSIAN && e.shape != PS_SHAPE_LINE) {
                // One of the two coordinates linear, so that the ends are favoured along one axis only.
                const double r = fKVRandom(1);
                const float c = MyRandom(0, 1, 0);
                (r < 0.5 ? fx : fy) = c;
            }
            // Offsets from the centre, from -0.5 to 0.5, so the ellipse has radius 0.5 (0.25
            // squared). For fx = fy = 0.8 both offsets are 0.3: the ellipse takes the point
            // (0.18), the diamond rejects it (0.6) and a new pair is drawn.
            const float dx = fx - 0.5f, dy = fy - 0.5f;
            if (e.shape == PS_SHAPE_ELLIPSE && dx * dx + dy * dy > 0.25f) continue;
            if (e.shape == PS_SHAPE_DIAMOND && std::fabs(dx) + std::fabs(dy) > 0.5f) continue;
            break;
        }
        const float x = e.xMin + (e.xMax - e.xMin) * fx;
        // A line runs along the diagonal of the region.
        const float y = e.yMin + (e.yMax - e.yMin) * (e.shape == PS_SHAPE_LINE ? fx : fy);
        // Tested for each particle after its place is drawn, so a missing type gives one console
        // line per particle.
        if (!TypeToCreate(type)) continue;
        // Appends singly because each particle has its own place. An answer of 0 means the system
        // is full, so further draws would be wasted.
        if (Particle_Append(ps, s, x, y, type, 1) == 0) break;
    }
}

int ParticleSystem_Attractor_Create(int ps) { return HelperCreate(ps, kAttractors); }
bool ParticleSystem_Attractor_Exists(int ps, int at) { return HelperAt(ps, at, kAttractors) != nullptr; }
void ParticleSystem_Attractor_Clear(int ps, int at) { HelperClear(ps, at, kAttractors); }
void ParticleSystem_Attractor_Destroy(int ps, int at) { HelperDestroy(ps, at, kAttractors); }
void ParticleSystem_Attractor_DestroyAll(int ps) { HelperDestroyAll(ps, kAttractors); }

void ParticleSystem_Attractor_Position(int ps, int at, float x, float y)
{
    if (RParticleAttractor* a = HelperAt(ps, at, kAttractors)) a->x = x, a->y = y;
}

// A force or distance of 0 turns the attractor off. With force 2 and distance 100, a particle 25
// away is pulled by 1.5 for the linear kind (factor 0.75), 1.125 for the quadratic and 2
// otherwise. Additive pulls change the particle's speed and direction for good; others only shift
// its position in that step.
void ParticleSystem_Attractor_Force(int ps, int at, float force, float distance, int kind, bool additive)
{
    if (RParticleAttractor* a = HelperAt(ps, at, kAttractors)) {
        a->force = force, a->distance = distance, a->kind = kind, a->additive = additive;
    }
}

int ParticleSystem_Destroyer_Create(int ps) { return HelperCreate(ps, kDestroyers); }
bool ParticleSystem_Destroyer_Exists(int ps, int ds) { return HelperAt(ps, ds, kDestroyers) != nullptr; }
void ParticleSystem_Destroyer_Clear(int ps, int ds) { HelperClear(ps, ds, kDestroyers); }
void ParticleSystem_Destroyer_Destroy(int ps, int ds) { HelperDestroy(ps, ds, kDestroyers); }
void ParticleSystem_Destroyer_DestroyAll(int ps) { HelperDestroyAll(ps, kDestroyers); }

// The step skips a destroyer whose shape is a line. Particles it removes do not spawn their death
// particles.
void ParticleSystem_Destroyer_Region(int ps, int ds, float xmin, float xmax, float ymin, float ymax, int shape)
{
    if (RParticleDestroyer* d = HelperAt(ps, ds, kDestroyers)) {
        SetRegion(d, xmin, xmax, ymin, ymax);
        d->shape = shape;
    }
}

int ParticleSystem_Deflector_Create(int ps) { return HelperCreate(ps, kDeflectors); }
bool ParticleSystem_Deflector_Exists(int ps, int df) { return HelperAt(ps, df, kDeflectors) != nullptr; }
void ParticleSystem_Deflector_Clear(int ps, int df) { HelperClear(ps, df, kDeflectors); }
void ParticleSystem_Deflector_Destroy(int ps, int df) { HelperDestroy(ps, df, kDeflectors); }
void ParticleSystem_Deflector_DestroyAll(int ps) { HelperDestroyAll(ps, kDeflectors); }

// Takes no shape: the step deflects throughout the rectangle, edges included.
void ParticleSystem_Deflector_Region(int ps, int df, float xmin, float xmax, float ymin, float ymax)
{
    if (RParticleDeflector* d = HelperAt(ps, df, kDeflectors)) SetRegion(d, xmin, xmax, ymin, ymax);
}

// The horizontal kind turns direction 30 into 150 and mirrors the x movement; another value acts
// as vertical, turning 30 into 330 and mirroring y.
void ParticleSystem_Deflector_Kind(int ps, int df, int kind)
{
    if (RParticleDeflector* d = HelperAt(ps, df, kDeflectors)) d->kind = kind;
}

// Taken off the speed at each step that finds the particle inside, stopping at 0: speed 3 with
// friction 0.5 leaves 2.5.
void ParticleSystem_Deflector_Friction(int ps, int df, float friction)
{
    if (RParticleDeflector* d = HelperAt(ps, df, kDeflectors)) d->friction = friction;
}

int ParticleSystem_Changer_Create(int ps) { return HelperCreate(ps, kChangers); }
bool ParticleSystem_Changer_Exists(int ps, int ch) { return HelperAt(ps, ch, kChangers) != nullptr; }
void ParticleSystem_Changer_Clear(int ps, int ch) { HelperClear(ps, ch, kChangers); }
void ParticleSystem_Changer_Destroy(int ps, int ch) { HelperDestroy(ps, ch, kChangers); }
void ParticleSystem_Changer_DestroyAll(int ps) { HelperDestroyAll(ps, kChangers); }

// Shapes other than ellipse and diamond cover the full rectangle.
void ParticleSystem_Changer_Region(int ps, int ch, float xmin, float xmax, float ymin, float ymax, int shape)
{
    if (RParticleChanger* c = HelperAt(ps, ch, kChangers)) {
        SetRegion(c, xmin, xmax, ymin, ymax);
        c->shape = shape;
    }
}

// Neither type is checked here. The step compares typeFrom with the particle's type and builds a
// scratch particle of typeTo to copy from.
void ParticleSystem_Changer_Types(int ps, int ch, int typeFrom, int typeTo)
{
    if (RParticleChanger* c = HelperAt(ps, ch, kChangers)) c->typeFrom = typeFrom, c->typeTo = typeTo;
}

// Decides what the step copies from the new type: the look, the whole particle (age and life too),
// or, for other values, speed and direction. The type index changes in each case.
void ParticleSystem_Changer_Kind(int ps, int ch, int kind)
{
    if (RParticleChanger* c = HelperAt(ps, ch, kChangers)) c->kind = kind;
}
