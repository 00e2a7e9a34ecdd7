// Inside the particle engine: checked access to the type and system tables, and the
// creation of particles that the step, the emitters and the effects share.
#pragma once

#include "particles/particle_records.h"

// The type or system in use at the index, or null.
RParticleType* Particle_TypeAt(int ind);
RParticleSystem* Particle_SystemAt(int ind);

// The record that a particle of type index `type` reads: its slot's record, in use or
// given up (a given-up slot holds the defaults), or a record of defaults for an index
// outside the table.
const RParticleType& Particle_TypeOf(int type);

// Appends `number` new particles of the type to system ind (the caller has checked
// both) and gives the new particles the colour when one is given. Stops when the
// system is full, saying so on the console once per system. Answers how many it made.
int Particle_Append(int ind, RParticleSystem& system, float x, float y, int type, int number,
                    const uint32_t* colour = nullptr);

// Frees the shape textures (shut-down).
void Part_FreeTextures();

// The triangle wave of the wiggles: for v in [0, 4), from -1 up to 1 and back.
inline float Particle_Wave(float v) { return (v > 2 ? 4 - v : v) - 1; }

// Degrees to radians, in single precision.
constexpr float kParticleDegToRad = 3.1415927f / 180.0f;
