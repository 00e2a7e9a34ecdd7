// The older system's sample layer over the back end, the routing of requests to music
// or a sample by file name, and the sound tick of both systems.
#include "audio/sample_layer.h"

#include "audio/audio_state.h"
#include "foundation/stream.h"

#include <cctype>

namespace {

SampleLayer& Layer() { return Audio().samples; }
SoundHardware* Hardware() { return Audio().hardware.get(); }

HardwareSample* SampleOf(int id)
{
    return id >= 0 && id < Layer().Count() ? Layer().list[size_t(id)].sample.get() : nullptr;
}

bool IsPlayingMusic(const std::string& fileName)
{
    return Layer().filenamePlaying && *Layer().filenamePlaying == fileName;
}

}  // namespace

int SND_Init()
{
    AudioState& audio = Audio();
    if (audio.hardware) audio.hardware->Quit();
    audio.hardware = std::make_unique<SoundHardware>();
    audio.hardware->Init();
    audio.samples.list.clear();
    Audio_Init();
    return 0;
}

int SND_End()
{
    if (Hardware()) Hardware()->Quit();
    return 1;
}

int SND_AddEmpty(int kind)
{
    std::vector<RSoundSample>& list = Layer().list;
    size_t slot = 0;
    while (slot < list.size() && list[slot].used) ++slot;
    if (slot == list.size()) list.emplace_back();
    list[slot].used = true;
    list[slot].kind = kind == 3 ? 1 : kind;
    list[slot].sample.reset();
    return int(slot);
}

int SND_AddFromMemory(const SoundImage& image, int kind, const char* what)
{
    const int id = SND_AddEmpty(kind);
    RSoundSample& slot = Layer().list[size_t(id)];
    if (slot.kind != 1 && image.Present() && Hardware()) slot.sample = Hardware()->Load(image.data, image.size, what);
    return id;
}

int SND_AddFromMemory(CStream* stream, int kind, const char* what)
{
    const int id = SND_AddEmpty(kind);
    if (stream && stream->GetMemory() && Hardware())
        Layer().list[size_t(id)].sample =
            Hardware()->Load(reinterpret_cast<const uint8_t*>(stream->GetMemory()), uint32_t(stream->GetSize()), what);
    return id;
}

// The slot stays used and its sample loaded: ids are never given back.
void SND_Delete(int) {}

bool SND_EndsWith(const std::string& name, const char* ending, bool anyCase)
{
    const size_t n = std::char_traits<char>::length(ending);
    if (name.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        const char c = name[name.size() - n + i];
        if (c != ending[i] && !(anyCase && std::tolower(static_cast<unsigned char>(c)) == ending[i])) return false;
    }
    return true;
}

bool SND_PlayMusicByName(const std::string& fileName, bool loop, bool anyCase)
{
    const bool mp3 = SND_EndsWith(fileName, ".mp3", anyCase);
    if (!mp3 && !SND_EndsWith(fileName, ".mid", anyCase) && !SND_EndsWith(fileName, ".midi", anyCase)) return false;
    Layer().filenamePlaying = fileName;
    if (Hardware()) {
        if (mp3)
            Hardware()->PlayMP3(fileName, loop);
        else
            Hardware()->PlayMIDI(fileName, loop);
    }
    return true;
}

void SND_Play(const std::string& fileName, int id, bool loop)
{
    // A name ending in ".mp3", ".mid" or ".midi" is music. In another case ("Theme.MP3")
    // it is a sample, unless the sound holds no sample to play: then it is music too, so
    // that a music sound named in capitals is heard rather than silently dropped.
    HardwareSample* sample = SampleOf(id);
    if (SND_PlayMusicByName(fileName, loop, sample == nullptr)) return;
    if (Hardware()) Hardware()->Play(sample, loop);
}

void SND_Stop(const std::string& fileName, int id)
{
    if (IsPlayingMusic(fileName)) {
        if (Hardware()) Hardware()->StopMusic();
        Layer().filenamePlaying.reset();
    } else if (Hardware()) {
        Hardware()->Stop(SampleOf(id));
    }
}

bool SND_IsPlaying(const std::string& fileName, int id)
{
    if (!Hardware()) return false;
    if (IsPlayingMusic(fileName)) return Hardware()->PlayingMP3();
    return Hardware()->Playing(SampleOf(id));
}

void SND_StopAll()
{
    if (!Hardware()) return;
    for (RSoundSample& slot : Layer().list) Hardware()->Stop(slot.sample.get());
    Hardware()->StopMusic();
}

void SND_Set_Volume(int id, double volume, int milliseconds)
{
    if (id < 0 || id >= Layer().Count() || !Hardware()) return;
    const RSoundSample& slot = Layer().list[size_t(id)];
    if (slot.kind == 1)
        Hardware()->SetMusicVolume(float(volume), milliseconds);
    else
        Hardware()->SetVolume(slot.sample.get(), float(volume), milliseconds);
}

void SND_Set_Global_Volume(double volume)
{
    if (Hardware()) Hardware()->SetMasterVolume(float(volume));
}

void SND_Set_Panning(int, double) {}
void SND_Set_Effect(int, int) {}

void Sound_Tick()
{
    if (Hardware()) Hardware()->Tick();
    Audio_Tick();
}
