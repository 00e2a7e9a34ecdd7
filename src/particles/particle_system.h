// The operations of the particle engine on its types, systems, particles and helpers,
// the step, drawing and the depths the room drawer merges with its instances. Types and
// systems are plain indexes; an index that names no type or system in use makes an
// operation do nothing (creators of helpers answer -1, queries false or 0).
#pragma once

#include <cstdint>

struct RParticle;

// Depths at or below this draw nothing; -1e9 stands for "no system".
constexpr float PARTICLE_NO_DEPTH = -1e8f;

// Start-up and shut-down: empty tables; shut-down also frees the shape textures.
void INITIALIZE_Particle_Main();
void FINALIZE_Particle_Main();

// ---- types
int ParticleType_Create();
bool ParticleType_Exists(int ind);
void ParticleType_Clear(int ind);
void ParticleType_Destroy(int ind);
void ParticleType_DestroyAll();
void ParticleType_Shape(int ind, int shape);  // also drops the sprite
void ParticleType_Sprite(int ind, int sprite, bool animate, bool stretch, bool randomStart);
void ParticleType_Size(int ind, float min, float max, float incr, float wiggle);
void ParticleType_Scale(int ind, float xscale, float yscale);
void ParticleType_Life(int ind, int min, int max);
void ParticleType_Step(int ind, int number, int type);
void ParticleType_Death(int ind, int number, int type);
void ParticleType_Speed(int ind, float min, float max, float incr, float wiggle);
void ParticleType_Direction(int ind, float min, float max, float incr, float wiggle);
void ParticleType_Orientation(int ind, float min, float max, float incr, float wiggle, bool relative);
void ParticleType_Gravity(int ind, float amount, float direction);
void ParticleType_Color1(int ind, uint32_t c1);
void ParticleType_Color2(int ind, uint32_t c1, uint32_t c2);
void ParticleType_Color3(int ind, uint32_t c1, uint32_t c2, uint32_t c3);
void ParticleType_Color_Mix(int ind, uint32_t c1, uint32_t c2);
void ParticleType_Color_RGB(int ind, int rmin, int rmax, int gmin, int gmax, int bmin, int bmax);
void ParticleType_Color_HSV(int ind, int hmin, int hmax, int smin, int smax, int vmin, int vmax);
void ParticleType_Alpha1(int ind, float a);
void ParticleType_Alpha2(int ind, float a, float b);
void ParticleType_Alpha3(int ind, float a, float b, float c);
void ParticleType_Blend(int ind, bool additive);

// ---- systems
int ParticleSystem_Create();
bool ParticleSystem_Exists(int ind);
void ParticleSystem_Clear(int ind);    // particles, helpers and settings
void ParticleSystem_Destroy(int ind);  // clears it and gives the slot up
void ParticleSystem_DestroyAll();
void ParticleSystem_DrawOrder(int ind, bool oldToNew);
void ParticleSystem_Depth(int ind, float depth);
void ParticleSystem_Position(int ind, float x, float y);
void ParticleSystem_AutomaticUpdate(int ind, bool on);
void ParticleSystem_AutomaticDraw(int ind, bool on);

// ---- particles
void ParticleSystem_Particles_Create(int ind, float x, float y, int type, int number);
void ParticleSystem_Particles_Create_Color(int ind, float x, float y, int type, uint32_t colour, int number);
void ParticleSystem_Particles_Clear(int ind);
int ParticleSystem_Particles_Count(int ind);

// ---- helpers: each index counts within its system; creators answer -1 for a missing system
int ParticleSystem_Emitter_Create(int ps);
bool ParticleSystem_Emitter_Exists(int ps, int em);
void ParticleSystem_Emitter_Clear(int ps, int em);
void ParticleSystem_Emitter_Destroy(int ps, int em);
void ParticleSystem_Emitter_DestroyAll(int ps);
void ParticleSystem_Emitter_Region(int ps, int em, float xmin, float xmax, float ymin, float ymax, int shape,
                                   int distribution);
void ParticleSystem_Emitter_Stream(int ps, int em, int type, int number);  // released every step
void ParticleSystem_Emitter_Burst(int ps, int em, int type, int number);   // released now

int ParticleSystem_Attractor_Create(int ps);
bool ParticleSystem_Attractor_Exists(int ps, int at);
void ParticleSystem_Attractor_Clear(int ps, int at);
void ParticleSystem_Attractor_Destroy(int ps, int at);
void ParticleSystem_Attractor_DestroyAll(int ps);
void ParticleSystem_Attractor_Position(int ps, int at, float x, float y);
void ParticleSystem_Attractor_Force(int ps, int at, float force, float distance, int kind, bool additive);

int ParticleSystem_Destroyer_Create(int ps);
bool ParticleSystem_Destroyer_Exists(int ps, int ds);
void ParticleSystem_Destroyer_Clear(int ps, int ds);
void ParticleSystem_Destroyer_Destroy(int ps, int ds);
void ParticleSystem_Destroyer_DestroyAll(int ps);
void ParticleSystem_Destroyer_Region(int ps, int ds, float xmin, float xmax, float ymin, float ymax, int shape);

int ParticleSystem_Deflector_Create(int ps);
bool ParticleSystem_Deflector_Exists(int ps, int df);
void ParticleSystem_Deflector_Clear(int ps, int df);
void ParticleSystem_Deflector_Destroy(int ps, int df);
void ParticleSystem_Deflector_DestroyAll(int ps);
void ParticleSystem_Deflector_Region(int ps, int df, float xmin, float xmax, float ymin, float ymax);
void ParticleSystem_Deflector_Kind(int ps, int df, int kind);
void ParticleSystem_Deflector_Friction(int ps, int df, float friction);

int ParticleSystem_Changer_Create(int ps);
bool ParticleSystem_Changer_Exists(int ps, int ch);
void ParticleSystem_Changer_Clear(int ps, int ch);
void ParticleSystem_Changer_Destroy(int ps, int ch);
void ParticleSystem_Changer_DestroyAll(int ps);
void ParticleSystem_Changer_Region(int ps, int ch, float xmin, float xmax, float ymin, float ymax, int shape);
void ParticleSystem_Changer_Types(int ps, int ch, int typeFrom, int typeTo);
void ParticleSystem_Changer_Kind(int ps, int ch, int kind);

// ---- shared routines
// A random value from min to max (min when max <= min, with no draw) by distribution.
float MyRandom(float min, float max, int distribution);
// Degrees counter-clockwise with 0 to the right (a positive y points down) and length.
void Vector_To_Direction(float x, float y, float& direction, float& length);
// The particle's colour from its type, age and life.
void Compute_Color(RParticle& p);
// Fills a zero-filled record as a new particle of the type; nothing for a missing type.
void CreateParticle(float x, float y, int type, RParticle& p);

// ---- the step
void ParticleSystem_Update(int ind);
void ParticleSystem_UpdateAll();  // every system with automatic update on

// ---- drawing
void Part_CreateTextures();  // the 14 shape textures, once the device exists
void ParticleSystem_Draw(int ind);
// The largest depth of the systems that draw with the room; -1e9 when there is none.
float ParticleSystem_LargestDepth();
// The largest such depth below d; -1e9 when there is none.
float ParticleSystem_NextDepth(float d);
// Draws, in index order, the systems that draw with the room within 0.01 of the depth.
void ParticleSystem_DrawDepth(float d);
