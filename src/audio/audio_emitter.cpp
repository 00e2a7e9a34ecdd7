// Positional audio: the listener pushed to OpenAL every tick, the emitter table with its
// voices, the plays on an emitter or at a fixed place, and the distance model.
#include "audio/audio_emitter.h"

#include "audio/audio_state.h"
#include "foundation/console.h"

#include <AL/alc.h>

#include <algorithm>
#include <iterator>

namespace {

// Keeps the listener and the emitters as plain values and carries them over to OpenAL. Position
// and velocity setters only store; Audio_UpdateListener and Audio_UpdateEmitters push those values
// later, while pitch and falloff also reach playing voices at once. A play obtains a source,
// starts a noise on it, sets the source up and only then plays it. Emitters and noises point at
// each other, so both ends of that link have to be changed together.
bool EngineOn() { return g_UseNewAudio; }
PositionalAudio& Positional() { return Audio().positional; }

// The emitter of an id that names a made emitter, active or not.
CEmitter* EmitterSlot(int id)
{
    std::vector<std::unique_ptr<CEmitter>>& emitters = Positional().emitters;
    return id >= 0 && id < int(emitters.size()) ? emitters[size_t(id)].get() : nullptr;
}

// The emitter of a setter: only while the engine is on.
CEmitter* Emitter(int id) { return EngineOn() ? EmitterSlot(id) : nullptr; }

// Guards the use of a voice's source. Empty slots, finished voices and stolen ones fail here, so
// an emitter's settings are not applied to a source its voice no longer holds.
bool Owns(const CNoise* noise) { return noise && noise->active && !noise->stolen && noise->source >= 0; }

// Reading the error also clears it, so each call covers what happened since the previous read.
// Moving a call changes which step its message accounts for.
void ReportPending(const char* message)
{
    if (alGetError() != AL_NO_ERROR) dbg_csol->Output("%s", message);
}

void Store3(float* to, double x, double y, double z)
{
    to[0] = float(x);
    to[1] = float(y);
    to[2] = float(z);
}

// The position in this table is the model number Audio_FalloffSet takes: 2, for instance, selects
// AL_INVERSE_DISTANCE_CLAMPED. Reordering entries would change what callers get.
const ALenum kModels[] = {AL_NONE,
                          AL_INVERSE_DISTANCE,
                          AL_INVERSE_DISTANCE_CLAMPED,
                          AL_LINEAR_DISTANCE,
                          AL_LINEAR_DISTANCE_CLAMPED,
                          AL_EXPONENT_DISTANCE,
                          AL_EXPONENT_DISTANCE_CLAMPED};

}  // namespace

// ---- listener

void CListener::Update()
{
    // AL calls need a current context to act on, so without one the stored values simply wait for
    // a later update.
    if (alcGetCurrentContext() == nullptr) return;
    const struct {
        const char* message;
        void (*push)(const CListener&);
    } steps[] = {
        {"Error setting listener position %d\n",
         [](const CListener& l) { alListener3f(AL_POSITION, l.position[0], l.position[1], l.position[2]); }},
        {"Error setting listener velocity %d\n",
         [](const CListener& l) { alListener3f(AL_VELOCITY, l.velocity[0], l.velocity[1], l.velocity[2]); }},
        {"Error setting listener orientation %d\n",
         [](const CListener& l) { alListenerfv(AL_ORIENTATION, l.orientation); }},
    };
    // The error is read after each push so that the message names the right property; a failed
    // push does not hold back the next ones.
    for (const auto& step : steps) {
        step.push(*this);
        const ALenum error = alGetError();
        if (error != AL_NO_ERROR) dbg_csol->Output(step.message, int(error));
    }
}

void CListener::SetGain(float gain) { alListenerf(AL_GAIN, gain); }

void Audio_SetListenerPosition(double x, double y, double z)
{
    if (CListener* l = Positional().listener.get()) Store3(l->position, x, y, z);
}

void Audio_SetListenerVelocity(double x, double y, double z)
{
    if (CListener* l = Positional().listener.get()) Store3(l->velocity, x, y, z);
}

void Audio_SetListenerOrientation(double ax, double ay, double az, double ux, double uy, double uz)
{
    if (CListener* l = Positional().listener.get()) {
        // AL_ORIENTATION takes six floats in one array: the direction faced first, then the up
        // vector from index 3.
        Store3(l->orientation, ax, ay, az);
        Store3(l->orientation + 3, ux, uy, uz);
    }
}

void Audio_UpdateListener()
{
    if (CListener* l = Positional().listener.get()) l->Update();
}

// ---- emitters

void CEmitter::AddNoiseToEmitter(CNoise* noise)
{
    noise->emitter = this;
    // The first empty slot or finished voice is replaced before the list grows. Inactive voices
    // are still dereferenced here, so a noise must outlive its slot or be unlinked first.
    for (CNoise*& slot : voices)
        if (slot == nullptr || !slot->active) {
            slot = noise;
            return;
        }
    voices.push_back(noise);
}

