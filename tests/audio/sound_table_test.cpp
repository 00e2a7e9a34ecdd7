// The older sound system and the tables of both systems as a game file fills them: gaps,
// names and lookups, the resource built-ins with their errors, the sample layer's
// sources and fades, and music requests by file name.
#include "audio_fixture.h"

#include "audio/sound_lookup.h"
#include "gamedata/game_paths.h"
#include "gamedata/options.h"
#include "script/error.h"
#include "support/game_loading.h"
#include "support/game_run.h"
#include "support/script_harness.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

// Packs a small game in memory, loads it with either sound system selected, and checks the tables,
// the built-ins' answers and printed messages, the sample sources and the music requests.
// SoundGame builds the data, Load starts audio and reads it, and the tests then mix scripts with
// direct looks at the shared audio state. Sound indices in the scripts are the places in
// SoundGame's list, and sounds added later follow from 4. The music tests leave out the packed
// game and play real files from a temporary folder, in real time.
gamepack::Sound MakeSound(const std::string& name, const std::string& fileName, std::vector<uint8_t> wav, int kind = 0)
{
    gamepack::Sound s;
    s.name = name;
    s.fileName = fileName;
    s.wav = std::move(wav);
    s.kind = kind;
    return s;
}

// A game of four sounds (the second a gap in the list) for the older system or the engine.
std::vector<uint8_t> SoundGame(bool newAudio)
{
    gamepack::Project p;
    p.name = "sounds";
    if (newAudio) p.options.push_back({2, 1});
    // Sounds 0 and 3 share a name but not a file, which the lookup by name needs. Sound 2 is of
    // kind 1 and carries a few sample bytes although its file name is an MP3's.
    p.sounds = {MakeSound("snd_beep", "beep.wav", MakeWav(11025)), MakeSound("snd_gap", "gap.wav", MakeWav(10)),
                MakeSound("snd_theme", "theme.mp3", MakeWav(10), 1), MakeSound("snd_beep", "other.wav", MakeWav(100))};
    p.sounds[0].volume = 0.75f;
    gamepack::Room room;
    room.name = "room0";
    p.rooms.push_back(room);
    std::vector<uint8_t> bytes = PackGame(p);
    // The chunk's body starts with a 4-byte count followed by 4-byte offsets, so entry 1 lies at 4
    // + 4 = 8. A zero offset turns the sound into a gap while those after it keep their indices.
    Put(bytes, ChunkBody(bytes, "SOND") + 8, 0);  // sound 1's record offset
    return bytes;
}

class SoundTableTest : public AudioTest {
protected:
    void Load(bool newAudio, bool noAudio)
    {
        // Comes before the load, because the selected system decides which of the two tables the
        // game's sounds go into.
        StartAudio(newAudio, noAudio);
        const GameLoad load = LoadGameBytes(SoundGame(newAudio));
        // A fatal assertion inside a helper leaves only the helper. The test that called Load
        // still goes on after the failure.
        ASSERT_TRUE(load.prepared) << load.console;
        ScriptHarness_Init();
        // Run-time errors are reported and the game goes on.
        g_Options.option_displayerrors = false;
        g_Errors.aborterror = false;
    }
    static ScriptRun Run(const std::string& program)
    {
        const ScriptRun run = RunProgram(program);
        EXPECT_TRUE(run.compiled) << run.error;
        return run;
    }
    // The sound's id is an index into the sample list, and a negative id means that no sample is
    // loaded. The returned pointer belongs to the list, so it must not be kept past a discard or
    // replacement of the sound.
    static HardwareSample* Sample(int sound)
    {
        const int id = Sound_Data(sound)->m_soundId;
        return id >= 0 ? Audio().samples.list[size_t(id)].sample.get() : nullptr;
    }
};

