// The twelve fixed effects in three sizes: ordinary particles of two systems (one drawn
// below everything, one above) and 35 reserved types, all made on the first effect.
#pragma once

#include <cstdint>

enum eEffectKind {
    EF_EXPLOSION = 0,
    EF_RING,
    EF_ELLIPSE,
    EF_FIREWORK,
    EF_SMOKE,
    EF_SMOKEUP,
    EF_STAR,
    EF_SPARK,
    EF_FLARE,
    EF_CLOUD,
    EF_RAIN,
    EF_SNOW,
    EF_COUNT
};

// One effect of the kind at (x, y) in room coordinates; size 0 small, 1 medium, 2 large
// (any other acts as 1); the colour is given to its particles.
void Effect_Create(bool below, int kind, float x, float y, int size, uint32_t colour);
// Removes every particle of the two effect systems (at every room start).
void Effect_Clear();
// The factor that makes an effect last about as long on screen at any room speed above 30.
float Speed_Factor();

// What the effects read of the run: the running room's size and speed and the frames of
// the last whole second. The run state hands it down (runtime/run_state.cpp); without it,
// or without a room, a room of 0 x 0 at speed 30.
struct EffectRun {
    float width = 0, height = 0;
    int speed = 30;
    int fps = 0;
};
typedef EffectRun (*EffectRunProvider)();
// Installs the provider (null: none); returns the one it replaces.
EffectRunProvider Effect_SetRunProvider(EffectRunProvider provider);
