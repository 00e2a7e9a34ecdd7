// What the step and the room drawing ask of the particle systems. Minimal for now: no
// particle system exists yet; the particle unit grows it.
#pragma once

// Depths at or below this draw nothing.
constexpr float PARTICLE_NO_DEPTH = -1e8f;

// The largest depth of the systems that draw with the room; -1e9 when there is none.
float ParticleSystem_LargestDepth();
// The next smaller depth after d; -1e9 when there is none.
float ParticleSystem_NextDepth(float d);
// Draws the systems within 0.01 of the depth.
void ParticleSystem_DrawDepth(float d);
// One step of every particle system.
void ParticleSystem_UpdateAll();
// Removes the effects of the room (at every room start).
void Effect_Clear();
