// The records of the particle engine (types, particles, systems and their helpers) and
// the one struct that holds all of its mutable state, with its reset.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// Built-in shapes drawn when a type has no sprite.
enum eParticleShape {
    PT_SHAPE_PIXEL = 0,
    PT_SHAPE_DISK,
    PT_SHAPE_SQUARE,
    PT_SHAPE_LINE,
    PT_SHAPE_STAR,
    PT_SHAPE_CIRCLE,
    PT_SHAPE_RING,
    PT_SHAPE_SPHERE,
    PT_SHAPE_FLARE,
    PT_SHAPE_SPARK,
    PT_SHAPE_EXPLOSION,
    PT_SHAPE_CLOUD,
    PT_SHAPE_SMOKE,
    PT_SHAPE_SNOW,
    PT_SHAPE_COUNT
};
enum eParticleDistribution { PS_DISTR_LINEAR = 0, PS_DISTR_GAUSSIAN = 1, PS_DISTR_INVGAUSSIAN = 2 };
enum eParticleRegion { PS_SHAPE_RECTANGLE = 0, PS_SHAPE_ELLIPSE = 1, PS_SHAPE_DIAMOND = 2, PS_SHAPE_LINE = 3 };
enum eParticleForce { PS_FORCE_CONSTANT = 0, PS_FORCE_LINEAR = 1, PS_FORCE_QUADRATIC = 2 };
enum eParticleDeflect { PS_DEFLECT_VERTICAL = 0, PS_DEFLECT_HORIZONTAL = 1 };
enum eParticleChange { PS_CHANGE_ALL = 0, PS_CHANGE_SHAPE = 1, PS_CHANGE_MOTION = 2 };
// How a type colours its particles.
enum eParticleColourMode {
    PT_COLOUR_ONE = 0,
    PT_COLOUR_TWO = 1,    // c1 to c2 over the life
    PT_COLOUR_THREE = 2,  // c1, c2, c3 over the life
    PT_COLOUR_RGB = 3,    // random channels between (c1, c2), (c3, c4), (c5, c6)
    PT_COLOUR_HSV = 4,    // the same pairs as hue, saturation and value
    PT_COLOUR_MIX = 5,    // a random mix of c1 and c2
};

struct RParticleType {
    bool created = false;
    int sprite = -1;
    bool animate = true, stretch = false, randomStart = false;
    int shape = PT_SHAPE_PIXEL;
    float sizeMin = 1, sizeMax = 1, sizeIncr = 0, sizeWiggle = 0;  // 1 draws a shape 64 pixels wide
    float xScale = 1, yScale = 1;
    int lifeMin = 100, lifeMax = 100;  // steps
    int deathType = 0, deathNumber = 0;
    int stepType = 0, stepNumber = 0;
    float speedMin = 0, speedMax = 0, speedIncr = 0, speedWiggle = 0;
    float dirMin = 0, dirMax = 0, dirIncr = 0, dirWiggle = 0;  // degrees, counter-clockwise
    float gravAmount = 0, gravDir = 270;
    float angMin = 0, angMax = 0, angIncr = 0, angWiggle = 0;
    bool angRelative = false;
    int colourMode = PT_COLOUR_ONE;
    uint32_t colour[6] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0, 0, 0};  // 0x00BBGGRR
    float alpha[3] = {1, 1, 1};                                    // at the start, middle and end of the life
    bool additive = false;

    // The settings of a new type; the last three colour words are left as they are.
    void Clear();
};

struct RParticle {
    bool alive = false;
    int type = 0;
    int age = 0, life = 0;
    float x = 0, y = 0, xPrevious = 0, yPrevious = 0;
    float speed = 0, direction = 0, angle = 0;
    uint32_t colour = 0;
    float alpha = 0, size = 0;
    int frameOffset = 0;  // starting frame of a sprite type with a random start
    int seed = 0;         // 0..99999: the phase of the wiggles
};

struct RParticleEmitter {
    bool created = false;
    int number = 0;  // released every step: 0 none, -n one with chance 1/n
    float xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    int distribution = PS_DISTR_LINEAR;
    int shape = PS_SHAPE_RECTANGLE;
    int type = 0;
    void Clear() { *this = RParticleEmitter{true}; }
};

struct RParticleAttractor {
    bool created = false;
    float x = 0, y = 0;
    float force = 0, distance = 0;  // the pull and its reach
    int kind = PS_FORCE_CONSTANT;
    bool additive = true;  // the pull changes the velocity for good
    void Clear() { *this = RParticleAttractor{true}; }
};

struct RParticleDestroyer {
    bool created = false;
    float xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    int shape = PS_SHAPE_RECTANGLE;
    void Clear() { *this = RParticleDestroyer{true}; }
};

struct RParticleDeflector {
    bool created = false;
    float xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    int kind = PS_DEFLECT_VERTICAL;
    float friction = 0;
    void Clear() { *this = RParticleDeflector{true}; }
};

struct RParticleChanger {
    bool created = false;
    float xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    int shape = PS_SHAPE_RECTANGLE;
    int typeFrom = -1, typeTo = -1;
    int kind = PS_CHANGE_ALL;
    void Clear() { *this = RParticleChanger{true}; }
};

struct RParticleSystem {
    bool created = false;
    // Live particles first, oldest first; dead ones stay until the next compaction.
    std::vector<RParticle> particles;
    std::vector<RParticleEmitter> emitters;
    std::vector<RParticleAttractor> attractors;
    std::vector<RParticleDestroyer> destroyers;
    std::vector<RParticleDeflector> deflectors;
    std::vector<RParticleChanger> changers;
    bool drawOldToNew = true;
    float depth = 0;
    float x = 0, y = 0;  // added to every particle when drawing
    bool automaticUpdate = true, automaticDraw = true;
    bool reportedFull = false;  // the console was told that particles were dropped
};

// A system holds at most this many particles: a type that spawns itself (or two types
// that spawn each other) would otherwise grow until memory runs out. Particles beyond it
// are not created.
constexpr size_t kMaxSystemParticles = 100000;

// The fixed effects' systems and their 35 types.
struct ParticleEffectState {
    int psBelow = -1, psAbove = -1;
    bool typesCreated = false;
    int explosion[6] = {};  // burst and flash per size
    int ring[3] = {}, ellipse[3] = {}, firework[3] = {}, smoke[3] = {}, smokeUp[3] = {};
    int star[3] = {}, spark[3] = {}, flare[3] = {}, cloud[3] = {};
    int rain = 0, snow = 0;
};

struct ParticleState {
    // Slot i of each table is type or system i; a slot given up keeps its record for
    // the next create, and the tables never shrink while the game runs.
    std::vector<RParticleType> types;
    std::vector<std::unique_ptr<RParticleSystem>> systems;
    ParticleEffectState effects;

    // No types, no systems, no effects.
    void Reset();
};

extern ParticleState g_Particles;
