// The audio engine: the source pool, voices and their handles, taking the source of a
// lower-priority voice, stop / pause / resume by asset or handle, gains and fades
// recomputed every tick, lengths, and the music requests handed to the back end.
#include "audio/audio_engine.h"

#include "audio/audio_state.h"
#include "foundation/console.h"

#include <algorithm>

namespace {

// Each request starts from an id: a value from BASE_SOUND_INDEX up names one voice, a lower one
// names an asset and so the voices playing it. A play first obtains a source index, then fills a
// voice record with it, then configures and starts the OpenAL source. Voices refer to sources by
// pool index, so a voice that lost its source still carries the index and must be tested before
// that source is touched. Gain changes are only stored by the requests; Audio_Tick has to run
// regularly for fades to advance and gains to reach the sources.
AudioEngine& Engine() { return Audio().engine; }
bool EngineOn() { return g_UseNewAudio; }
cAudio_Sound* Asset(int index) { return Audio().assets.Get(index); }
SoundHardware* Hardware() { return Audio().hardware.get(); }

// With the base at 200000, id 5 is an asset index and id 200003 is a voice handle.
bool IsHandle(int id) { return id >= BASE_SOUND_INDEX; }

// A voice that is active, owns its source and holds one.
bool Owns(const CNoise* noise) { return noise->active && !noise->stolen && noise->source >= 0; }

// Call it only for a voice that passes Owns: after a steal the same index reports the state of the
// other voice's sound.
ALint NoiseState(const CNoise* noise) { return AlSourceState(Audio_SourceName(noise->source)); }

// The format must take two integers, the id first and the error code second. Reading the error
// also clears it, so the next check starts fresh.
void ReportError(const char* format, int id)
{
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) dbg_csol->Output(format, id, int(error));
}

void ReportPending(const char* message)
{
    if (alGetError() != AL_NO_ERROR) dbg_csol->Output("%s", message);
}

// Stops a voice's source unless it was taken by another voice, then releases it.
void StopNoise(CNoise* noise, int id)
{
    // A stolen voice still holds the old source index, so stopping it here would silence the voice
    // that took the source.
    if (!noise->stolen) {
        alSourceStop(Audio_SourceName(noise->source));
        ReportError("Error stopping sound %d error code %d\n", id);
    }
    Audio_ReleaseNoise(noise);
}

// The voices a request names: every active, owning voice of an asset, or the one of a handle.
template <typename Action>
void ForEachNamed(int id, Action action)
{
    // A handle that is unknown, finished or stolen is passed over silently, and the request never
    // falls through to the asset loop.
    if (IsHandle(id)) {
        CNoise* noise = Audio_GetNoiseFromID(id);
        if (noise && Owns(noise)) action(noise);
        return;
    }
    for (std::unique_ptr<CNoise>& noise : Engine().playingsounds)
        if (Owns(noise.get()) && noise->sound == id) action(noise.get());
}

template <typename Action>
void ForEachOwning(Action action)
{
    for (std::unique_ptr<CNoise>& noise : Engine().playingsounds)
        if (Owns(noise.get())) action(noise.get());
}

// The callers pass only owning voices. A source that has not started or has already ended is left
// as it is.
void PauseNoise(CNoise* noise)
{
    if (NoiseState(noise) != AL_PLAYING) return;
    alSourcePause(Audio_SourceName(noise->source));
    ReportError("Error pausing sound %d error code %d\n", noise->handle);
}

void ResumeNoise(CNoise* noise)
{
    // alSourcePlay on a source that is already playing restarts it from the beginning, and on a
    // stopped one plays it anew, so only a paused source may pass.
    if (NoiseState(noise) != AL_PAUSED) return;
    alSourcePlay(Audio_SourceName(noise->source));
    ReportError("Error resuming sound %d error code %d\n", noise->handle);
}

