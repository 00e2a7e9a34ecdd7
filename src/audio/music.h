// The music layer of both sound systems: one piece of music at a time. A music file's
// Ogg Vorbis file of the same base name is streamed when there is one; otherwise the file
// itself plays through the sound player (MP3, WAV, AIFF, ... decoded by libsndfile and
// streamed the same way). A file nothing decodes is reported and nothing plays.
#pragma once

#include <memory>
#include <string>

class CMusicStream;

struct MusicState {
    MusicState();
    ~MusicState();
    // Made once, kept for the run.
    std::unique_ptr<CMusicStream> ogg;     // the Ogg stream
    std::unique_ptr<CMusicStream> player;  // the sound player
    float volume = 1.0f;                   // the music volume the player is given
};

void Mac_InitAudio();
void Mac_QuitAudio();
void Mac_CloseAudio();
void Mac_PlayMP3(const std::string& fileName, bool loop);
bool Mac_PlayOgg(const std::string& fileName, bool loop);
void Mac_StopMP3();
void Mac_PauseMP3();
void Mac_ResumeMP3();
// True while the Ogg stream is open (paused too), else while the player plays (a paused
// player does not count, as the platform's sound player reports it).
bool Mac_PlayingMP3();
void Mac_MP3_SetVolume(float volume);
void Mac_Tick();
// The file of the name in the game's folder (the bundle), else beside the game file: the
// name exactly, its lower-cased form, else a file whose name differs only in case; empty
// when there is none.
std::string FindMusicFile(const std::string& name);
