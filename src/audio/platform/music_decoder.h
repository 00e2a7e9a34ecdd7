// The decoders the music layer streams from: Ogg Vorbis files through Tremor, and the
// sound player's files, recognised by what they hold: MP3 through libmpg123, WAV, AIFF,
// AU and CAF through libsndfile. All give 16-bit signed samples in the machine's
// (little-endian) order, one or two channels interleaved.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

class MusicDecoder {
public:
    virtual ~MusicDecoder() = default;
    int Channels() const { return m_channels; }  // 1 or 2
    long Rate() const { return m_rate; }         // frames a second
    // Decodes up to `bytes` bytes (whole frames) into `into`: the bytes written, 0 at the
    // end of the stream, negative for a failure, which ReportReadError describes.
    virtual long Read(char* into, int bytes) = 0;
    virtual void ReportReadError(long code) const = 0;
    // Back to the start of the stream; false, after saying why, when it cannot go there.
    virtual bool Rewind() = 0;

protected:
    int m_channels = 0;
    long m_rate = 0;
};

// The Ogg Vorbis file at the path; null when there is none or it does not open (a
// damaged one is reported on the console).
std::unique_ptr<MusicDecoder> OpenOggDecoder(const std::string& path);
// Whatever file the sound player reads, whatever its name says; the decoder owns the
// file from here (it is closed on failure too). Null, with the reason in `why`, for a file
// of no format the player reads or one that does not decode.
std::unique_ptr<MusicDecoder> OpenSoundFileDecoder(FILE* file, std::string* why);