void MakePool(int count)
{
    AudioEngine& engine = Engine();
    // Clearing first deletes the old sources, so their names are back with the device before new
    // ones are requested. The error flag is then emptied so that the loop sees only its own
    // failures.
    engine.sources.clear();
    alGetError();
    // The pool holds what the device gives: generation stops at its first refusal, so a
    // count beyond the device's sources takes no more memory than they do.
    for (int i = 0; i < count; ++i) {
        AlSource source = AlSource::Generate();
        const ALenum error = alGetError();
        if (error != AL_NO_ERROR) {
            dbg_csol->Output("Error creating audio sources %d\n", int(error));
            break;
        }
        engine.sources.push_back(std::move(source));
    }
    // This keeps the requested count even when the device gave fewer sources, so code that walks
    // the pool must also respect the size of the vector.
    engine.maxPlayingSounds = count;
}

}  // namespace

// ---- start and end

void Audio_Init()
{
    // Turning the switch off here makes the later calls that test EngineOn return early.
    if (g_fNoAudio) {
        g_UseNewAudio = false;
        return;
    }
    if (!EngineOn()) return;
    PositionalAudio& positional = Audio().positional;
    if (!positional.listener) positional.listener = std::make_unique<CListener>();
    MakePool(Engine().maxPlayingSounds);
    alDistanceModel(AL_INVERSE_DISTANCE);
    Audio_SetListenerPosition(0, 0, 0);
    Audio_SetListenerOrientation(0, 0, 1, 0, 1, 0);
}

// Voice records stay in the list but become inactive, so their handles no longer resolve and a
// later play can reuse them.
void Audio_Quit()
{
    if (!EngineOn()) return;
    Audio_ClearEmitterVoices();
    // The pool goes with the device: no voice keeps a source.
    for (std::unique_ptr<CNoise>& noise : Engine().playingsounds) noise->active = noise->stolen = false;
}

int Audio_Model() { return g_UseNewAudio ? 1 : 0; }

void Audio_SetNumChannels(int count)
{
    // A count below 1 would leave no source at all: it is ignored.
    if (!EngineOn() || count < 1) return;
    MakePool(count);
    for (std::unique_ptr<CNoise>& noise : Engine().playingsounds)
        if (noise->active && noise->source >= count) Audio_ReleaseNoise(noise.get());
}

// ---- lookups

int Audio_GetSoundType(int index)
{
    const cAudio_Sound* asset = Asset(index);
    return asset ? (asset->m_music ? 1 : 0) : -1;
}

// Stolen voices are found too, since they stay active. Callers that go on to touch the source must
// check for that themselves.
CNoise* Audio_GetNoiseFromID(int handle)
{
    for (std::unique_ptr<CNoise>& noise : Engine().playingsounds)
        if (noise->active && noise->handle == handle) return noise.get();
    return nullptr;
}

float Audio_AssetGain(int index) { return Asset(index) ? Asset(index)->m_gain : 1.0f; }
float Audio_AssetPitch(int index) { return Asset(index) ? Asset(index)->m_pitch : 1.0f; }
ALuint Audio_AssetBuffer(int index) { return Asset(index) ? Asset(index)->m_buffer.Get() : 0; }

// An index outside the pool gives name 0 instead of reading past the vector, which matters when
// the device supplied fewer sources than requested.
ALuint Audio_SourceName(int source)
{
    const std::vector<AlSource>& sources = Engine().sources;
    return source >= 0 && source < int(sources.size()) ? sources[size_t(source)].Get() : 0;
}

// ---- voices

void Audio_ReleaseNoise(CNoise* noise)
{
    noise->active = false;
    noise->stolen = false;
    // Removal from the emitter comes with every release, so a record is not left among an
    // emitter's voices when it is reused for another sound.
    if (noise->emitter) noise->emitter->RemoveNoiseFromEmitter(noise);
}

