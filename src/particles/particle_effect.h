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
