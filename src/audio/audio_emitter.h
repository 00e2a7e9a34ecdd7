// Positional audio of the audio engine: the listener, emitters that carry position,
// velocity, distance settings, gain and pitch for the voices played on them, plays at a
// fixed position, and the distance models.
#pragma once

#include <memory>
#include <vector>

struct CNoise;

class CListener {
public:
    // Pushes position, velocity and orientation to OpenAL.
    void Update();
    void SetGain(float gain);

    float position[3] = {0, 0, 0};
    float velocity[3] = {0, 0, 0};
    float orientation[6] = {0, 0, -1, 0, 0, 1};  // at, then up
};

class CEmitter {
public:
    void AddNoiseToEmitter(CNoise* noise);
    void RemoveNoiseFromEmitter(CNoise* noise);

    float position[3] = {0, 0, 0};
    float velocity[3] = {0, 0, 0};
    bool active = false;
    float referenceDistance = 100.0f;
    float maxDistance = 100000.0f;
    float falloffFactor = 1.0f;
    float gain = 1.0f;
    float pitch = 1.0f;
    std::vector<CNoise*> voices;  // slots may be null
};

struct PositionalAudio {
    std::unique_ptr<CListener> listener;              // exists only while the engine is on
    std::vector<std::unique_ptr<CEmitter>> emitters;  // an emitter's id is its slot
};

void Audio_SetListenerPosition(double x, double y, double z);
void Audio_SetListenerVelocity(double x, double y, double z);
void Audio_SetListenerOrientation(double ax, double ay, double az, double ux, double uy, double uz);

int Audio_CreateEmitter();
void Audio_ReleaseEmitter(int id);
bool Audio_EmitterExists(int id);
void Audio_SetEmitterPosition(int id, double x, double y, double z);
void Audio_SetEmitterVelocity(int id, double x, double y, double z);
void Audio_SetEmitterGain(int id, double gain);
void Audio_SetEmitterPitch(int id, double pitch);
void Audio_SetEmitterFalloff(int id, double reference, double maximum, double factor);
void Audio_FalloffSet(int model);

int Audio_PlaySoundOn(int emitter, int index, int loop, float priority);
int Audio_PlaySoundAt(int index, double x, double y, double z, double reference, double maximum, double factor,
                      int loop, float priority);

// The engine's per-tick steps of positional audio: the listener first, the emitters last.
void Audio_UpdateListener();
void Audio_UpdateEmitters();
// Empties every emitter's voice array (shut-down).
void Audio_ClearEmitterVoices();