int Audio_GetSoundSourceToPlay(float priority)
{
    const ALenum pending = alGetError();
    if (pending != AL_NO_ERROR) dbg_csol->Output("Error prior to getting sound source %d\n", int(pending));
    AudioEngine& engine = Engine();
    // If 128 sources were requested and the device gave 64, only indices 0 to 63 are searched.
    const int count = std::min(engine.maxPlayingSounds, int(engine.sources.size()));
    for (int i = 0; i < count; ++i) {
        const ALint state = AlSourceState(engine.sources[size_t(i)].Get());
        // A paused source counts as busy, so a paused sound keeps its place unless a higher
        // priority takes it.
        if (state != AL_INITIAL && state != AL_STOPPED) continue;
        // Voices still recorded on this idle source have finished, or lost it earlier. Releasing
        // them now keeps the new voice the sole active one on the index.
        for (std::unique_ptr<CNoise>& noise : engine.playingsounds)
            if (noise->active && noise->source == i) Audio_ReleaseNoise(noise.get());
        return i;
    }
    CNoise* lowest = nullptr;
    // The comparison is strict. With voices at 1.0, 0.5 and 0.5, a request of 0.8 takes the first
    // 0.5 voice, while a request of 0.5 gets -1.
    for (std::unique_ptr<CNoise>& noise : engine.playingsounds)
        if (noise->active && !noise->stolen && noise->priority < priority &&
            (lowest == nullptr || noise->priority < lowest->priority))
            lowest = noise.get();
    if (lowest == nullptr) return -1;
    alSourceStop(Audio_SourceName(lowest->source));
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) dbg_csol->Output("Error stopping sample %d\n", int(error));
    // The loser stays active but marked, so its handle still resolves while gain, pause and stop
    // requests leave the source alone. Its record becomes free once it is stopped or the source is
    // next found idle.
    lowest->stolen = true;
    if (lowest->emitter) lowest->emitter->RemoveNoiseFromEmitter(lowest);
    return lowest->source;
}

CNoise* Audio_StartNoise(int source, int index, float priority, int loop)
{
    AudioEngine& engine = Engine();
    CNoise* noise = nullptr;
    // The first inactive record is reused. Records are held by pointer, so growing the list does
    // not move voices that emitters refer to.
    for (std::unique_ptr<CNoise>& record : engine.playingsounds)
        if (!record->active) {
            noise = record.get();
            break;
        }
    if (noise == nullptr) {
        engine.playingsounds.push_back(std::make_unique<CNoise>());
        noise = engine.playingsounds.back().get();
    } else if (noise->emitter) {
        noise->emitter->RemoveNoiseFromEmitter(noise);
    }
    noise->active = true;
    noise->stolen = false;
    // A new number for each play means an old handle does not match a record that has since been
    // reused.
    noise->handle = engine.noiseHandleIndex++;
    noise->source = source;
    noise->sound = index;
    noise->gain = 1.0f;
    noise->gainStep = 0.0f;
    noise->fadeSteps = 0;
    noise->pitch = 1.0f;
    noise->loop = loop > 0;
    noise->priority = priority;
    return noise;
}

int Audio_PlaySound(int index, float priority, int loop)
{
    if (!EngineOn() || Asset(index) == nullptr) return -1;
    // The source must be chosen before the voice is recorded, because the search releases active
    // voices found on an idle source.
    const int source = Audio_GetSoundSourceToPlay(priority);
    if (source < 0) return -1;
    ReportPending("Error before playing sample\n");
    const CNoise* noise = Audio_StartNoise(source, index, priority, loop);
    const ALuint s = Audio_SourceName(source);
    alSourcef(s, AL_MAX_DISTANCE, Engine().maxDistance);
    // OpenAL accepts a new buffer only on a source that is neither playing nor paused, which the
    // search above has arranged.
    alSourcei(s, AL_BUFFER, ALint(Audio_AssetBuffer(index)));
    alSourcei(s, AL_LOOPING, loop > 0 ? AL_TRUE : AL_FALSE);
    alSourcef(s, AL_GAIN, Audio_AssetGain(index));
    alSourcef(s, AL_PITCH, Audio_AssetPitch(index));
    // A position of zero relative to the listener keeps a plain sound at the listener wherever
    // that moves, so distance does not weaken it.
    alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(s, AL_POSITION, 0, 0, 0);
    alSource3f(s, AL_VELOCITY, 0, 0, 0);
    alSourcePlay(s);
    ReportPending("Error playing simple sound\n");
    return noise->handle;
}

