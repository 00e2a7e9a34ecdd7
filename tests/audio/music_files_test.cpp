// Music files other than Ogg: the sound player's decoders (MP3, WAV, AIFF and what they
// refuse), and the lookup of music files whatever the case of their names.
#include "audio_fixture.h"

#include "audio/platform/music_decoder.h"
#include "gamedata/game_paths.h"
#include "support/game_run.h"

#include <sndfile.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

const std::string kMusicGame = std::string(RUNNER_SOURCE_DIR) + "/tests/games/music/";

// A tone of the frames in each channel (channel c at (c + 1) x 1000 of amplitude, so that
// the channels can be told apart), written by libsndfile in the format.
void WriteTone(const std::string& path, int format, int rate, int channels, int frames)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    std::vector<short> samples(size_t(frames) * size_t(channels));
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            samples[size_t(f * channels + c)] = short((c + 1) * 1000 * ((f / 20) % 2 ? 1 : -1));
    sf_writef_short(file, samples.data(), frames);
    sf_close(file);
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

struct Decoded {
    int channels = 0;
    long rate = 0;
    size_t frames = 0;
    int peak[2] = {0, 0};  // of each channel
};

// Decodes the whole stream in pieces of the stream's own size.
Decoded DecodeAll(MusicDecoder& decoder)
{
    Decoded out{decoder.Channels(), decoder.Rate()};
    std::vector<short> buffer(4096);
    for (;;) {
        const long got = decoder.Read(reinterpret_cast<char*>(buffer.data()), int(buffer.size() * 2));
        if (got <= 0) break;
        const size_t samples = size_t(got) / 2;
        out.frames += samples / size_t(out.channels);
        for (size_t i = 0; i < samples; ++i)
            out.peak[i % size_t(out.channels)] = std::max(out.peak[i % size_t(out.channels)], std::abs(int(buffer[i])));
    }
    return out;
}

// Every format the sound player reads plays in one or two channels at its own rate, a file
// of more channels keeping its first two; the formats it does not read, and files that
// do not decode, are refused with a reason. The file's name never decides.
TEST(MusicDecoders, ThePlayersFormatsDecodeAndOthersAreRefused)
{
    gamerun::TempFolder folder;
    const std::string at = folder.Path() + "/";
    WriteTone(at + "stereo.mp3", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 8000);
    WriteTone(at + "tone.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 8000, 1, 4000);
    WriteTone(at + "wide.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 3, 3000);
    WriteTone(at + "tone.au", SF_FORMAT_AU | SF_FORMAT_PCM_16, 11025, 1, 1000);
    WriteTone(at + "tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050, 1, 1000);
    WriteBytes(at + "junk.mp3", std::string(2000, 'x'));
    WriteBytes(at + "empty.mp3", "");
    struct Case {
        const char* what;
        std::string path;
        int channels;
        long rate;
        size_t frames;
        int peaks[2];
    } cases[] = {
        {"MP3", kMusicGame + "theme.mp3", 1, 22050, 22050, {12000, 0}},
        {"WAV under an MP3 name", at + "stereo.mp3", 2, 44100, 8000, {1000, 2000}},
        {"AIFF", at + "tone.aiff", 1, 8000, 4000, {1000, 0}},
        {"WAV of three channels", at + "wide.wav", 2, 22050, 3000, {1000, 2000}},
        {"AU", at + "tone.au", 1, 11025, 1000, {1000, 0}},
        {"FLAC", at + "tone.flac", 0, 0, 0, {}},
        {"MP3 cut within its first frame", kMusicGame + "broken.mp3", 0, 0, 0, {}},
        {"bytes of no format", at + "junk.mp3", 0, 0, 0, {}},
        {"an empty file", at + "empty.mp3", 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        std::unique_ptr<MusicDecoder> decoder = OpenSoundFileDecoder(std::fopen(c.path.c_str(), "rb"), &why);
        if (c.channels == 0) {
            EXPECT_EQ(decoder, nullptr);
            EXPECT_FALSE(why.empty());
            continue;
        }
        ASSERT_NE(decoder, nullptr) << why;
        const Decoded first = DecodeAll(*decoder);
        EXPECT_EQ(first.channels, c.channels);
        EXPECT_EQ(first.rate, c.rate);
        EXPECT_EQ(first.frames, c.frames);
        for (int ch = 0; ch < c.channels; ++ch) EXPECT_NEAR(first.peak[ch], c.peaks[ch], c.peaks[ch] / 20) << ch;
        ASSERT_TRUE(decoder->Rewind());
        EXPECT_EQ(DecodeAll(*decoder).frames, c.frames) << "from the start again";
    }
    std::string why;
    EXPECT_EQ(OpenSoundFileDecoder(nullptr, &why), nullptr);
}

// A music file is found beside the game whatever the case of the name asked for or of the
// file: the name itself first, then its lower-cased form, then any that differs in case.
TEST(MusicFiles, AreFoundWhateverTheCaseOfTheirNames)
{
    gamerun::TempFolder folder;
    SetGameName(folder.Path() + "/game.ios");
    fs::create_directories(folder.Path() + "/Music");
    for (const char* file : {"THEME.OGG", "Music/Tune.Mp3", "both.mp3", "Both.mp3", "BOTH.MP3", "Music/README"})
        WriteBytes(folder.Path() + "/" + file, "x");
    const struct {
        const char* name;
        const char* found;  // below the folder; empty: none
    } cases[] = {
        {"theme.ogg", "THEME.OGG"}, {"Theme.Ogg", "THEME.OGG"},     {"music/tune.mp3", "Music/Tune.Mp3"},
        {"Both.mp3", "Both.mp3"},   {"BOTH.mp3", "both.mp3"},       {"bOTH.mP3", "both.mp3"},
        {"none.ogg", ""},           {"music", ""},                  {"music/readme/x", ""},
    };
    for (const auto& c : cases) {
        const std::string found = FindMusicFile(c.name);
        EXPECT_EQ(found, *c.found ? folder.Path() + "/" + c.found : std::string()) << c.name;
    }
    SetGameName("");
}

}  // namespace
