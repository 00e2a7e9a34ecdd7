// One step of a particle system: life (ageing, death and the particles spawned on death
// and on each step), motion under speed, gravity, attractors and wiggles, the deflector,
// changer and destroyer regions, size, colour and alpha, then the emitters' streams.
#include "foundation/random.h"
#include "particles/particle_system.h"
#include "particles/particle_tables.h"

#include <algorithm>
#include <cmath>

namespace {

// Live particles move down over dead ones, keeping their order.
void Compact(std::vector<RParticle>& particles)
{
    size_t kept = 0;
    for (size_t i = 0; i < particles.size(); ++i) {
        if (!particles[i].alive) continue;
        if (kept != i) particles[kept] = particles[i];
        ++kept;
    }
    particles.resize(kept);
}

// True with chance 1/n for a negative count -n.
bool OneChanceIn(int negativeCount)
{
    return static_cast<int64_t>(-static_cast<double>(negativeCount) * fKVRandom(1)) == 0;
}

void HandleLife(int ind, RParticleSystem& s)
{
    // Particles spawned in this pass are appended and visited by it too; the system's
    // bound on its particles ends chains of types that spawn themselves.
    for (size_t i = 0; i < s.particles.size(); ++i) {
        RParticle& p = s.particles[i];
        const RParticleType& t = Particle_TypeOf(p.type);
        const float x = p.x, y = p.y;
        ++p.age;
        if (p.age >= p.life) {
            p.alive = false;
            const int n = t.deathNumber;
            if (n > 0)
                ParticleSystem_Particles_Create(ind, x, y, t.deathType, n);
            else if (n < 0 && OneChanceIn(n))
                ParticleSystem_Particles_Create(ind, x, y, t.deathType, 1);
        } else {
            int m = t.stepNumber;
            if (m < 0) m = OneChanceIn(m) ? 1 : 0;
            if (m > 0) ParticleSystem_Particles_Create(ind, x, y, t.stepType, m);
        }
    }
    Compact(s.particles);
}

void HandleMotion(RParticleSystem& s)
{
    const bool attractors = !s.attractors.empty();
    for (RParticle& p : s.particles) {
        const RParticleType& t = Particle_TypeOf(p.type);
        p.xPrevious = p.x;
        p.yPrevious = p.y;
        p.speed = std::max(0.0f, p.speed + t.speedIncr);
        p.direction += t.dirIncr;
        p.angle += t.angIncr;
        float ox = 0, oy = 0;
        if (t.gravAmount != 0 || attractors) {
            float vx = p.speed * std::cos(p.direction * kParticleDegToRad);
            float vy = -p.speed * std::sin(p.direction * kParticleDegToRad);
            if (t.gravAmount != 0) {
                vx += t.gravAmount * std::cos(t.gravDir * kParticleDegToRad);
                vy -= t.gravAmount * std::sin(t.gravDir * kParticleDegToRad);
            }
            for (const RParticleAttractor& a : s.attractors) {
                if (!a.created) continue;
                const float dx = a.x - p.x, dy = a.y - p.y;
                const float d = std::sqrt(dx * dx + dy * dy);
                if (d > a.distance || d == 0 || a.force == 0 || a.distance == 0) continue;
                float fx = dx * a.force / d, fy = dy * a.force / d;
                if (a.kind == PS_FORCE_LINEAR || a.kind == PS_FORCE_QUADRATIC) {
                    float k = (a.distance - d) / a.distance;
                    if (a.kind == PS_FORCE_QUADRATIC) k *= k;
                    fx *= k, fy *= k;
                }
                if (a.additive)
                    vx += fx, vy += fy;
                else
                    ox += fx, oy += fy;
            }
            Vector_To_Direction(vx, vy, p.direction, p.speed);
        }
        const float w1 = Particle_Wave(static_cast<float>((p.age + 3 * p.seed) % 24) / 6);
        const float w2 = Particle_Wave(static_cast<float>((p.age + 4 * p.seed) % 20) / 5);
        const float a = (p.direction + w1 * t.dirWiggle) * kParticleDegToRad;
        const float speed = p.speed + w2 * t.speedWiggle;
        p.x = p.x + speed * std::cos(a) + ox;
        p.y = p.y - speed * std::sin(a) + oy;
    }
}

// A region of a deflector, changer or destroyer; one with no width or height is off.
template <typename T>
bool RegionOn(const T& region)
{
    return region.created && region.xMin < region.xMax && region.yMin < region.yMax;
}

template <typename T>
bool InRectangle(const T& r, const RParticle& p)
{
    return p.x >= r.xMin && p.x <= r.xMax && p.y >= r.yMin && p.y <= r.yMax;
}

// Whether a particle inside the region's rectangle lies in its ellipse or diamond (a
// rectangle holds all of them).
template <typename T>
bool InShape(const T& r, const RParticle& p, int shape)
{
    const float nx = 2 * (p.x - (r.xMin + r.xMax) / 2) / (r.xMax - r.xMin);
    const float ny = 2 * (p.y - (r.yMin + r.yMax) / 2) / (r.yMax - r.yMin);
    if (shape == PS_SHAPE_ELLIPSE) return nx * nx + ny * ny <= 1;
    if (shape == PS_SHAPE_DIAMOND) return std::fabs(nx) + std::fabs(ny) <= 1;
    return true;
}

void HandleDeflectors(RParticleSystem& s)
{
    for (const RParticleDeflector& d : s.deflectors) {
        if (!RegionOn(d)) continue;
        for (RParticle& p : s.particles) {
            if (!InRectangle(d, p)) continue;
            if (d.kind == PS_DEFLECT_HORIZONTAL) {
                p.direction = 180 - p.direction;
                if (p.direction < 0) p.direction += 360;
                p.x = p.xPrevious - (p.x - p.xPrevious);
            } else {
                p.direction = 360 - p.direction;
                p.y = p.yPrevious - (p.y - p.yPrevious);
            }
            p.speed = std::max(0.0f, p.speed - d.friction);
        }
    }
}

void HandleChangers(RParticleSystem& s)
{
    for (const RParticleChanger& c : s.changers) {
        if (!RegionOn(c)) continue;
        for (RParticle& p : s.particles) {
            if (!InRectangle(c, p) || !InShape(c, p, c.shape) || p.type != c.typeFrom) continue;
            // A scratch particle of the new type (all zero when that type does not exist).
            RParticle made;
            CreateParticle(p.x, p.y, c.typeTo, made);
            p.type = made.type;
            if (c.kind == PS_CHANGE_SHAPE) {
                p.colour = made.colour;
                p.alpha = made.alpha;
                p.size = made.size;
                p.frameOffset = made.frameOffset;
                p.angle = made.angle;
            } else if (c.kind == PS_CHANGE_ALL) {
                p = made;
            } else {
                p.speed = made.speed;
                p.direction = made.direction;
            }
        }
    }
}

void HandleDestroyers(RParticleSystem& s)
{
    for (const RParticleDestroyer& d : s.destroyers) {
        if (!RegionOn(d) || d.shape == PS_SHAPE_LINE) continue;
        for (RParticle& p : s.particles)
            if (InRectangle(d, p) && InShape(d, p, d.shape)) p.alive = false;
    }
    Compact(s.particles);
}

void HandleShape(RParticleSystem& s)
{
    for (RParticle& p : s.particles) {
        const RParticleType& t = Particle_TypeOf(p.type);
        p.size = std::max(0.0f, p.size + t.sizeIncr);
        Compute_Color(p);
        const float lived = p.life > 0 ? 2 * static_cast<float>(p.age) / static_cast<float>(p.life) : 1;
        p.alpha = lived < 1 ? (1 - lived) * t.alpha[0] + lived * t.alpha[1]
                            : (2 - lived) * t.alpha[1] + (lived - 1) * t.alpha[2];
    }
}

}  // namespace

void ParticleSystem_Update(int ind)
{
    RParticleSystem* s = Particle_SystemAt(ind);
    if (s == nullptr) return;
    HandleLife(ind, *s);
    HandleMotion(*s);
    if (!s->deflectors.empty()) HandleDeflectors(*s);
    if (!s->changers.empty()) HandleChangers(*s);
    if (!s->destroyers.empty()) HandleDestroyers(*s);
    HandleShape(*s);
    // Streams: particles released here are drawn with their creation values this step.
    for (size_t i = 0; i < s->emitters.size(); ++i) {
        const RParticleEmitter& e = s->emitters[i];
        if (e.created && e.number != 0) ParticleSystem_Emitter_Burst(ind, static_cast<int>(i), e.type, e.number);
    }
}

void ParticleSystem_UpdateAll()
{
    for (size_t i = 0; i < g_Particles.systems.size(); ++i) {
        const RParticleSystem& s = *g_Particles.systems[i];
        if (s.created && s.automaticUpdate) ParticleSystem_Update(static_cast<int>(i));
    }
}
