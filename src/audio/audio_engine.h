// The audio engine of the audio_* built-ins: voices (CNoise) with their own handles on a
// fixed pool of OpenAL sources, priorities that let a request take the source of a
// lower voice, per-tick gains and fades, and the music requests of both systems.
#pragma once

#include "audio/platform/al_objects.h"

#include <memory>
#include <vector>

class CEmitter;

constexpr int BASE_SOUND_INDEX = 200000;  // the first voice handle; below it ids name assets

// One voice; the voice list owns it and reuses it, never frees it.
struct CNoise {
    bool loop = false;
    bool active = false;
    bool stolen = false;  // lost its source to another voice
    int source = -1;      // index into the pool
    int handle = 0;
    int sound = 0;  // its asset
    float priority = 1.0f;
    float pitch = 1.0f;
    float gain = 1.0f;
    float gainStep = 0.0f;
    int fadeSteps = 0;
    CEmitter* emitter = nullptr;
};

struct AudioEngine {
    int maxPlayingSounds = 128;     // g_MaxNumPlayingSounds
    std::vector<AlSource> sources;  // g_pAudioSources
    int noiseHandleIndex = BASE_SOUND_INDEX;
    float maxDistance = 100000.0f;  // given to the sources of plain plays
    std::vector<std::unique_ptr<CNoise>> playingsounds;
};

void Audio_Init();
void Audio_Quit();
int Audio_Model();
void Audio_SetNumChannels(int count);

// 0 sound, 1 music, -1 no asset.
int Audio_GetSoundType(int index);
CNoise* Audio_GetNoiseFromID(int handle);

int Audio_PlaySound(int index, float priority, int loop);
void Audio_StopSound(int id);
void Audio_PauseSound(int id);
void Audio_ResumeSound(int id);
void Audio_StopAll();
void Audio_PauseAll();
void Audio_ResumeAll();
bool Audio_SoundIsPlaying(int id);
bool Audio_Exists(int id);
void Audio_SoundGain(int id, float gain, int milliseconds);
void Audio_SoundPitch(int id, float pitch);
float Audio_SoundLength(int id);
void Audio_SetMasterGain(float gain);
void Audio_Tick();

void Audio_PlayMusic(int index, bool loop);
void Audio_StopMusic();
void Audio_PauseMusic();
void Audio_ResumeMusic();
bool Audio_MusicIsPlaying();
void Audio_MusicGain(float gain, int milliseconds);

// For the positional plays: the pool source for a request of the priority (-1 none),
// a voice record filled for a play, and the release of a voice.
int Audio_GetSoundSourceToPlay(float priority);
CNoise* Audio_StartNoise(int source, int index, float priority, int loop);
void Audio_ReleaseNoise(CNoise* noise);
ALuint Audio_SourceName(int source);
// The asset's gain, pitch and buffer as plays use them (1, 1 and 0 without an asset).
float Audio_AssetGain(int index);
float Audio_AssetPitch(int index);
ALuint Audio_AssetBuffer(int index);