void CEmitter::RemoveNoiseFromEmitter(CNoise* noise)
{
    const auto slot = std::find(voices.begin(), voices.end(), noise);
    // Emptied rather than erased, so the other voices keep their places. A noise missing from the
    // list still loses its link to the emitter.
    if (slot != voices.end()) *slot = nullptr;
    noise->emitter = nullptr;
}

int Audio_CreateEmitter()
{
    if (!EngineOn()) return -1;
    std::vector<std::unique_ptr<CEmitter>>& emitters = Positional().emitters;
    size_t id = 0;
    while (id < emitters.size() && emitters[id] && emitters[id]->active) ++id;
    // The lowest slot not in use wins. With 8 slots all active, id reaches 8, the table grows to
    // 16 and 8 is returned; slots 9 to 15 stay null until needed.
    if (id == emitters.size()) emitters.resize(emitters.size() + 8);
    if (!emitters[id]) emitters[id] = std::make_unique<CEmitter>();
    emitters[id]->active = true;
    return int(id);
}

void Audio_ReleaseEmitter(int id)
{
    CEmitter* emitter = Emitter(id);
    if (emitter == nullptr) return;
    // Copied: each stop empties its slot of the array.
    const std::vector<CNoise*> voices = emitter->voices;
    for (CNoise* noise : voices)
        if (Owns(noise)) Audio_StopSound(noise->handle);
    // The object stays in its slot, which makes the id available to the next Audio_CreateEmitter.
    emitter->active = false;
}

// Looks past the engine switch, unlike the setters, so the answer depends on the table alone.
bool Audio_EmitterExists(int id)
{
    const CEmitter* emitter = EmitterSlot(id);
    return emitter && emitter->active;
}

void Audio_SetEmitterPosition(int id, double x, double y, double z)
{
    if (CEmitter* emitter = Emitter(id)) Store3(emitter->position, x, y, z);
}

void Audio_SetEmitterVelocity(int id, double x, double y, double z)
{
    if (CEmitter* emitter = Emitter(id)) Store3(emitter->velocity, x, y, z);
}

void Audio_SetEmitterGain(int id, double gain)
{
    CEmitter* emitter = Emitter(id);
    // Negative gains are ignored. The new value is applied when a sound starts on the emitter;
    // voices already playing keep theirs.
    if (emitter && gain >= 0) emitter->gain = float(gain);
}

void Audio_SetEmitterPitch(int id, double pitch)
{
    CEmitter* emitter = Emitter(id);
    if (emitter == nullptr || pitch < 0) return;
    emitter->pitch = float(pitch);
    // The asset's own pitch is multiplied in again because AL_PITCH replaces the old value: an
    // asset at 0.8 on an emitter at 1.5 plays at 1.2.
    for (CNoise* noise : emitter->voices)
        if (Owns(noise))
            alSourcef(Audio_SourceName(noise->source), AL_PITCH, Audio_AssetPitch(noise->sound) * emitter->pitch);
}

void Audio_SetEmitterFalloff(int id, double reference, double maximum, double factor)
{
    CEmitter* emitter = Emitter(id);
    if (emitter == nullptr) return;
    emitter->referenceDistance = float(reference);
    emitter->maxDistance = float(maximum);
    emitter->falloffFactor = float(factor);
    for (CNoise* noise : emitter->voices) {
        if (!Owns(noise)) continue;
        const ALuint source = Audio_SourceName(noise->source);
        const ALint state = AlSourceState(source);
        ReportPending("Error getting source state\n");
        // Stopped voices are left for Audio_UpdateEmitters to retire. The values stored above
        // still serve later plays.
        if (state == AL_STOPPED) continue;
        alSourcef(source, AL_MAX_DISTANCE, emitter->maxDistance);
        alSourcef(source, AL_REFERENCE_DISTANCE, emitter->referenceDistance);
        alSourcef(source, AL_ROLLOFF_FACTOR, emitter->falloffFactor);
        ReportPending("Error updating emitter\n");
    }
}

void Audio_FalloffSet(int model)
{
    // Seven models are known, so 0 to 6 pass; any other number leaves the current model in force.
    if (model < 0 || model >= int(std::size(kModels))) {
        dbg_csol->Output("Attempting to set audio falloff to unknown model\n");
        return;
    }
    alDistanceModel(kModels[model]);
}

void Audio_UpdateEmitters()
{
    for (std::unique_ptr<CEmitter>& emitter : Positional().emitters) {
        if (!emitter || !emitter->active) continue;
        for (CNoise*& slot : emitter->voices) {
            if (!Owns(slot)) continue;
            const ALuint source = Audio_SourceName(slot->source);
            const ALint state = AlSourceState(source);
            ReportPending("Error getting source state\n");
            // A stopped voice is retired here: its noise is marked free and both ends of the link
            // are cut, so a later use of that noise is not moved by this emitter. Paused sources
            // are not AL_STOPPED and keep following.
            if (state == AL_STOPPED) {
                CNoise* noise = slot;
                noise->active = noise->stolen = false;
                noise->emitter = nullptr;
                slot = nullptr;
                continue;
            }
            alSource3f(source, AL_POSITION, emitter->position[0], emitter->position[1], emitter->position[2]);
            alSource3f(source, AL_VELOCITY, emitter->velocity[0], emitter->velocity[1], emitter->velocity[2]);
            ReportPending("Error updating emitter\n");
        }
    }
}

