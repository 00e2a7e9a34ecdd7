// The older system's OpenAL back end: freealut's device, samples of one buffer and four
// sources, the sample and music fades, and the music requests it hands to the music
// layer. While g_fNoAudio is set (or no device could be opened) every operation
// returns at once.
#pragma once

#include "audio/platform/al_objects.h"

#include <cstdint>
#include <memory>
#include <string>

// One loaded sample: played on its four sources in turn.
struct HardwareSample {
    AlBuffer buffer;
    AlSource sources[4];  // declared after the buffer: deleted before it
    int nextSource = 0;
    float gain = 1.0f;
    float gainStep = 0.0f;
    int fadeSteps = 0;
};

class SoundHardware {
public:
    SoundHardware() = default;
    ~SoundHardware();
    SoundHardware(const SoundHardware&) = delete;
    SoundHardware& operator=(const SoundHardware&) = delete;

    int Init();
    // Closes the music stream, the audio engine and every OpenAL object, then the device.
    void Quit();
    // False with audio off or without a device: nothing reaches OpenAL.
    bool Active() const;

    // A sample from a WAV image; null with audio off or when it cannot be read. `what`
    // names the sound in messages.
    std::unique_ptr<HardwareSample> Load(const uint8_t* image, uint32_t length, const char* what);
    void Play(HardwareSample* sample, bool loop);
    void Stop(HardwareSample* sample);
    bool Playing(HardwareSample* sample);
    void SetMasterVolume(float volume) { m_masterVolume = volume; }
    float MasterVolume() const { return m_masterVolume; }
    // Fades over the milliseconds, in whole ticks of the current room's speed.
    void SetVolume(HardwareSample* sample, float volume, int milliseconds);
    void SetMusicVolume(float volume, int milliseconds);

    void PlayMP3(const std::string& fileName, bool loop);
    // A MIDI name plays the music file of the same base name (".mp3").
    void PlayMIDI(const std::string& fileName, bool loop);
    void StopMusic();
    void PauseMusic();
    void ResumeMusic();
    bool PlayingMP3();
    void Tick();

    // The music file last handed to the music layer (after the MIDI renaming).
    const std::string& MusicFileName() const { return m_MP3_FileName; }
    float MusicVolume() const { return m_MP3UpdateVolume; }

private:
    bool m_deviceOpen = false;
    float m_masterVolume = 1.0f;
    std::string m_MP3_FileName;
    float m_MP3UpdateVolume = 1.0f;
    float m_MP3VolumeStep = 0.0f;
    int m_MP3VolumeNumSteps = 0;
};

// Reports any pending OpenAL and freealut errors on the debug console.
void CheckALError();

// The ticks a fade of the milliseconds takes at the current room's speed (30 without a
// room, and 1 for a speed below 1): milliseconds x speed / 1000, at least 1.
int Audio_FadeSteps(int milliseconds);
// The running room's speed (30 without a room); the runtime, which runs the rooms,
// installs it (src/runtime/run_state.cpp). Until then fades count 30 steps a second.
typedef int (*RoomSpeedProvider)();
// Installs the provider; returns the one it replaces.
RoomSpeedProvider Audio_SetRoomSpeedProvider(RoomSpeedProvider provider);
