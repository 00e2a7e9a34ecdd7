// The music layer: the Ogg Vorbis file of a music's base name streamed through one
// OpenAL source with two queued buffers, decoded by Tremor a tick at a time. There is
// no MP3 decoder on this platform, so a music file without its Ogg file is reported on
// the console and nothing plays.
#include "audio/music.h"

#include "audio/audio_state.h"
#include "audio/platform/al_objects.h"
#include "foundation/console.h"
#include "foundation/load_save.h"
#include "foundation/timing.h"

#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

class COggStream {
public:
    COggStream() = default;
    ~COggStream() { Quit(); }
    COggStream(const COggStream&) = delete;
    COggStream& operator=(const COggStream&) = delete;

    bool PlayOggPath(const std::string& path, bool loop);
    void StopOgg();
    void PauseOgg();
    void ResumeOgg();
    void OggSetVolume(float volume);
    bool IsOggPlaying() const { return m_playing; }
    void Quit();
    void Tick();

private:
    static constexpr int kDataSize = 32768;

    bool open(const std::string& path);
    bool playback();
    bool stream(ALuint buffer);
    void fillBuffer(int64_t bytes);
    bool update(int64_t milliseconds);
    void empty();
    void checkAL();
    void close();

    FILE* m_file = nullptr;
    OggVorbis_File m_decoder{};
    bool m_decoderOpen = false;
    vorbis_info* m_info = nullptr;
    AlBuffer m_buffers[2];
    AlSource m_source;  // declared after the buffers: deleted before them
    ALenum m_format = AL_FORMAT_STEREO16;
    int64_t m_lastTick = 0;
    int m_pending = 0;
    bool m_playing = false;
    bool m_made = false;
    bool m_more = false;
    bool m_loop = false;
    float m_volume = 1.0f;
    char m_data[kDataSize];  // the decode buffer, reused for the whole run
};

void COggStream::checkAL()
{
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) dbg_csol->Output("OpenAL error: %d", int(error));
}

bool COggStream::PlayOggPath(const std::string& path, bool loop)
{
    if (!m_made) {
        for (AlBuffer& buffer : m_buffers) {
            buffer = AlBuffer::Generate();
            checkAL();
        }
        m_source = AlSource::Generate();
        checkAL();
        alSourcef(m_source.Get(), AL_GAIN, m_volume);
        m_made = true;
    }
    if (!open(path)) return false;
    if (!playback()) {
        close();
        return false;
    }
    m_playing = true;
    m_loop = loop;
    dbg_csol->Output("playing %s\n", path.c_str());
    return true;
}

bool COggStream::open(const std::string& path)
{
    m_file = std::fopen(path.c_str(), "rb");
    if (m_file == nullptr) return false;
    std::string why;
    if (!OggFile_Check(m_file, &why)) {
        std::fclose(m_file);
        m_file = nullptr;
        dbg_csol->Output("Ogg stream %s is damaged and is not played: %s\n", path.c_str(), why.c_str());
        return false;
    }
    const int result = ov_open(m_file, &m_decoder, nullptr, 0);
    if (result < 0) {
        std::fclose(m_file);
        m_file = nullptr;
        dbg_csol->Output("Could not open Ogg stream: Error %d\n", result);
        return false;
    }
    m_decoderOpen = true;  // the decoder owns the file from here
    m_info = ov_info(&m_decoder, -1);
    m_format = m_info && m_info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    return m_info != nullptr;
}

void COggStream::close()
{
    if (m_decoderOpen) ov_clear(&m_decoder);
    m_decoderOpen = false;
    m_file = nullptr;
    m_info = nullptr;
}

bool COggStream::playback()
{
    if (AlSourceState(m_source.Get()) == AL_PLAYING) return true;
    m_pending = 0;
    int filled = 0;
    while (filled < 2 && stream(m_buffers[filled].Get())) ++filled;
    if (filled == 0) return false;
    ALuint queue[2] = {m_buffers[0].Get(), m_buffers[1].Get()};
    alSourceQueueBuffers(m_source.Get(), filled, queue);
    alSourcePlay(m_source.Get());
    m_more = true;
    return true;
}

bool COggStream::stream(ALuint buffer)
{
    bool readSinceSeek = true;
    while (m_pending < kDataSize) {
        int bitstream = 0;
        const long got = ov_read(&m_decoder, m_data + m_pending, kDataSize - m_pending, &bitstream);
        if (got > 0) {
            m_pending += int(got);
            readSinceSeek = true;
            continue;
        }
        if (got < 0) {
            dbg_csol->Output("ov_read error: %d\n", int(got));
            return false;
        }
        // The end of the stream: a looping stream starts again (unless it holds nothing).
        if (m_loop && readSinceSeek) {
            const int seek = ov_raw_seek(&m_decoder, 0);
            if (seek == 0) {
                readSinceSeek = false;
                continue;
            }
            dbg_csol->Output("ov_raw_seek error %d\n", seek);
        }
        if (m_pending == 0) return false;
        break;
    }
    alBufferData(buffer, m_format, m_data, m_pending, ALsizei(m_info->rate));
    m_pending = 0;
    checkAL();
    return true;
}

