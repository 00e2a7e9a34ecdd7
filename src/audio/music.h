// The music layer of both sound systems: one piece of music at a time, streamed from
// the Ogg Vorbis file of the music's base name. This platform has no MP3 decoder: a
// music file without such an Ogg file is reported and nothing plays.
#pragma once

#include <memory>
#include <string>

class COggStream;

struct MusicState {
    MusicState();
    ~MusicState();
    std::unique_ptr<COggStream> stream;  // made once, kept for the run
    float volume = 1.0f;
};

void Mac_InitAudio();
void Mac_QuitAudio();
void Mac_CloseAudio();
void Mac_PlayMP3(const std::string& fileName, bool loop);
bool Mac_PlayOgg(const std::string& fileName, bool loop);
void Mac_StopMP3();
void Mac_PauseMP3();
void Mac_ResumeMP3();
bool Mac_PlayingMP3();
void Mac_MP3_SetVolume(float volume);
void Mac_Tick();
