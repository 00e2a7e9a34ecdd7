// The audio tests' fixture and WAV writer.
#include "audio_fixture.h"

#include "support/script_harness.h"

namespace {

// Builds WAV images byte by byte in memory, and starts, fills and ends the audio state for the
// tests. MakeWav writes through the two little-endian helpers; AddAsset and AddSound keep a copy
// of each image in the fixture and let the prepared sound point into it. StartAudio has to come
// before the Add calls, and TearDown ends the systems before resetting their state.
void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

}  // namespace

std::vector<uint8_t> MakeWav(uint32_t frames, uint32_t rate, uint16_t channels, uint16_t bits, double amplitude)
{
    const uint32_t bytes = frames * channels * (bits / 8);
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    // The RIFF size leaves out its own 8 bytes: a 44-byte header less 8 is 36, plus the samples.
    Put32(out, 36 + bytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, channels);
    Put32(out, rate);
    Put32(out, rate * channels * (bits / 8));
    Put16(out, uint16_t(channels * (bits / 8)));
    Put16(out, bits);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, bytes);
    for (uint32_t f = 0; f < frames; ++f) {
        // The sign changes every 25 frames, so at 22050 frames a second the tone is 22050 / 50 =
        // 441 Hz.
        const double v = (f / 25) % 2 ? amplitude : -amplitude;
        for (uint16_t c = 0; c < channels; ++c) {
            // WAV samples of 8 bits are unsigned around 128, so 0.5 becomes 191 and -0.5 becomes
            // 64; those of 16 bits are signed.
            if (bits == 8)
                out.push_back(uint8_t(128 + v * 127));
            else
                Put16(out, uint16_t(int16_t(v * 32767)));
        }
    }
    return out;
}

void AudioTest::StartAudio(bool newAudio, bool noAudio)
{
    ScriptHarness_Init();
    ResetScriptState();
    Audio_ResetState();
    // Set after the reset and before SND_Init, which starts the systems from these switches.
    g_fNoAudio = noAudio;
    g_UseNewAudio = newAudio;
    SND_Init();
}

void AudioTest::TearDown()
{
    SND_End();
    Audio_ResetState();
    g_UseNewAudio = false;
    g_fNoAudio = true;
}

int AudioTest::AddAsset(const std::vector<uint8_t>& wav, float gain, bool music, const std::string& fileName)
{
    // A list never moves its elements, so the pointers held by earlier sounds stay valid as images
    // are added.
    m_images.push_back(wav);
    auto asset = std::make_unique<cAudio_Sound>();
    asset->m_fileName = fileName;
    asset->m_gain = gain;
    asset->m_music = music;
    if (!wav.empty()) asset->m_wav = SoundImage{m_images.back().data(), uint32_t(m_images.back().size())};
    asset->Prepare();
    Audio().assets.items.push_back(std::move(asset));
    return int(Audio().assets.items.size()) - 1;
}

int AudioTest::AddSound(const std::string& name, const std::string& fileName, const std::vector<uint8_t>& wav, int kind)
{
    m_images.push_back(wav);
    auto sound = std::make_unique<CSound>();
    sound->m_kind = kind;
    sound->m_fileName = fileName;
    if (!wav.empty()) sound->m_wav = SoundImage{m_images.back().data(), uint32_t(m_images.back().size())};
    sound->Prepare();
    Audio().sounds.items.push_back(std::move(sound));
    Audio().sounds.names.push_back(name);
    return Audio().sounds.Number() - 1;
}

float AudioTest::SourceGain(int handle)
{
    const CNoise* noise = Audio_GetNoiseFromID(handle);
    // -1 tells a missing voice from a silent one, whose gain is 0.
    if (noise == nullptr) return -1;
    ALfloat gain = -1;
    alGetSourcef(Audio_SourceName(noise->source), AL_GAIN, &gain);
    return gain;
}

int AudioTest::SourceState(int handle)
{
    const CNoise* noise = Audio_GetNoiseFromID(handle);
    return noise ? AlSourceState(Audio_SourceName(noise->source)) : 0;
}