TEST_F(SoundTableTest, TheTableKeepsItsGapsNamesAndRecords)
{
    Load(false, false);
    // The gap is counted, so the later sounds keep the indices they had in the game.
    ASSERT_EQ(Audio().sounds.Number(), 4);
    EXPECT_FALSE(Sound_Exists(1));
    EXPECT_EQ(Sound_Name(1), "<undefined>");
    EXPECT_EQ(Sound_Name(2), "snd_theme");
    EXPECT_EQ(Sound_Find("snd_beep"), 0) << "the lower of two equal names";
    EXPECT_EQ(Sound_Find("snd_gap"), -1);
    const CSound& beep = *Sound_Data(0);
    EXPECT_EQ(beep.m_fileName, "beep.wav");
    EXPECT_EQ(beep.m_extension, ".wav");
    EXPECT_DOUBLE_EQ(beep.m_volume, 0.75);
    EXPECT_EQ(beep.m_wav.size, MakeWav(11025).size());
    EXPECT_GE(beep.m_soundId, 0) << "preloaded";
    // Kind 1 is the kind whose volume and playback go to the music.
    EXPECT_EQ(Sound_Data(2)->m_kind, 1);
    EXPECT_TRUE(Audio().assets.items.empty()) << "only one table is filled";
}

TEST_F(SoundTableTest, TheEngineFindsAssetsByTheirFileNamesBase)
{
    Load(true, false);
    EXPECT_EQ(Audio().sounds.Number(), 0);
    EXPECT_EQ(Audio_Find("beep"), 0);
    // The text must be followed by a '.' in the file name: "beep" matches beep.wav, "bee" is
    // followed by 'p', and "beep.wav" by nothing.
    EXPECT_EQ(Audio_Find("beep.wav"), -1) << "no '.' follows the whole text";
    EXPECT_EQ(Audio_Find("bee"), -1);
    EXPECT_EQ(Audio_Find("theme"), 2);
    // The gap keeps its place, which is why the theme is found at 2.
    EXPECT_EQ(Audio().assets.Get(1), nullptr);
    EXPECT_TRUE(Audio().assets.Get(2)->m_music);
    EXPECT_EQ(Audio().assets.Get(2)->m_buffer.Get(), 0u);
    EXPECT_NE(Audio().assets.Get(0)->m_buffer.Get(), 0u);
    EXPECT_FLOAT_EQ(Audio().assets.Get(0)->m_gain, 0.75f);
    // Names are read from the older table, which is empty here, while sound_exists asks the engine
    // and therefore accepts a voice handle as well. That gives "<undefined>", then 1 and 0 for the
    // asset and the gap, then 1 for the handle.
    const ScriptRun run = Run(R"(
        show_debug_message(sound_get_name(0));
        show_debug_message(string(sound_exists(0)) + string(sound_exists(1)));
        h = audio_play_sound(0, 1, 1);
        show_debug_message(string(sound_exists(h)));
        sound_play(0); sound_play(77);
        sound_3d_set_sound_velocity(0, 1, 2, 3);
        return sound_add("beep.wav", 0, 1);)");
    EXPECT_EQ(run.real, 0) << "nothing is added while the engine is selected";
    EXPECT_NE(run.output.find("<undefined>\n10\n1\n"), std::string::npos) << run.output;
    // The first and the last hit being equal means that the text does not appear twice. The two
    // would also agree if it were absent, which the check after this one rules out.
    EXPECT_EQ(run.output.find("Sound does not exist."), run.output.rfind("Sound does not exist."))
        << "only the unguarded binding raises: " << run.output;
    EXPECT_NE(run.output.find("Sound does not exist."), std::string::npos) << run.output;
}