void COggStream::fillBuffer(int64_t bytes)
{
    const int64_t target = std::min<int64_t>(m_pending + (bytes + 128) / 256 * 256, kDataSize);
    while (m_pending < target) {
        int bitstream = 0;
        const long got = ov_read(&m_decoder, m_data + m_pending, int(target - m_pending), &bitstream);
        if (got <= 0) break;
        m_pending += int(got);
    }
}

bool COggStream::update(int64_t milliseconds)
{
    ALint processed = 0;
    alGetSourcei(m_source.Get(), AL_BUFFERS_PROCESSED, &processed);
    fillBuffer(int64_t(double(milliseconds) * double(m_info->rate) * m_info->channels * 2 * 0.001));
    while (processed-- > 0) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_source.Get(), 1, &buffer);
        checkAL();
        m_more = stream(buffer);
        if (m_more) {
            alSourceQueueBuffers(m_source.Get(), 1, &buffer);
            checkAL();
        }
    }
    return m_more;
}

void COggStream::empty()
{
    ALint queued = 0;
    alGetSourcei(m_source.Get(), AL_BUFFERS_QUEUED, &queued);
    while (queued-- > 0) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_source.Get(), 1, &buffer);
        checkAL();
    }
}

void COggStream::StopOgg()
{
    if (m_playing) {
        alSourceStop(m_source.Get());
        empty();
        close();
    }
    m_playing = m_more = m_loop = false;
}

void COggStream::PauseOgg()
{
    if (m_playing) alSourcePause(m_source.Get());
}

void COggStream::ResumeOgg()
{
    if (m_playing && AlSourceState(m_source.Get()) == AL_PAUSED) alSourcePlay(m_source.Get());
}

void COggStream::OggSetVolume(float volume)
{
    m_volume = volume;
    if (m_made) alSourcef(m_source.Get(), AL_GAIN, volume);
}

void COggStream::Quit()
{
    StopOgg();
    if (m_made) {
        m_source.Reset();
        for (AlBuffer& buffer : m_buffers) buffer.Reset();
        m_made = false;
    }
}

void COggStream::Tick()
{
    const int64_t now = int64_t(Timing_Time() / 1000);
    const int64_t elapsed = m_lastTick == 0 ? 16 : now - m_lastTick;
    m_lastTick = now;
    if (!m_playing) return;
    const ALint state = AlSourceState(m_source.Get());
    if (state == AL_PAUSED) return;
    update(elapsed);
    if (state != AL_STOPPED) return;
    if (m_more) {
        alSourcePlay(m_source.Get());
        return;
    }
    // The queue ran dry with nothing more to play: the music has ended.
    alSourceStop(m_source.Get());
    empty();
    close();
    m_playing = false;
}

// ---- the music layer

MusicState::MusicState() : stream(std::make_unique<COggStream>()) {}
MusicState::~MusicState() = default;

namespace {

MusicState& Music() { return Audio().music; }

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The file of the name in the game's folder (the bundle), the lower-cased form too;
// empty when there is none.
std::string FindMusicFile(const std::string& name)
{
    char path[kFileNameBufferSize];
    LoadSave::_GetBundleFileName(path, sizeof path, name.c_str());
    if (path[0] != '\0' && LoadSave::_FileExists(path)) return path;
    if (g_pWorkingDirectory != nullptr && name.find('/') == std::string::npos) {
        const std::string beside = std::string(g_pWorkingDirectory) + "/" + name;
        if (LoadSave::_FileExists(beside.c_str())) return beside;
    }
    return std::string();
}

}  // namespace

void Mac_InitAudio() {}
void Mac_QuitAudio() {}
void Mac_CloseAudio() { Music().stream->Quit(); }

bool Mac_PlayOgg(const std::string& fileName, bool loop)
{
    std::string name = Lower(fileName);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    const std::string path = FindMusicFile(name + ".ogg");
    return !path.empty() && Music().stream->PlayOggPath(path, loop);
}

void Mac_PlayMP3(const std::string& fileName, bool loop)
{
    Music().stream->StopOgg();
    if (Mac_PlayOgg(fileName, loop)) return;
    // No decoder for the file itself: reported, and nothing plays.
    const std::string name = Lower(fileName);
    const std::string path = FindMusicFile(name);
    dbg_csol->Output("MP3 error - %s\n", path.empty() ? name.c_str() : path.c_str());
}

void Mac_StopMP3() { Music().stream->StopOgg(); }
void Mac_PauseMP3() { Music().stream->PauseOgg(); }
void Mac_ResumeMP3() { Music().stream->ResumeOgg(); }
bool Mac_PlayingMP3() { return Music().stream->IsOggPlaying(); }

void Mac_MP3_SetVolume(float volume)
{
    Music().stream->OggSetVolume(volume);
    Music().volume = volume;
}

void Mac_Tick() { Music().stream->Tick(); }
