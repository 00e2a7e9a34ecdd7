// Packed games that play sound, heard through OpenAL Soft's wave-file driver: the wave
// file holds one stretch of sound per thing played, as long as it played (pauses, stops
// and loops included), at the gain the distance model gives it (the lossy music within a
// few hundredths). Each game is packed as
// bytecode and as source text.
#include "support/game_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

struct Stretch {
    double start, seconds;
    int peak;
};

// The runs of 10 ms windows whose peak is above a noise floor, in a mono 16-bit wave file.
std::vector<Stretch> Stretches(const std::string& path, double* length)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples;
    for (size_t at = 12; at + 8 <= file.size();) {
        uint32_t size;
        std::memcpy(&size, &file[at + 4], 4);
        if (std::memcmp(&file[at], "data", 4) == 0) {
            size = uint32_t(std::min<size_t>(size, file.size() - at - 8));
            samples.resize(size / 2);
            std::memcpy(samples.data(), &file[at + 8], samples.size() * 2);
            break;
        }
        at += 8 + size;
    }
    constexpr int kRate = 22050, kWindow = kRate / 100;
    *length = double(samples.size()) / kRate;
    std::vector<Stretch> stretches;
    bool inside = false;
    for (size_t w = 0; w + kWindow <= samples.size(); w += kWindow) {
        int peak = 0;
        for (size_t i = w; i < w + kWindow; ++i) peak = std::max(peak, std::abs(int(samples[i])));
        if (peak > 300) {
            if (!inside) stretches.push_back({double(w) / kRate, 0, 0});
            inside = true;
            stretches.back().seconds = double(w + kWindow) / kRate - stretches.back().start;
            stretches.back().peak = std::max(stretches.back().peak, peak);
        } else {
            inside = false;
        }
    }
    return stretches;
}

struct Heard {
    gamerun::Run run;
    std::vector<Stretch> stretches;
    double length = 0;
};

Heard PlayAndListen(const std::string& project, bool source)
{
    gamerun::TempFolder folder;
    const std::string game = folder.Path() + "/game.ios";
    std::vector<std::string> pack;
    if (source) pack.push_back("--source");
    EXPECT_EQ(gamerun::Pack(gamerun::GameProject(project), game, pack), "");
    const std::string conf = folder.Path() + "/alsoft.conf", wave = folder.Path() + "/out.wav";
    std::ofstream(conf) << "channels=mono\nsample-type=int16\nfrequency=22050\ndrivers=wave\n[wave]\nfile=" << wave
                        << "\n";
    gamerun::RunOptions options;
    options.environment = {"ALSOFT_CONF=" + conf, "ALSOFT_DRIVERS=wave"};
    options.startupLog = true;  // the music test reads which file streams from its "playing" line
    Heard heard;
    heard.run = gamerun::Play(game, options);
    heard.stretches = Stretches(wave, &heard.length);
    return heard;
}

void ExpectStretches(const Heard& heard, const std::vector<double>& seconds, const std::vector<double>& gains)
{
    ASSERT_FALSE(heard.run.timedOut);
    EXPECT_EQ(heard.run.exitStatus, 0) << heard.run.output << heard.run.errors;
    ASSERT_EQ(heard.stretches.size(), seconds.size()) << heard.run.output;
    for (size_t i = 0; i < seconds.size(); ++i) {
        EXPECT_NEAR(heard.stretches[i].seconds, seconds[i], 0.12) << "stretch " << i;
        EXPECT_NEAR(double(heard.stretches[i].peak) / heard.stretches[0].peak, gains[i], 0.06) << "stretch " << i;
    }
    // The file runs from the device's start to the game's end, just past the last sound.
    const Stretch& last = heard.stretches.back();
    EXPECT_GE(heard.length, last.start + last.seconds);
    EXPECT_LE(heard.length, last.start + last.seconds + 1.5);
}

class AudioGame : public testing::TestWithParam<bool> {};