void Audio_StopSound(int id)
{
    if (!EngineOn()) return;
    if (IsHandle(id)) {
        if (CNoise* noise = Audio_GetNoiseFromID(id)) StopNoise(noise, id);
        return;
    }
    // This tests only for active voices, unlike pause and resume, so stolen voices of the asset
    // are released as well.
    for (std::unique_ptr<CNoise>& noise : Engine().playingsounds)
        if (noise->active && noise->sound == id) StopNoise(noise.get(), id);
}

void Audio_StopAll()
{
    if (!EngineOn()) return;
    for (std::unique_ptr<CNoise>& noise : Engine().playingsounds)
        if (noise->active) StopNoise(noise.get(), noise->handle);
}

void Audio_PauseSound(int id)
{
    if (EngineOn()) ForEachNamed(id, PauseNoise);
}

void Audio_ResumeSound(int id)
{
    if (EngineOn()) ForEachNamed(id, ResumeNoise);
}

void Audio_PauseAll()
{
    if (EngineOn()) ForEachOwning(PauseNoise);
}

void Audio_ResumeAll()
{
    if (EngineOn()) ForEachOwning(ResumeNoise);
}

bool Audio_SoundIsPlaying(int id)
{
    if (!EngineOn()) return false;
    const cAudio_Sound* asset = IsHandle(id) ? nullptr : Asset(id);
    // Music has no voice in the pool, so the answer comes from the back end and the last requested
    // file name, which must match exactly.
    if (asset && asset->m_music) {
        // The music layer plays it when it was the last music asked for by this name.
        const std::string& name = asset->m_fileName;
        const bool byName =
            SND_EndsWith(name, ".mp3", true) || SND_EndsWith(name, ".mid", true) || SND_EndsWith(name, ".midi", true);
        const std::optional<std::string>& playing = Audio().samples.filenamePlaying;
        return byName && playing && *playing == name && Hardware() && Hardware()->PlayingMP3();
    }
    if (!IsHandle(id) && asset == nullptr) return false;
    bool playing = false;
    // One playing voice of the asset is enough; paused voices do not count.
    ForEachNamed(id, [&](CNoise* noise) { playing = playing || NoiseState(noise) == AL_PLAYING; });
    return playing;
}

bool Audio_Exists(int id)
{
    if (IsHandle(id)) {
        const CNoise* noise = Audio_GetNoiseFromID(id);
        if (noise && Owns(noise) && NoiseState(noise) == AL_PLAYING) return true;
    }
    return Asset(id) != nullptr;
}

void Audio_SoundGain(int id, float gain, int milliseconds)
{
    if (!EngineOn()) return;
    const int steps = Audio_FadeSteps(milliseconds);
    if (IsHandle(id)) {
        CNoise* noise = Audio_GetNoiseFromID(id);
        if (noise == nullptr || noise->stolen) return;
        // The change is spread evenly: going from 1.0 to 0.0 in 4 steps gives -0.25 a tick.
        // Nothing is audible until Audio_Tick applies it.
        noise->gainStep = (gain - noise->gain) / float(steps);
        noise->fadeSteps = steps;
        return;
    }
    cAudio_Sound* asset = Asset(id);
    if (asset == nullptr) return;
    if (asset->m_music) {
        if (Hardware()) Hardware()->SetMusicVolume(gain, milliseconds);
        return;
    }
    // An asset's gain is a factor in the gain of each of its voices, so this fade also reaches
    // sounds already playing.
    asset->m_gainStep = (gain - asset->m_gain) / float(steps);
    asset->m_fadeSteps = steps;
}

void Audio_SoundPitch(int id, float pitch)
{
    if (!EngineOn()) return;
    if (IsHandle(id)) {
        CNoise* noise = Audio_GetNoiseFromID(id);
        if (noise == nullptr || noise->stolen) return;
        noise->pitch = pitch;
        // A voice's pitch takes effect at once, whereas the asset branch below only stores a value
        // that Audio_PlaySound reads at the next start.
        if (noise->source >= 0) alSourcef(Audio_SourceName(noise->source), AL_PITCH, pitch);
        return;
    }
    cAudio_Sound* asset = Asset(id);
    if (asset == nullptr) return;
    if (asset->m_music)
        dbg_csol->Output("Pitch setting for music streams not currently supported\n");
    else
        asset->m_pitch = pitch;
}