// With "-noaudio" and with the null driver the resource built-ins answer the same.
TEST_F(SoundTableTest, TheResourceBuiltInsAnswerWithAndWithoutAudio)
{
    for (const bool noAudio : {true, false}) {
        Load(false, noAudio);
        // Indices go on from the four packed sounds. Each failed sound_add answers -1 but still
        // takes a slot: missing.wav gets 4, the numeric name 5, and the next missing.wav 6, hence
        // __newsound6. Deleting 3 frees no index for reuse.
        const ScriptRun run = Run(R"(
            show_debug_message(sound_get_name(1) + "|" + sound_name(2));
            show_debug_message(string(sound_exists(1)) + string(sound_get_kind(1)) + string(sound_get_preload(1)));
            show_debug_message(string(sound_get_kind(2)) + string(sound_get_preload(0)));
            show_debug_message(string(sound_add("missing.wav", 0, 1)) + " " + sound_get_name(4)
                               + " " + string(sound_exists(4)) + string(sound_get_kind(4)));
            show_debug_message(string(sound_add(12, 0, 1)));
            show_debug_message(string(sound_delete(3)) + string(sound_exists(3)));
            show_debug_message(string(sound_add("missing.wav", 0, 1)) + sound_get_name(6));
            show_debug_message("replace " + string(sound_replace(99, "x.wav", 0, 0)));
            show_debug_message("delete " + string(sound_delete(1)));
            show_debug_message("cd " + string(cd_present()) + string(cd_number()) + MCI_command("play"));
            sound_play(99);
            sound_3d_set_sound_cone(99, 0, 0, 0, 0, 0, 0);
            return MCI_command("x");)");
        EXPECT_TRUE(run.isString) << "MCI_command answers a string";
        const std::string& out = run.output;
        // In the second line the gap answers 0 for its existence and -1 for both kind and preload.
        // The entry left by the failed add exists, but its kind is -1.
        EXPECT_NE(out.find("<undefined>|snd_theme\n0-1-1\n11\n-1 __newsound4 1-1\n-1\n10\n-1__newsound6\n"),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("Trying to replace non-existing sound.\n"), std::string::npos) << out;
        EXPECT_NE(out.find("replace 0\n"), std::string::npos) << out;
        EXPECT_NE(out.find("Trying to delete non-existing sound.\n"), std::string::npos) << out;
        EXPECT_NE(out.find("cd 10\n"), std::string::npos) << out;
        // sound_play raises only with audio on; the unguarded 3D binding raises either way.
        size_t raised = 0;
        // Each search starts one character after the last hit, so all the messages are counted
        // until none is left.
        for (size_t at = out.find("Sound does not exist."); at != std::string::npos;
             at = out.find("Sound does not exist.", at + 1))
            ++raised;
        EXPECT_EQ(raised, noAudio ? 1u : 2u) << out;
        // Ends this round before Load starts the systems again. After the last round TearDown
        // calls SND_End once more, so it has to cope with systems that have already ended.
        SND_End();
    }
}

TEST_F(SoundTableTest, PlaysRotateOverFourSourcesAndFadesTakeWholeTicks)
{
    Load(false, false);
    // Six plays use the sources 0, 1, 2, 3, 0 and 1, which leaves 2 as the next one.
    Run("for (i = 0; i < 6; i += 1) sound_play(0);");
    HardwareSample* beep = Sample(0);
    ASSERT_NE(beep, nullptr);
    EXPECT_EQ(beep->nextSource, 2) << "the sixth play took the second source again";
    // The sound lasts half a second and the plays follow each other at once, so all four sources
    // are still sounding.
    for (AlSource& source : beep->sources) EXPECT_EQ(AlSourceState(source.Get()), AL_PLAYING);
    EXPECT_EQ(Run("return sound_isplaying(0);").real, 1);
    Sound_Tick();  // the plays' own volume requests land
    EXPECT_FLOAT_EQ(beep->gain, 0.75f);

    Run("sound_fade(0, 0.25, 100);");  // 3 ticks at speed 30
    Sound_Tick();
    Sound_Tick();
    // Each step is (0.75 - 0.25) / 3. After two of the three, one step is left above the target:
    // 0.25 + 0.1667 = 0.4167.
    EXPECT_NEAR(beep->gain, 0.25f + 0.5f / 3, 1e-5);
    Sound_Tick();
    EXPECT_NEAR(beep->gain, 0.25f, 1e-5);
    // Asks OpenAL as well, since the sample's own gain could be right without ever reaching its
    // sources.
    ALfloat gain = 0;
    alGetSourcef(beep->sources[0].Get(), AL_GAIN, &gain);
    EXPECT_NEAR(gain, 0.25f, 1e-5);
    EXPECT_DOUBLE_EQ(Sound_Data(0)->m_volume, 0.75) << "a fade leaves the stored volume";
    Run("sound_volume(0, 2);");
    // The stored volume takes the value as given. The limit of 1 applies to the sample's gain on
    // the next tick.
    EXPECT_DOUBLE_EQ(Sound_Data(0)->m_volume, 2);
    Sound_Tick();
    EXPECT_EQ(beep->gain, 1.0f) << "a sample's fade stops at 1";
    // Sound 2 is of kind 1, so its fade goes to the music volume. A time of 0 lands on the next
    // tick.
    Run("sound_fade(2, 2, 0);");  // the music slot's volume
    Sound_Tick();
    EXPECT_FLOAT_EQ(Audio().hardware->MusicVolume(), 2.0f) << "the music volume is not clamped";

    Run("sound_stop(0);");
    EXPECT_EQ(Run("return sound_isplaying(0);").real, 0);
    // A looping sound cannot end by itself, so the 0 that follows must come from sound_stop_all.
    Run("sound_loop(0); sound_stop_all();");
    EXPECT_EQ(Run("return sound_isplaying(0);").real, 0);
}

