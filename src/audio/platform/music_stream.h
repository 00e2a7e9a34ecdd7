// One piece of music streamed through one OpenAL source with two queued buffers, decoded a
// tick at a time into one decode buffer of 32768 bytes that is kept for the run: each tick
// reads ahead only what plays in the time since the last one and refills only the buffers
// OpenAL has finished. The music layer has two: the Ogg stream and the sound player's.
#pragma once

#include "audio/platform/al_objects.h"
#include "audio/platform/music_decoder.h"

#include <cstdint>
#include <memory>

class CMusicStream {
public:
    CMusicStream() = default;
    ~CMusicStream() { Quit(); }
    CMusicStream(const CMusicStream&) = delete;
    CMusicStream& operator=(const CMusicStream&) = delete;

    // Plays the decoder from where it stands (its start); false, the decoder dropped, when
    // it gives nothing to play. The source and its buffers are made on the first call.
    bool Play(std::unique_ptr<MusicDecoder> decoder, bool loop);
    void Stop();
    void Pause();
    void Resume();
    void SetVolume(float volume);
    // From Play until the music is stopped or has ended, paused or not.
    bool IsOpen() const { return m_playing; }
    bool IsPaused() const { return m_paused; }
    // Stops, and deletes the source and the buffers.
    void Quit();
    // Every frame: refills the buffers played since the last tick and ends music that ran
    // out. The first tick of the run counts 16 ms.
    void Tick();

private:
    static constexpr int kDataSize = 32768;

    bool playback();
    bool stream(ALuint buffer);
    void fillBuffer(int64_t bytes);
    bool update(int64_t milliseconds);
    void empty();
    void checkAL();
    void close();

    std::unique_ptr<MusicDecoder> m_decoder;
    AlBuffer m_buffers[2];
    AlSource m_source;  // declared after the buffers: deleted before them
    ALenum m_format = AL_FORMAT_STEREO16;
    int64_t m_lastTick = 0;
    int m_pending = 0;  // bytes decoded into m_data, not yet handed to a buffer
    bool m_playing = false;
    bool m_paused = false;
    bool m_made = false;
    bool m_more = false;  // the last refill produced data
    bool m_loop = false;
    float m_volume = 1.0f;
    alignas(4) char m_data[kDataSize];
};