float Audio_SoundLength(int id)
{
    if (!EngineOn()) return -1.0f;
    if (IsHandle(id)) {
        const CNoise* noise = Audio_GetNoiseFromID(id);
        if (noise == nullptr) return -1.0f;
        id = noise->sound;
    }
    if (Asset(id) == nullptr) return -1.0f;
    const ALuint buffer = Audio_AssetBuffer(id);
    ALint size = 0, bits = 0, channels = 0, frequency = 0;
    // Earlier errors are dropped so that the single check after the four queries reflects only
    // them.
    alGetError();
    alGetBufferi(buffer, AL_SIZE, &size);
    alGetBufferi(buffer, AL_BITS, &bits);
    alGetBufferi(buffer, AL_CHANNELS, &channels);
    alGetBufferi(buffer, AL_FREQUENCY, &frequency);
    // Fewer than 8 bits would make the bytes per sample zero, and the next line divides by it.
    if (alGetError() != AL_NO_ERROR || channels <= 0 || bits < 8 || frequency <= 0) return -1.0f;
    // For 176400 bytes of 16-bit stereo at 44100 Hz: 176400 / 2 / 2 = 44100 frames, which is 1
    // second.
    const unsigned frames = unsigned(size) / unsigned(channels) / (unsigned(bits) / 8);
    return float(frames) / float(frequency);
}

void Audio_SetMasterGain(float gain)
{
    if (!EngineOn()) return;
    if (gain < 0) gain = 0;
    if (Audio().positional.listener) Audio().positional.listener->SetGain(gain);
    if (Hardware()) Hardware()->SetMusicVolume(gain, 10);
}

void Audio_Tick()
{
    if (!EngineOn()) return;
    Audio_UpdateListener();
    // Asset fades advance before the voice loop, so the new asset gain is heard in the same tick.
    // Table slots may be null.
    for (std::unique_ptr<cAudio_Sound>& asset : Audio().assets.items) {
        if (!asset || asset->m_fadeSteps <= 0) continue;
        asset->m_gain = std::clamp(asset->m_gain + asset->m_gainStep, 0.0f, 1.0f);
        --asset->m_fadeSteps;
    }
    for (std::unique_ptr<CNoise>& noise : Engine().playingsounds) {
        // The fade is counted down before the ownership test, so it also runs on for a voice that
        // has lost its source.
        if (noise->fadeSteps > 0) {
            noise->gain = std::clamp(noise->gain + noise->gainStep, 0.0f, 1.0f);
            --noise->fadeSteps;
        }
        if (!Owns(noise.get())) continue;
        // The factors multiply: asset 0.5, voice 0.5 and emitter 0.8 give a source gain of 0.2.
        float gain = Audio_AssetGain(noise->sound) * noise->gain;
        if (noise->emitter) gain *= noise->emitter->gain;
        alSourcef(Audio_SourceName(noise->source), AL_GAIN, gain);
    }
    Audio_UpdateEmitters();
}

// ---- music, by file name through the back end

void Audio_PlayMusic(int index, bool loop)
{
    // The music requests do not test EngineOn, so they work with either sound system as long as a
    // back end exists.
    const cAudio_Sound* asset = Asset(index);
    if (Hardware() && asset && !asset->m_fileName.empty()) SND_PlayMusicByName(asset->m_fileName, loop, true);
}

void Audio_StopMusic()
{
    if (Hardware()) Hardware()->StopMusic();
}

void Audio_PauseMusic()
{
    if (Hardware()) Hardware()->PauseMusic();
}

void Audio_ResumeMusic()
{
    if (Hardware()) Hardware()->ResumeMusic();
}

bool Audio_MusicIsPlaying() { return Hardware() && Hardware()->PlayingMP3(); }

void Audio_MusicGain(float gain, int milliseconds)
{
    if (Hardware()) Hardware()->SetMusicVolume(gain, milliseconds);
}
