// The music decoders: Tremor's vorbisfile for the Ogg streams; for the files of the sound
// player, libmpg123 for MP3 and libsndfile for WAV, AIFF, AU and CAF, chosen by the first
// bytes of the file.
#include "audio/platform/music_decoder.h"

#include "audio/sound_image.h"
#include "foundation/console.h"

#include <mpg123.h>
#include <sndfile.h>
#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

class OggDecoder final : public MusicDecoder {
public:
    // Takes the open file over; false (the file closed) when Tremor cannot read it.
    bool Open(FILE* file)
    {
        const int result = ov_open(file, &m_decoder, nullptr, 0);
        if (result < 0) {
            std::fclose(file);
            dbg_csol->Output("Could not open Ogg stream: Error %d\n", result);
            return false;
        }
        m_open = true;  // the decoder owns the file from here
        const vorbis_info* info = ov_info(&m_decoder, -1);
        if (info == nullptr || info->rate <= 0) return false;
        m_channels = info->channels == 1 ? 1 : 2;
        m_rate = info->rate;
        return true;
    }
    ~OggDecoder() override
    {
        if (m_open) ov_clear(&m_decoder);  // closes the file
    }
    long Read(char* into, int bytes) override
    {
        int bitstream = 0;
        return ov_read(&m_decoder, into, bytes, &bitstream);
    }
    void ReportReadError(long code) const override { dbg_csol->Output("ov_read error: %d\n", int(code)); }
    bool Rewind() override
    {
        const int seek = ov_raw_seek(&m_decoder, 0);
        if (seek != 0) dbg_csol->Output("ov_raw_seek error %d\n", seek);
        return seek == 0;
    }

private:
    OggVorbis_File m_decoder{};
    bool m_open = false;
};

// libsndfile reads the file through these, so that a file opened by the caller (or one in
// memory) serves as well as a path.
sf_count_t FileLength(void* file)
{
    FILE* f = static_cast<FILE*>(file);
    const long at = std::ftell(f);
    if (at < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
    const long end = std::ftell(f);
    std::fseek(f, at, SEEK_SET);
    return end;
}
sf_count_t FileSeek(sf_count_t offset, int whence, void* file)
{
    FILE* f = static_cast<FILE*>(file);
    return std::fseek(f, long(offset), whence) == 0 ? std::ftell(f) : -1;
}
sf_count_t FileRead(void* into, sf_count_t count, void* file)
{
    return sf_count_t(std::fread(into, 1, size_t(count), static_cast<FILE*>(file)));
}
sf_count_t FileTell(void* file) { return std::ftell(static_cast<FILE*>(file)); }

// The containers of the platform's sound player that libsndfile reads (it reads more,
// raw and tracker formats among them, which the player does not).
bool PlayerReads(int format)
{
    switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
    case SF_FORMAT_AIFF:
    case SF_FORMAT_AU:
    case SF_FORMAT_CAF: return true;
    default: return false;
    }
}

// At most this many frames are decoded at a time into the decoder's own buffer when a
// file has more than two channels (only the first two are kept: front left and right).
constexpr sf_count_t kWideFrames = 1024;

class SoundFileDecoder final : public MusicDecoder {
public:
    explicit SoundFileDecoder(FILE* file) : m_file(file) {}
    ~SoundFileDecoder() override
    {
        if (m_sound != nullptr) sf_close(m_sound);
        std::fclose(m_file);
    }
    bool Open(std::string* why)
    {
        static SF_VIRTUAL_IO io = {FileLength, FileSeek, FileRead, nullptr, FileTell};
        SF_INFO info{};
        m_sound = sf_open_virtual(&io, SFM_READ, &info, m_file);
        if (m_sound == nullptr) {
            *why = sf_strerror(nullptr);
            return false;
        }
        if (!PlayerReads(info.format)) {
            *why = "not a format the sound player reads";
            return false;
        }
        if (info.channels < 1 || info.samplerate <= 0) {
            *why = "no channels or no sample rate";
            return false;
        }
        m_fileChannels = info.channels;
        m_channels = std::min(info.channels, 2);
        m_rate = info.samplerate;
        if (m_fileChannels > 2) m_wide.resize(size_t(kWideFrames) * size_t(m_fileChannels));
        return true;
    }
    long Read(char* into, int bytes) override
    {
        const sf_count_t frames = bytes / (2 * m_channels);
        sf_count_t got = 0;
        if (m_fileChannels <= 2) {
            got = sf_readf_short(m_sound, reinterpret_cast<short*>(into), frames);
        } else {
            short* out = reinterpret_cast<short*>(into);
            while (got < frames) {
                const sf_count_t n = sf_readf_short(m_sound, m_wide.data(), std::min(frames - got, kWideFrames));
                if (n <= 0) break;
                for (sf_count_t f = 0; f < n; ++f, ++got) {
                    out[2 * got] = m_wide[size_t(f * m_fileChannels)];
                    out[2 * got + 1] = m_wide[size_t(f * m_fileChannels + 1)];
                }
            }
        }
        if (got > 0) return long(got * 2 * m_channels);
        return sf_error(m_sound) != SF_ERR_NO_ERROR ? -1 : 0;
    }
    void ReportReadError(long) const override
    {
        dbg_csol->Output("Sound file read error: %s\n", sf_strerror(m_sound));
    }
    bool Rewind() override
    {
        if (sf_seek(m_sound, 0, SEEK_SET) == 0) return true;
        dbg_csol->Output("Sound file seek error: %s\n", sf_strerror(m_sound));
        return false;
    }

private:
    FILE* m_file;
    SNDFILE* m_sound = nullptr;
    int m_fileChannels = 0;
    std::vector<short> m_wide;
};

