// Minimal particle systems until the particle unit lands: there are none to step or draw.
#include "particles/particle_system.h"

float ParticleSystem_LargestDepth() { return -1e9f; }
float ParticleSystem_NextDepth(float) { return -1e9f; }
void ParticleSystem_DrawDepth(float) {}
void ParticleSystem_UpdateAll() {}
void Effect_Clear() {}
