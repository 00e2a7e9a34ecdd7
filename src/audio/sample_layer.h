// The older system's sample layer: samples addressed by index, and the routing of play,
// stop and is-playing requests to music or to a sample by the sound's file name.
#pragma once

#include "audio/sound_hardware.h"
#include "audio/sound_image.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class CStream;

// One slot of the sample list; slots are never given back.
struct RSoundSample {
    bool used = false;
    int kind = 0;  // the kind it was made with, 3 stored as 1
    std::unique_ptr<HardwareSample> sample;
};

struct SampleLayer {
    std::vector<RSoundSample> list;
    // The file name of the last music request, kept as a copy: the sound that asked may
    // be replaced or deleted while its music plays.
    std::optional<std::string> filenamePlaying;
    int Count() const { return int(list.size()); }
};

int SND_AddEmpty(int kind);
// A sample from a WAV image (not for kind 1 or 3: those are music slots without data).
int SND_AddFromMemory(const SoundImage& image, int kind, const char* what);
// A sample from the whole stream, whatever the kind.
int SND_AddFromMemory(CStream* stream, int kind, const char* what);
void SND_Delete(int id);
void SND_Play(const std::string& fileName, int id, bool loop);
void SND_Stop(const std::string& fileName, int id);
bool SND_IsPlaying(const std::string& fileName, int id);
void SND_StopAll();
void SND_Set_Volume(int id, double volume, int milliseconds);
void SND_Set_Global_Volume(double volume);
// Without effect on this platform.
void SND_Set_Panning(int id, double pan);
void SND_Set_Effect(int id, int effects);

// The music request shared by both systems: the file name decides (".mp3", ".mid",
// ".midi"; the sample layer's names in lower case only unless the sound has no sample,
// the audio engine's in any case); false when the name ends in none of them.
bool SND_PlayMusicByName(const std::string& fileName, bool loop, bool anyCase = false);
// Whether the name ends in the ending, in lower case only or in any case.
bool SND_EndsWith(const std::string& name, const char* ending, bool anyCase = false);
