// The music stream: two OpenAL buffers kept queued on one source from a decoder.
#include "audio/platform/music_stream.h"

#include "foundation/console.h"
#include "foundation/timing.h"

#include <algorithm>

void CMusicStream::checkAL()
{
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) dbg_csol->Output("OpenAL error: %d", int(error));
}

bool CMusicStream::Play(std::unique_ptr<MusicDecoder> decoder, bool loop)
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
    m_decoder = std::move(decoder);
    if (!m_decoder) return false;
    m_format = m_decoder->Channels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    if (!playback()) {
        close();
        return false;
    }
    m_playing = true;
    m_paused = false;
    // Set only after the first two fills, which therefore run without it: music that
    // ends within them plays through once, and the tick that finds the queue dry starts
    // it again, looping from then on.
    m_loop = loop;
    return true;
}

void CMusicStream::close()
{
    m_decoder.reset();
    m_playing = m_paused = false;
}

bool CMusicStream::playback()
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

bool CMusicStream::stream(ALuint buffer)
{
    bool readSinceSeek = true;
    while (m_pending < kDataSize) {
        const long got = m_decoder->Read(m_data + m_pending, kDataSize - m_pending);
        if (got > 0) {
            m_pending += int(got);
            readSinceSeek = true;
            continue;
        }
        if (got < 0) {
            m_decoder->ReportReadError(got);
            return false;
        }
        // The end of the stream: a looping stream starts again (unless it holds nothing).
        if (m_loop && readSinceSeek && m_decoder->Rewind()) {
            readSinceSeek = false;
            continue;
        }
        if (m_pending == 0) return false;
        break;
    }
    alBufferData(buffer, m_format, m_data, m_pending, ALsizei(m_decoder->Rate()));
    m_pending = 0;
    checkAL();
    return true;
}

void CMusicStream::fillBuffer(int64_t bytes)
{
    const int64_t target = std::min<int64_t>(m_pending + (bytes + 128) / 256 * 256, kDataSize);
    while (m_pending < target) {
        const long got = m_decoder->Read(m_data + m_pending, int(target - m_pending));
        if (got <= 0) break;
        m_pending += int(got);
    }
}

bool CMusicStream::update(int64_t milliseconds)
{
    ALint processed = 0;
    alGetSourcei(m_source.Get(), AL_BUFFERS_PROCESSED, &processed);
    fillBuffer(int64_t(double(milliseconds) * double(m_decoder->Rate()) * m_decoder->Channels() * 2 * 0.001));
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

void CMusicStream::empty()
{
    ALint queued = 0;
    alGetSourcei(m_source.Get(), AL_BUFFERS_QUEUED, &queued);
    while (queued-- > 0) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_source.Get(), 1, &buffer);
        checkAL();
    }
}

void CMusicStream::Stop()
{
    if (m_playing) {
        alSourceStop(m_source.Get());
        empty();
        close();
    }
    m_more = m_loop = false;
}

void CMusicStream::Pause()
{
    if (!m_playing) return;
    alSourcePause(m_source.Get());
    m_paused = true;
}

void CMusicStream::Resume()
{
    if (!m_playing || !m_paused) return;
    m_paused = false;
    // A source whose queue ran dry just before the pause is started again by the tick,
    // once it holds new data.
    if (AlSourceState(m_source.Get()) == AL_PAUSED) alSourcePlay(m_source.Get());
}

void CMusicStream::SetVolume(float volume)
{
    m_volume = volume;
    if (m_made) alSourcef(m_source.Get(), AL_GAIN, volume);
}

void CMusicStream::Quit()
{
    Stop();
    if (m_made) {
        m_source.Reset();
        for (AlBuffer& buffer : m_buffers) buffer.Reset();
        m_made = false;
    }
}

void CMusicStream::Tick()
{
    const int64_t now = int64_t(Timing_Time() / 1000);
    const int64_t elapsed = m_lastTick == 0 ? 16 : now - m_lastTick;
    m_lastTick = now;
    if (!m_playing || m_paused) return;
    const ALint state = AlSourceState(m_source.Get());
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
}
