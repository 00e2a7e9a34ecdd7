// The older system's back end over OpenAL Soft and freealut: the device, samples of one
// buffer with four sources, the fades of samples and music, the music hand-over.
#include "audio/sound_hardware.h"

#include "audio/audio_state.h"
#include "foundation/console.h"

#include <AL/alut.h>

#include <algorithm>
#include <climits>

// Every call passes through one gate, the device being open and sound not disabled, so without a
// device the game runs on and sound calls do nothing. A loaded sample is one buffer shared by four
// sources, which plays take in turn. Volume changes only record a step and a count; the tick then
// moves the gains, so a fade advances only while ticks arrive. Music is handed to the Music_
// functions, with the current file name kept here. Init must come before loading or playing, and
// Quit has to free the OpenAL objects while the context still exists.
void CheckALError()
{
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) dbg_csol->Output("AL Error : %08x(%d)\n", unsigned(error), int(error));
    const ALenum alutError = alutGetError();
    if (alutError != ALUT_ERROR_NO_ERROR) dbg_csol->Output("ALUT Error : %s\n", alutGetErrorString(alutError));
}

namespace {
RoomSpeedProvider g_RoomSpeed = nullptr;
}  // namespace

// Hands back the provider it replaces, so a caller can restore it later; null brings back the
// default speed of 30.
RoomSpeedProvider Audio_SetRoomSpeedProvider(RoomSpeedProvider provider)
{
    RoomSpeedProvider previous = g_RoomSpeed;
    g_RoomSpeed = provider;
    return previous;
}

// Converts a duration to a number of ticks: at speed 30, 500 ms gives 15 steps, while 10 ms rounds
// down to 0 and is raised to 1. The result is never below 1, so callers can divide by it.
int Audio_FadeSteps(int milliseconds)
{
    int speed = g_RoomSpeed ? g_RoomSpeed() : 30;
    if (speed < 1) speed = 1;
    // Multiplied in 64 bits, since a long duration times the speed can exceed an int.
    const int64_t steps = int64_t(milliseconds) * speed / 1000;
    return steps < 1 ? 1 : steps > INT_MAX ? INT_MAX : int(steps);
}

// The state's other members, destroyed before it, have deleted their OpenAL objects.
SoundHardware::~SoundHardware()
{
    if (m_deviceOpen) alutExit();
}

bool SoundHardware::Active() const { return m_deviceOpen && !g_fNoAudio; }

// Returns 0 whether or not a device opened; Active() tells the difference.
int SoundHardware::Init()
{
    if (g_fNoAudio || m_deviceOpen) return 0;
    Music_InitAudio();
    m_MP3_FileName.clear();
    // freealut opens the default device and makes its context current.
    m_deviceOpen = alutInit(nullptr, nullptr) == AL_TRUE;
    CheckALError();
    if (!m_deviceOpen) dbg_csol->Output("No sound device could be opened: the game plays without sound\n");
    return 0;
}

void SoundHardware::Quit()
{
    if (!m_deviceOpen) return;
    Music_CloseAudio();
    Audio_Quit();
    // Every source before the buffers bound to it, then the device.
    AudioState& audio = Audio();
    // OpenAL refuses to delete a buffer still attached to a source, hence this order. The sample
    // slots themselves stay in the list, so their ids keep their places.
    audio.engine.sources.clear();
    for (RSoundSample& slot : audio.samples.list) slot.sample.reset();
    for (std::unique_ptr<cAudio_Sound>& asset : audio.assets.items)
        if (asset) asset->m_buffer.Reset();
    alutExit();
    m_deviceOpen = false;
    Music_QuitAudio();
}

std::unique_ptr<HardwareSample> SoundHardware::Load(const uint8_t* image, uint32_t length, const char* what)
{
    if (!Active()) return nullptr;
    std::string why;
    if (!SoundImage_Check(image, length, &why)) {
        dbg_csol->Output("Sound %s is damaged and is not loaded: %s\n", what, why.c_str());
        return nullptr;
    }
    const ALuint buffer = alutCreateBufferFromFileImage(image, ALsizei(length));
    const ALenum alutError = alutGetError();
    if (alutError != ALUT_ERROR_NO_ERROR) {
        dbg_csol->Output("ALUT error on load %08x(%d) : %s\n", unsigned(alutError), int(alutError),
                         alutGetErrorString(alutError));
        return nullptr;
    }
    auto sample = std::make_unique<HardwareSample>();
    // The sample owns the buffer from here, so the error return below releases it too.
    sample->buffer = AlBuffer(buffer);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        dbg_csol->Output("AL error on load %08x(%d)\n", unsigned(error), int(error));
        return nullptr;
    }
    for (AlSource& source : sample->sources) source = AlSource::Generate();
    CheckALError();
    for (AlSource& source : sample->sources) {
        alSourcei(source.Get(), AL_BUFFER, ALint(buffer));
        CheckALError();
    }
    return sample;
}

