// Checks of sound data from outside before a decoder reads it: a WAV (RIFF) or AU
// image, or an Ogg file, whose headers claim more bytes than it holds is refused.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// A sound file's image in memory (the game file's audio data, a sound added from a file).
struct SoundImage {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    bool Present() const { return data != nullptr; }
};

// True when every chunk of a RIFF image, or the data of an AU image, lies inside the
// image; otherwise false with the reason in `why`. Other images are left to the decoder.
bool SoundImage_Check(const uint8_t* data, uint32_t size, std::string* why);

// True when every page of the Ogg file lies inside it (read from its current position
// to its end, which is restored); otherwise false with the reason in `why`.
bool OggFile_Check(FILE* file, std::string* why);