TEST_F(SoundTableTest, DiscardedAndUnloadedSoundsLoadOnTheirNextUse)
{
    Load(false, false);
    AddSound("snd_late", "late.wav", MakeWav(100));
    // The table holds its sounds by pointer, so this reference stays valid while the scripts
    // discard and reload the sample.
    CSound& late = *Sound_Data(4);
    // AddSound has already prepared the sound. Clearing the flag and discarding the sample puts it
    // into the state of one that was never preloaded.
    late.m_preload = false;
    late.Discard();
    EXPECT_EQ(late.m_soundId, -1);
    Run("sound_play(4);");
    EXPECT_GE(late.m_soundId, 0);
    Run("sound_discard(4);");
    EXPECT_EQ(late.m_soundId, -1);
    // Panning needs the sample's id, and asking for the id loads the sample again, so no play is
    // needed to bring it back.
    Run("sound_pan(4, 1);");
    EXPECT_GE(late.m_soundId, 0) << "fetching the id restores it";
}

// A sound added from a file keeps the whole file and loads it as a sample whatever its
// kind; the volume of a kind-1 sound is still the music's.
TEST_F(SoundTableTest, ASoundAddedFromAFileLoadsEveryKind)
{
    Load(false, false);
    gamerun::TempFolder bundle;  // the game's folder
    // The name sets the folder in which sound_add looks for the file, so it must be set before the
    // script runs.
    SetGameName(bundle.Path() + "/game.ios");
    const std::vector<uint8_t> wav = MakeWav(22050);
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the script opens it.
    std::ofstream(bundle.Path() + "/added.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
    // The sound is added as kind 1 with preloading. Its play goes to a sample, but its fade goes
    // to the music volume.
    const ScriptRun run = Run(R"(
        global.a = sound_add("added.wav", 1, 1);
        sound_play(global.a);
        sound_fade(global.a, 0.5, 0);
        return global.a;)");
    const int added = int(run.real);
    ASSERT_EQ(added, 4) << run.output;
    EXPECT_EQ(Sound_Name(added), "__newsound4");
    EXPECT_EQ(Sound_Data(added)->m_fileName, "added.wav");
    EXPECT_EQ(Sound_Data(added)->m_stream->GetSize(), int64_t(wav.size()));
    HardwareSample* sample = Sample(added);
    ASSERT_NE(sample, nullptr) << "a kind-1 sound from a file is loaded";
    EXPECT_EQ(AlSourceState(sample->sources[0].Get()), AL_PLAYING);
    Sound_Tick();
    EXPECT_FLOAT_EQ(Audio().hardware->MusicVolume(), 0.5f);
    // The fade to 0.5 did not touch the sample, which keeps its full gain.
    EXPECT_EQ(sample->gain, 1.0f);
    // The replacement is of kind 0 without preloading, so the sound has no sample afterwards and
    // the pointer taken above must not be used any more.
    EXPECT_EQ(Run("return sound_replace(4, \"added.wav\", 0, 0);").real, 1);
    EXPECT_EQ(Sound_Name(added), "__newsound4") << "a replaced sound keeps its name";
    EXPECT_EQ(Sound_Data(added)->m_soundId, -1) << "not preloaded";
    SetGameName("");
}

TEST_F(SoundTableTest, AnUpperCaseMp3IsASampleAndAnMp3WithoutItsOggIsReported)
{
    Load(false, false);
    // Only the case of the extension sets this name apart from an MP3 name that goes to the music:
    // ".MP3" is not taken for ".mp3".
    AddSound("snd_shout", "SHOUT.MP3", MakeWav(22050));
    // The two answers are packed into one number, tens for the sample and units for the music, so
    // 1 and 0 give 10.
    const ScriptRun run = Run("sound_play(4); sound_play(2); return sound_isplaying(4) * 10 + sound_isplaying(2);");
    EXPECT_EQ(run.real, 10) << "the sample plays, the music does not";
    EXPECT_NE(run.output.find("MP3 error - theme.mp3\n"), std::string::npos) << run.output;
    // The name is recorded by the request itself, even though no file was found to play.
    EXPECT_EQ(Audio().samples.filenamePlaying.value_or(""), "theme.mp3");
}

// The music request's name outlives the sound that made it: deleting, replacing or
// clearing that sound while its music is the last one asked for leaves nothing dangling
// for the next stop or query by name (the sanitizer build reads any freed name).
TEST_F(SoundTableTest, TheMusicNameOutlivesTheSoundThatPlayedIt)
{
    const char* changes[] = {"sound_delete(2);", "sound_replace(2, \"missing.wav\", 0, 0);", ""};
    for (const char* change : changes) {
        Load(false, false);
        Run("sound_play(2);");
        // An entry with a script changes sound 2 through the built-in. The one without clears the
        // whole table instead.
        if (*change)
            Run(change);
        else
            FINALIZE_Sound();
        AddSound("snd_next", "next.mp3", {}, 1);
        // Read from the table and not written as a number, because the clear may leave fewer
        // entries than the deletion or the replacement.
        const int next = Audio().sounds.Number() - 1;
        const ScriptRun run =
            Run("sound_stop(" + std::to_string(next) + "); return sound_isplaying(" + std::to_string(next) + ");");
        EXPECT_EQ(run.real, 0) << change;
        // The stop named next.mp3, which is not the name last asked for, so the recorded request
        // stays as it was.
        EXPECT_EQ(Audio().samples.filenamePlaying.value_or(""), "theme.mp3") << change;
        // Only a stop with the recorded name clears it.
        SND_Stop("theme.mp3", -1);
        EXPECT_FALSE(Audio().samples.filenamePlaying) << "stopped by its name";
        SND_End();
    }
}

// Works in a temporary game folder that holds theme.ogg. Assets 0 and 1 both lead to that file,
// one through a name in another case and one through another extension. Asset 2 has no file at
// first; the damaged Ogg test writes one for it.
class MusicTest : public AudioTest {
protected:
    void SetUp() override
    {
        std::filesystem::copy_file(std::string(RUNNER_SOURCE_DIR) + "/tests/games/audio/theme.ogg",
                                   m_folder.Path() + "/theme.ogg");
        SetGameName(m_folder.Path() + "/game.ios");
        StartAudio(true);
        AddAsset({}, 1, true, "Theme.MP3");
        AddAsset({}, 1, true, "theme.mid");
        AddAsset({}, 1, true, "broken.mp3");
    }
    void TearDown() override
    {
        // The systems end first, while the game's name is still set. The folder is a member, so it
        // is removed only after this function, when no stream should be reading from it.
        AudioTest::TearDown();
        SetGameName("");
    }
    // Ticks for the time as the main loop does (every 16 ms).
    static void PlayFor(int milliseconds)
    {
        // 100 ms give seven rounds, from 0 to 96, and so at least 112 ms. A sleep can last longer
        // but not shorter, so the given time is a lower bound.
        for (int t = 0; t < milliseconds; t += 16) {
            Sound_Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    }
    gamerun::TempFolder m_folder;
};

TEST_F(MusicTest, AMusicNameStreamsTheOggOfItsBaseName)
{
    for (int asset : {0, 1}) {
        ConsoleCapture console;
        Audio_PlayMusic(asset, false);
        EXPECT_NE(console.Text().find("playing " + m_folder.Path() + "/theme.ogg\n"), std::string::npos)
            << console.Text();
        EXPECT_TRUE(Audio_MusicIsPlaying());
        EXPECT_TRUE(Audio_SoundIsPlaying(asset));
        // Both assets stream the same file, so the answer has to depend on the requested name and
        // not on the open file.
        EXPECT_FALSE(Audio_SoundIsPlaying(1 - asset)) << "by the name last asked for";
        Audio_PauseMusic();
        // The ticks matter here: a tick closes a stream whose queue has run dry, and a paused one
        // must survive that.
        PlayFor(100);
        EXPECT_TRUE(Audio_MusicIsPlaying()) << "a paused stream still counts as playing";
        Audio_ResumeMusic();
        Audio_StopMusic();
        EXPECT_FALSE(Audio_MusicIsPlaying());
    }
}

TEST_F(MusicTest, AStreamEndsByItselfUnlessItLoops)
{
    Audio_PlayMusic(0, false);
    // The time has to be longer than the track, with some room for buffers that are still queued
    // when the file ends.
    PlayFor(2400);
    EXPECT_FALSE(Audio_MusicIsPlaying()) << "closed by the tick that found the queue dry";
    Audio_PlayMusic(0, true);
    // Also runs past the end of the track; with a shorter time, a stream without the loop would
    // pass the next check too.
    PlayFor(2600);
    EXPECT_TRUE(Audio_MusicIsPlaying()) << "a looping stream starts again at its end";
    Audio_StopMusic();
}

// An MP3 without an Ogg file of its name plays through the player: not playing while
// paused, on again when resumed, ended by itself, a loop going on past its end. An Ogg
// file found under another case streams instead of an MP3 that is not there.
TEST_F(MusicTest, TheSoundPlayerPlaysPausesResumesEndsAndLoops)
{
    const std::string music = std::string(RUNNER_SOURCE_DIR) + "/tests/games/music/";
    std::filesystem::copy_file(music + "theme.mp3", m_folder.Path() + "/tone.mp3");
    std::filesystem::copy_file(music + "theme2.ogg", m_folder.Path() + "/LOUD.OGG");
    // Each asset name differs in case from the file copied above. Tone has only an MP3, while loud
    // has only an Ogg file, so the two take different ways to be played.
    const int tone = AddAsset({}, 1, true, "Tone.MP3"), loud = AddAsset({}, 1, true, "loud.mp3");
    Audio_PlayMusic(tone, false);
    EXPECT_TRUE(Audio_MusicIsPlaying());
    EXPECT_TRUE(Audio_SoundIsPlaying(tone));
    Audio_PauseMusic();
    // The ticks run during the pause as well, and the resume below has to find the music still
    // there.
    PlayFor(200);
    EXPECT_FALSE(Audio_MusicIsPlaying()) << "the player does not count a pause as playing";
    Audio_ResumeMusic();
    EXPECT_TRUE(Audio_MusicIsPlaying());
    // The MP3 holds 22050 frames at 22050 Hz, one second, so 1400 ms leave a margin after its end.
    PlayFor(1400);
    EXPECT_FALSE(Audio_MusicIsPlaying()) << "a second of music has ended";
    Audio_PlayMusic(tone, true);
    PlayFor(1400);
    EXPECT_TRUE(Audio_MusicIsPlaying()) << "a loop starts again at its end";
    Audio_StopMusic();
    EXPECT_FALSE(Audio_MusicIsPlaying());

    ConsoleCapture console;
    Audio_PlayMusic(loud, false);
    EXPECT_NE(console.Text().find("playing " + m_folder.Path() + "/LOUD.OGG\n"), std::string::npos)
        << console.Text();
    Audio_PauseMusic();
    EXPECT_TRUE(Audio_MusicIsPlaying()) << "a paused stream still counts as playing";
    Audio_StopMusic();
}

TEST_F(MusicTest, ADamagedOggIsRefusedWithAMessage)
{
    std::vector<char> bytes(std::filesystem::file_size(m_folder.Path() + "/theme.ogg"));
    FILE* in = std::fopen((m_folder.Path() + "/theme.ogg").c_str(), "rb");
    // The copy is worth writing only when the whole file was read.
    ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), in), bytes.size());
    std::fclose(in);
    // Has the base name of asset 2, broken.mp3, so the request for that asset finds this Ogg file
    // first.
    FILE* out = std::fopen((m_folder.Path() + "/broken.ogg").c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size() - 100, out);  // the last page loses its end
    std::fclose(out);
    ConsoleCapture console;
    Audio_PlayMusic(2, false);
    EXPECT_NE(console.Text().find("Ogg stream " + m_folder.Path() +
                                  "/broken.ogg is damaged and is not played: "
                                  "an Ogg page claims"),
              std::string::npos)
        << console.Text();
    // After the Ogg file is refused, the request goes on to the MP3, which is not in the folder,
    // so both messages appear.
    EXPECT_NE(console.Text().find("MP3 error - "), std::string::npos) << console.Text();
    EXPECT_FALSE(Audio_MusicIsPlaying());
}

}  // namespace