void SoundHardware::Play(HardwareSample* sample, bool loop)
{
    if (!Active() || sample == nullptr) return;
    const ALuint source = sample->sources[sample->nextSource].Get();
    // Up to four plays of a sample overlap; a fifth takes the first source again and restarts it.
    sample->nextSource = (sample->nextSource + 1) % 4;
    // Set on each play because a fade moves the sample's gain even while its sources are silent.
    alSourcef(source, AL_GAIN, sample->gain * m_masterVolume);
    CheckALError();
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    CheckALError();
    alSourcePlay(source);
    CheckALError();
}

void SoundHardware::Stop(HardwareSample* sample)
{
    if (!Active() || sample == nullptr) return;
    for (AlSource& source : sample->sources) {
        alSourceStop(source.Get());
        CheckALError();
    }
}

bool SoundHardware::Playing(HardwareSample* sample)
{
    if (!Active() || sample == nullptr) return false;
    for (AlSource& source : sample->sources)
        if (AlSourceState(source.Get()) == AL_PLAYING) return true;
    return false;
}

void SoundHardware::SetVolume(HardwareSample* sample, float volume, int milliseconds)
{
    if (!Active() || sample == nullptr) return;
    const int steps = Audio_FadeSteps(milliseconds);
    // From gain 1.0 to 0.4 in 15 steps, each tick adds -0.04. A new call replaces a running fade
    // and starts from the gain reached so far.
    sample->gainStep = (volume - sample->gain) / float(steps);
    sample->fadeSteps = steps;
}

void SoundHardware::SetMusicVolume(float volume, int milliseconds)
{
    if (!Active()) return;
    const int steps = Audio_FadeSteps(milliseconds);
    m_MP3VolumeStep = (volume - m_MP3UpdateVolume) / float(steps);
    m_MP3VolumeNumSteps = steps;
}

void SoundHardware::PlayMP3(const std::string& fileName, bool loop)
{
    if (!Active()) return;
    // Must precede the assignment, as StopMusic clears the name.
    if (!m_MP3_FileName.empty()) StopMusic();
    m_MP3_FileName = fileName;
    Music_Play(m_MP3_FileName, loop);
}

void SoundHardware::PlayMIDI(const std::string& fileName, bool loop)
{
    if (!Active()) return;
    if (!m_MP3_FileName.empty()) StopMusic();
    const size_t dot = fileName.rfind('.');
    // "tune.midi" becomes "tune.mp3"; a name without a dot just gains the ending.
    m_MP3_FileName = (dot == std::string::npos ? fileName : fileName.substr(0, dot)) + ".mp3";
    Music_Play(m_MP3_FileName, loop);
}

void SoundHardware::StopMusic()
{
    if (!Active()) return;
    m_MP3_FileName.clear();
    Music_Stop();
}

void SoundHardware::PauseMusic()
{
    if (Active()) Music_Pause();
}

void SoundHardware::ResumeMusic()
{
    if (Active()) Music_Resume();
}

bool SoundHardware::PlayingMP3() { return Active() && Music_IsPlaying(); }

void SoundHardware::Tick()
{
    if (!Active()) return;
    CheckALError();
    Music_Tick();
    for (RSoundSample& slot : Audio().samples.list) {
        HardwareSample* sample = slot.sample.get();
        if (!slot.used || sample == nullptr || sample->fadeSteps <= 0) continue;
        // A target outside 0 to 1 holds at the limit: from 0.5 towards 1.5 in 10 steps, the gain
        // reaches 1 after five and stays there.
        sample->gain = std::clamp(sample->gain + sample->gainStep, 0.0f, 1.0f);
        --sample->fadeSteps;
        for (AlSource& source : sample->sources) {
            const bool playing = AlSourceState(source.Get()) == AL_PLAYING;
            CheckALError();
            if (!playing) continue;
            alSourcef(source.Get(), AL_GAIN, sample->gain * m_masterVolume);
            CheckALError();
        }
    }
    if (m_MP3VolumeNumSteps >= 1) {
        m_MP3UpdateVolume += m_MP3VolumeStep;
        --m_MP3VolumeNumSteps;
        Music_SetVolume(m_MP3UpdateVolume);
    }
}