// Cuts the links from both sides while emitters keep their ids, settings and active state.
// Afterwards no emitter in the table holds a pointer to a noise.
void Audio_ClearEmitterVoices()
{
    for (std::unique_ptr<CEmitter>& emitter : Positional().emitters) {
        if (!emitter) continue;
        for (CNoise* noise : emitter->voices)
            if (noise) noise->emitter = nullptr;
        emitter->voices.clear();
    }
}

// ---- positional plays

int Audio_PlaySoundOn(int emitterId, int index, int loop, float priority)
{
    if (!EngineOn()) return -1;
    ReportPending("Error prior to playing sample 2\n");
    // An id outside the table fails silently, while one inside it without an active emitter is
    // also reported.
    if (emitterId < 0 || emitterId >= int(Positional().emitters.size())) return -1;
    CEmitter* emitter = EmitterSlot(emitterId);
    if (emitter == nullptr || !emitter->active) {
        dbg_csol->Output("Audio_PlaySound Attempting to play sound on inactive emitter %d\n", emitterId);
        return -1;
    }
    // Checked before a source is requested, so a bad index cannot cost another sound its source.
    if (Audio().assets.Get(index) == nullptr) return -1;
    const int sourceIndex = Audio_GetSoundSourceToPlay(priority);
    if (sourceIndex < 0) return -1;
    CNoise* noise = Audio_StartNoise(sourceIndex, index, priority, loop);
    // Joined to the emitter so that later updates move the voice and releasing the emitter stops
    // it.
    emitter->AddNoiseToEmitter(noise);
    ReportPending("Error prior to playing sample\n");
    const ALuint source = Audio_SourceName(sourceIndex);
    // Positions are taken as world coordinates, not as offsets from the listener.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
    alSourcef(source, AL_MAX_DISTANCE, emitter->maxDistance);
    // Gains multiply: an asset at 0.5 on an emitter at 0.5 starts at 0.25.
    alSourcef(source, AL_GAIN, Audio_AssetGain(index) * emitter->gain);
    alSourcef(source, AL_PITCH, Audio_AssetPitch(index) * emitter->pitch);
    alSourcei(source, AL_BUFFER, ALint(Audio_AssetBuffer(index)));
    ReportPending("Error setting sample buffer\n");
    alSourcei(source, AL_LOOPING, loop > 0 ? AL_TRUE : AL_FALSE);
    alSourcef(source, AL_REFERENCE_DISTANCE, emitter->referenceDistance);
    alSourcef(source, AL_ROLLOFF_FACTOR, emitter->falloffFactor);
    alSource3f(source, AL_POSITION, emitter->position[0], emitter->position[1], emitter->position[2]);
    alSource3f(source, AL_VELOCITY, emitter->velocity[0], emitter->velocity[1], emitter->velocity[2]);
    // Played last, so the first samples are already heard with the right place, gain and falloff.
    alSourcePlay(source);
    ReportPending("Error playing sample\n");
    return noise->handle;
}

int Audio_PlaySoundAt(int index, double x, double y, double z, double reference, double maximum, double factor,
                      int loop, float priority)
{
    if (!EngineOn() || Audio().assets.Get(index) == nullptr) return -1;
    const int sourceIndex = Audio_GetSoundSourceToPlay(priority);
    if (sourceIndex < 0) return -1;
    // No emitter is attached, so the emitter updates never touch this voice and it stays where it
    // was started.
    const CNoise* noise = Audio_StartNoise(sourceIndex, index, priority, loop);
    ReportPending("Error prior to playing sample\n");
    const ALuint source = Audio_SourceName(sourceIndex);
    alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
    alSourcef(source, AL_GAIN, Audio_AssetGain(index));
    alSourcei(source, AL_BUFFER, ALint(Audio_AssetBuffer(index)));
    alSourcef(source, AL_PITCH, Audio_AssetPitch(index));
    ReportPending("Error setting sample buffer\n");
    alSourcef(source, AL_MAX_DISTANCE, float(maximum));
    ReportPending("Error playing sample\n");
    alSourcef(source, AL_REFERENCE_DISTANCE, float(reference));
    alSourcef(source, AL_ROLLOFF_FACTOR, float(factor));
    alSource3f(source, AL_POSITION, float(x), float(y), float(z));
    alSourcei(source, AL_LOOPING, loop > 0 ? AL_TRUE : AL_FALSE);
    // The place is fixed, so the source is given no motion of its own for the Doppler effect.
    alSource3f(source, AL_VELOCITY, 0, 0, 0);
    ReportPending("Error updating sample position\n");
    alSourcePlay(source);
    return noise->handle;
}
