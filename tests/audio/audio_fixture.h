// Test helpers of the audio tests: WAV images made in memory, and a fixture that starts
// the sound systems on OpenAL Soft's null driver from a fresh audio state.
#pragma once

#include "audio/audio_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <string>
#include <vector>

// A PCM WAV file image holding `frames` frames of a square wave of the amplitude.
std::vector<uint8_t> MakeWav(uint32_t frames, uint32_t rate = 22050, uint16_t channels = 1, uint16_t bits = 16,
                             double amplitude = 0.5);

// The sound systems on the null driver: the engine when `newAudio`, else the older system.
class AudioTest : public ::testing::Test {
protected:
    void StartAudio(bool newAudio, bool noAudio = false);
    void TearDown() override;

    // An asset of the audio engine, prepared; the image stays alive with the fixture.
    int AddAsset(const std::vector<uint8_t>& wav, float gain = 1.0f, bool music = false,
                 const std::string& fileName = "beep.wav");
    // A sound of the older table from an image, named and prepared as the loader does.
    int AddSound(const std::string& name, const std::string& fileName, const std::vector<uint8_t>& wav, int kind = 0);

    // OpenAL's gain and state of a voice's source.
    static float SourceGain(int handle);
    static int SourceState(int handle);

    std::list<std::vector<uint8_t>> m_images;
};