ssize_t HandleRead(void* file, void* into, size_t count)
{
    return ssize_t(std::fread(into, 1, count, static_cast<FILE*>(file)));
}
off_t HandleSeek(void* file, off_t offset, int whence)
{
    FILE* f = static_cast<FILE*>(file);
    return std::fseek(f, long(offset), whence) == 0 ? off_t(std::ftell(f)) : off_t(-1);
}

// MP3 (MPEG audio layers 1 to 3) through libmpg123, quietly: a damaged stream is reported
// here, once, rather than by the library on standard error.
class Mp3Decoder final : public MusicDecoder {
public:
    explicit Mp3Decoder(FILE* file) : m_file(file) {}
    ~Mp3Decoder() override
    {
        if (m_handle != nullptr) mpg123_delete(m_handle);  // closes the stream, not the file
        std::fclose(m_file);
    }
    bool Open(std::string* why)
    {
        int error = MPG123_OK;
        m_handle = mpg123_new(nullptr, &error);
        if (m_handle == nullptr) {
            *why = mpg123_plain_strerror(error);
            return false;
        }
        mpg123_param(m_handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        // 16-bit samples at whatever rate and channel count the stream has.
        mpg123_format_none(m_handle);
        const long* rates = nullptr;
        size_t count = 0;
        mpg123_rates(&rates, &count);
        for (size_t i = 0; i < count; ++i)
            mpg123_format(m_handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        long rate = 0;
        int channels = 0, encoding = 0;
        if (mpg123_replace_reader_handle(m_handle, HandleRead, HandleSeek, nullptr) != MPG123_OK ||
            mpg123_open_handle(m_handle, m_file) != MPG123_OK ||
            mpg123_getformat(m_handle, &rate, &channels, &encoding) != MPG123_OK) {
            *why = mpg123_strerror(m_handle);
            return false;
        }
        if (rate <= 0 || channels < 1 || channels > 2) {
            *why = "no sample rate or no channels";
            return false;
        }
        m_rate = rate;
        m_channels = channels;
        return true;
    }
    long Read(char* into, int bytes) override
    {
        // A call may decode a frame that gives no samples (a tag, a frame of the stream's
        // own header); so many in a row end the stream as damaged.
        for (int calls = 0; calls < kEmptyReads; ++calls) {
            size_t done = 0;
            const int result = mpg123_read(m_handle, reinterpret_cast<unsigned char*>(into), size_t(bytes), &done);
            if (done > 0) return long(done);
            if (result == MPG123_DONE) return 0;
            if (result == MPG123_NEW_FORMAT) {
                long rate = 0;
                int channels = 0, encoding = 0;
                mpg123_getformat(m_handle, &rate, &channels, &encoding);
                if (rate == m_rate && channels == m_channels) continue;
                m_error = "the stream changes its sample rate or channels";
                return -1;
            }
            if (result == MPG123_OK) continue;
            m_error = mpg123_strerror(m_handle);
            return -1;
        }
        m_error = "no samples in a long run of frames";
        return -1;
    }
    void ReportReadError(long) const override { dbg_csol->Output("MP3 decoding error: %s\n", m_error.c_str()); }
    bool Rewind() override
    {
        if (mpg123_seek(m_handle, 0, SEEK_SET) >= 0) return true;
        dbg_csol->Output("MP3 seek error: %s\n", mpg123_strerror(m_handle));
        return false;
    }

private:
    static constexpr int kEmptyReads = 4096;
    FILE* m_file;
    mpg123_handle* m_handle = nullptr;
    std::string m_error;
};

// Which library reads the file, by its first bytes.
enum class FileKind { kNone, kSoundFile, kMp3 };
FileKind KindOf(FILE* file)
{
    unsigned char head[12] = {};
    const size_t got = std::fread(head, 1, sizeof head, file);
    std::rewind(file);
    auto is = [&](size_t at, const char* text) {
        const size_t n = std::strlen(text);
        return got >= at + n && std::memcmp(head + at, text, n) == 0;
    };
    if (((is(0, "RIFF") || is(0, "RIFX") || is(0, "RF64")) && is(8, "WAVE")) ||
        (is(0, "FORM") && (is(8, "AIFF") || is(8, "AIFC"))) || is(0, ".snd") || is(0, "caff"))
        return FileKind::kSoundFile;
    if (is(0, "ID3") || (got >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0)) return FileKind::kMp3;
    return FileKind::kNone;
}

// The decoder of the file, which it owns from here; null when it does not open.
template <class Decoder>
std::unique_ptr<MusicDecoder> Opened(FILE* file, std::string* why)
{
    auto decoder = std::make_unique<Decoder>(file);
    if (!decoder->Open(why)) return nullptr;
    return decoder;
}

}  // namespace

std::unique_ptr<MusicDecoder> OpenOggDecoder(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return nullptr;
    std::string why;
    if (!OggFile_Check(file, &why)) {
        std::fclose(file);
        dbg_csol->Output("Ogg stream %s is damaged and is not played: %s\n", path.c_str(), why.c_str());
        return nullptr;
    }
    auto decoder = std::make_unique<OggDecoder>();
    if (!decoder->Open(file)) return nullptr;
    return decoder;
}

std::unique_ptr<MusicDecoder> OpenSoundFileDecoder(FILE* file, std::string* why)
{
    if (file == nullptr) {
        *why = "the file cannot be opened";
        return nullptr;
    }
    switch (KindOf(file)) {
    case FileKind::kSoundFile: return Opened<SoundFileDecoder>(file, why);
    case FileKind::kMp3: return Opened<Mp3Decoder>(file, why);
    case FileKind::kNone: break;
    }
    std::fclose(file);
    *why = "neither MP3 nor a WAV, AIFF, AU or CAF file";
    return nullptr;
}
