// Sound data from outside (a game file's audio, sound_add, music beside the game): a WAV
// or AU image is checked and, when the check lets it through, decoded as the sample layer
// decodes it; an Ogg file ("OggS" first) is checked and, when let through, decoded to its
// end as music streams it; anything else (MP3, WAV, AIFF, ...) is decoded as the sound
// player's music, rewound once and decoded again.
#include "audio/platform/music_decoder.h"
#include "audio/sound_image.h"
#include "fuzz_target.h"

#include <AL/alut.h>
#include <tremor/ivorbisfile.h>

#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInit();
    setenv("ALSOFT_DRIVERS", "null", 1);
    return alutInit(nullptr, nullptr) == AL_TRUE ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 24)) return 0;
    std::string why;
    if (size >= 4 && std::memcmp(data, "OggS", 4) == 0) {
        FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
        if (!file) return 0;
        OggVorbis_File decoder;
        if (!OggFile_Check(file, &why) || ov_open(file, &decoder, nullptr, 0) != 0) {
            std::fclose(file);
            return 0;
        }
        char pcm[4096];
        int bitstream = 0;
        for (int reads = 0; reads < 4096 && ov_read(&decoder, pcm, sizeof pcm, &bitstream) > 0; ++reads) {}
        ov_clear(&decoder);  // closes the file
        return 0;
    }
    if (FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb")) {
        if (std::unique_ptr<MusicDecoder> decoder = OpenSoundFileDecoder(file, &why)) {
            char pcm[4096];
            for (int pass = 0; pass < 2; ++pass) {
                for (int reads = 0; reads < 4096 && decoder->Read(pcm, sizeof pcm) > 0; ++reads) {}
                if (!decoder->Rewind()) break;
            }
        }
    }
    if (!SoundImage_Check(data, uint32_t(size), &why)) return 0;
    const ALuint buffer = alutCreateBufferFromFileImage(data, ALsizei(size));
    alutGetError();
    if (buffer != 0) alDeleteBuffers(1, &buffer);
    alGetError();
    return 0;
}