TEST_P(AudioGame, TheEnginePlaysASoundMusicWithAPauseAndALoopUntilStopped)
{
    const Heard heard = PlayAndListen("audio", GetParam());
    EXPECT_EQ(heard.run.GameLog(),
              (std::vector<std::string>{"beep 200000 type 0 length 0.50", "beep done 00", "music 111", "music paused 1",
                                        "music done 0", "loop 1", "loop stopped 0"}));
    // The beep (0.5 s); the music's first 0.5 s, and after the pause its other 1.5 s; the
    // looping beep until it is stopped 1.5 s later.
    ExpectStretches(heard, {0.5, 0.5, 1.5, 1.5}, {1, 1, 1, 1});
}

TEST_P(AudioGame, TheOlderSystemPlaysASoundMusicStoppedAndALoopUntilStopped)
{
    const Heard heard = PlayAndListen("audio_old", GetParam());
    EXPECT_EQ(heard.run.GameLog(), (std::vector<std::string>{"beep 1 kind 1", "beep done 0", "music 1",
                                                             "music stopped 0", "loop 1", "loop stopped 0"}));
    ExpectStretches(heard, {0.5, 1.0, 1.5}, {1, 1, 1});
}

// Music files other than Ogg, heard through the older system (the audio engine's music
// requests pause and resume it): theme.mp3, with no Ogg file of its name, plays through the
// sound player; it is not playing while paused, and it loops at the volume set until it is
// stopped. Theme2.MP3 streams theme2.ogg (named in lower case), which still plays while
// paused. A damaged MP3 is reported and nothing plays. (theme.mp3 and theme2.ogg: one
// second of a 441 Hz tone, 22050 Hz mono, written by libsndfile; broken.mp3: the first
// 200 bytes of theme.mp3.)
TEST_P(AudioGame, MusicFilesOtherThanOggPlayPauseLoopAndStop)
{
    const Heard heard = PlayAndListen("music", GetParam());
    EXPECT_EQ(heard.run.GameLog(),
              (std::vector<std::string>{"mp3 1 kind 1", "paused 00", "resumed 1", "ended 0", "loop 1", "still 1",
                                        "stopped 0", "ogg 1", "ogg paused 1", "ogg stopped 0", "broken 0"}));
    EXPECT_NE(heard.run.output.find("/theme2.ogg\n"), std::string::npos) << heard.run.output;
    EXPECT_NE(heard.run.output.find("/snd_broken.mp3 does not decode: "), std::string::npos) << heard.run.output;
    EXPECT_NE(heard.run.output.find("MP3 error - "), std::string::npos) << heard.run.output;
    EXPECT_EQ(heard.run.output.find("MP3 error - ", heard.run.output.find("MP3 error - ") + 1), std::string::npos)
        << "reported once: " << heard.run.output;
    // The MP3's first 0.4 s, and after the pause its other 0.6 s; the loop at half volume
    // for 1.5 s; the Ogg stream for 0.5 s.
    ExpectStretches(heard, {0.4, 0.6, 1.5, 0.5}, {1, 1, 0.5, 1});
}

// One emitter at a distance from the listener under each distance model: none, inverse,
// inverse clamped, linear, linear clamped, exponent, exponent clamped, and the default
// model at the reference distance (full gain).
TEST_P(AudioGame, EmittersAreHeardAtTheGainsOfTheDistanceModels)
{
    const Heard heard = PlayAndListen("audio_falloff", GetParam());
    ExpectStretches(heard, {0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3}, {1, 0.25, 0.5, 0.5, 0.5, 0.25, 0.5, 1});
}

// With "-noaudio" nothing sounds and neither system plays: the engine is not selected,
// and the older system's requests do nothing (no error for a sound that is there).
TEST_P(AudioGame, NothingPlaysWithNoAudio)
{
    gamerun::TempFolder folder;
    const std::string game = folder.Path() + "/game.ios";
    ASSERT_EQ(gamerun::Pack(gamerun::GameProject("audio_old"), game,
                            GetParam() ? std::vector<std::string>{"--source"} : std::vector<std::string>{}),
              "");
    gamerun::RunOptions options;
    options.arguments = {"-noaudio"};
    const gamerun::Run run = gamerun::Play(game, options);
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(run.GameLog(), (std::vector<std::string>{"beep 0 kind 1", "beep done 0", "music 0", "music stopped 0",
                                                       "loop 0", "loop stopped 0"}));
    EXPECT_EQ(run.output.find("ERROR"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(BytecodeAndSource, AudioGame, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Source" : "Bytecode"; });

}  // namespace
