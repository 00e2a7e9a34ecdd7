// Drawing particle systems: each particle as a sprite frame or one of the 14 built-in
// shape textures, tinted, scaled, turned and blended additively where its type asks;
// and the depths through which the room drawer merges the systems with its instances.
#include "gamedata/sprite.h"
#include "graphics/render_device.h"
#include "graphics/graphics.h"
#include "graphics/graphics_3d.h"
#include "graphics/rom_disk.h"
#include "particles/particle_system.h"
#include "particles/particle_tables.h"

#include <algorithm>
#include <cmath>

namespace {

// The shape textures, shape k in slot k (slot 14 stays empty). They belong to the
// drawing device, not to the game, so a reset of the particle state keeps them.
Texture* g_ParticleTextures[15] = {};

constexpr float kNoDepth = -1e9f;

// Whether the system draws with the room at the depth.
bool DrawsAt(const RParticleSystem& s, float depth)
{
    return std::fabs(static_cast<double>(s.depth) - static_cast<double>(depth)) < static_cast<double>(0.01f);
}

// The six corners of a shape particle, two triangles.
void DrawShape(Texture* texture, const RParticle& p, const RParticleType& t, float sx, float sy, float angle,
               float size)
{
    const float hx = 32 * t.xScale * size, hy = 32 * t.yScale * size;
    // The centre sits on whole pixels, so a shape looks the same wherever it moves.
    const float cx = std::trunc(p.x + sx), cy = std::trunc(p.y + sy);
    const float a = p.alpha * 255;
    const uint32_t alpha = !(a > 0) ? 0 : a >= 255 ? 255 : static_cast<uint32_t>(a);
    const uint32_t colour = alpha << 24 | (p.colour & 0xFFFFFF);
    struct Corner {
        float dx, dy, u, v;
    };
    const Corner corners[6] = {{-hx, -hy, 0, 0}, {hx, -hy, 1, 0}, {hx, hy, 1, 1},
                               {hx, hy, 1, 1},   {-hx, hy, 0, 1}, {-hx, -hy, 0, 0}};
    const bool turned = std::fabs(angle) >= 0.01f;
    const float c = turned ? std::cos(angle * 0.017453292f) : 1, s = turned ? std::sin(angle * 0.017453292f) : 0;
    auto* v =
        static_cast<SVertex_Float*>(Graphics::AllocVerts(ePrimType_TriangleList, texture, sizeof(SVertex_Float), 6));
    for (const Corner& k : corners)
        *v++ = {cx + k.dx * c + k.dy * s, cy - k.dx * s + k.dy * c, g_3D.GR_Depth, colour, k.u, k.v};
}

// Draws the particles from index first, moving by step, up to but not including end;
// the first particle that cannot be drawn ends the drawing.
void DrawParticles(const RParticleSystem& system, int first, int end, int step)
{
    bool additive = false;
    for (int i = first; i != end; i += step) {
        const RParticle& p = system.particles[static_cast<size_t>(i)];
        const RParticleType& t = Particle_TypeOf(p.type);
        if (p.life <= 0) break;
        const CSprite* sprite = nullptr;
        Texture* texture = nullptr;
        int frame = p.frameOffset;
        if (Sprite_Exists(t.sprite)) {
            sprite = Sprite_Data(t.sprite);
            const int frames = sprite->GetCount();
            if (frames <= 0) break;
            if (t.animate) frame += t.stretch ? static_cast<int>(int64_t{frames} * p.age / p.life) : p.age;
        } else {
            if (t.shape < 0 || t.shape >= PT_SHAPE_COUNT || g_ParticleTextures[t.shape] == nullptr) break;
            texture = g_ParticleTextures[t.shape];
        }
        const float w1 = Particle_Wave(static_cast<float>((p.age + 2 * p.seed) % 16) * 0.25f);
        const float w2 = Particle_Wave(static_cast<float>((p.age + p.seed) % 16) * 0.25f);
        const float angle = p.angle + (t.angRelative ? p.direction : 0) + w1 * t.angWiggle;
        const float size = p.size + w2 * t.sizeWiggle;
        if (t.additive != additive) {
            additive = t.additive;
            GR_Device_Set_Blend(additive ? 1 : 0);
        }
        if (sprite != nullptr)
            sprite->Draw(frame, p.x + system.x, p.y + system.y, t.xScale * size, t.yScale * size, angle, p.colour,
                         p.alpha);
        else
            DrawShape(texture, p, t, system.x, system.y, angle, size);
    }
    GR_Device_Set_Blend(0);
}

}  // namespace

void Part_CreateTextures()
{
    for (int k = 0; k < PT_SHAPE_COUNT; ++k)
        if (g_ParticleTextures[k] == nullptr) g_ParticleTextures[k] = RomDisk::LoadTexture(k + 1);
}

void Part_FreeTextures()
{
    for (Texture*& texture : g_ParticleTextures) {
        if (texture != nullptr) Graphics::FreeTexture(texture);
        texture = nullptr;
    }
}

void ParticleSystem_Draw(int ind)
{
    const RParticleSystem* s = Particle_SystemAt(ind);
    if (s == nullptr) return;
    const bool interpolation = GR_Device_Get_Texture_Interpolation();
    const int count = static_cast<int>(s->particles.size());
    if (s->drawOldToNew)
        DrawParticles(*s, 0, count, 1);
    else
        DrawParticles(*s, count - 1, -1, -1);
    GR_Device_Set_Texture_Interpolation(interpolation);
}

float ParticleSystem_LargestDepth()
{
    float largest = kNoDepth;
    for (const auto& s : g_Particles.systems)
        if (s->created && s->automaticDraw && s->depth > largest) largest = s->depth;
    return largest;
}

float ParticleSystem_NextDepth(float d)
{
    float next = kNoDepth;
    for (const auto& s : g_Particles.systems)
        if (s->created && s->automaticDraw && s->depth < d && s->depth > next) next = s->depth;
    return next;
}

void ParticleSystem_DrawDepth(float d)
{
    for (size_t i = 0; i < g_Particles.systems.size(); ++i) {
        const RParticleSystem& s = *g_Particles.systems[i];
        if (s.created && s.automaticDraw && DrawsAt(s, d)) ParticleSystem_Draw(static_cast<int>(i));
    }
}
