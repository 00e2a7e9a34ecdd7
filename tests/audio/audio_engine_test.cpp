// The audio engine on the null driver: voice handles, priorities on a small pool,
// lengths, gains and fades, pitch, emitters and the distance models.
#include "audio_fixture.h"

#include "support/script_harness.h"
#include "support/test_room.h"

#include <chrono>
#include <thread>

namespace {

// Puts the audio engine through script built-ins and direct C++ calls, then compares the voice
// records and OpenAL's own source values with the expected numbers. Every test of this fixture
// starts with an empty asset table, so the first asset gets index 0 and the first voice handle
// 200000, and the scripts use those numbers literally. Real evaluates one expression, Run executes
// statements, and Ticks moves fades and emitters on without waiting for real time. Several
// built-ins take either an asset index or a voice handle and tell them apart by value. The last
// test works without the fixture and sets and restores the global audio switches itself.
class AudioEngineTest : public AudioTest {
protected:
    void SetUp() override { StartAudio(true); }

    // A script that fails to compile is recorded as a failure, but the test goes on with whatever
    // number the run holds, so a wrong value after such a message is only a consequence of it.
    static double Real(const std::string& expression)
    {
        const ScriptRun run = RunExpression(expression);
        EXPECT_TRUE(run.compiled) << run.error;
        return run.real;
    }
    static void Run(const std::string& program)
    {
        const ScriptRun run = RunProgram(program);
        EXPECT_TRUE(run.compiled) << run.error;
    }
    // Calls the tick directly instead of sleeping, so the results of a fade depend on the number
    // of ticks and not on the speed of the machine.
    static void Ticks(int n)
    {
        for (int i = 0; i < n; ++i) Sound_Tick();
    }
};

TEST_F(AudioEngineTest, VoiceHandlesStartAt200000AndAreNeverReused)
{
    // 11025 frames at the default rate of 22050 last half a second, long enough for a voice to be
    // still sounding when the next statement runs.
    AddAsset(MakeWav(11025));
    EXPECT_EQ(Real("audio_system()"), 1);
    EXPECT_EQ(Real("audio_play_sound(0, 1, 0)"), 200000);
    Run("audio_stop_sound(200000);");
    EXPECT_EQ(Audio_GetNoiseFromID(200000), nullptr) << "a stopped voice's handle names nothing";
    EXPECT_EQ(Real("audio_play_sound(0, 1, 0)"), 200001) << "the record is reused, the handle is not";
    Run("audio_stop_all();");
    EXPECT_EQ(Real("audio_play_sound(0, 1, 1)"), 200002);
    // Three plays have succeeded by now, but the two stopped voices have left the list, so only
    // the looping one is counted.
    EXPECT_EQ(Audio().engine.playingsounds.size(), 1u);
    EXPECT_EQ(Real("audio_play_sound(5, 1, 0)"), -1) << "no asset";
    EXPECT_EQ(Real("audio_play_sound(-1, 1, 0)"), -1);
}

TEST_F(AudioEngineTest, AFullPoolGivesItsSourceOnlyToAHigherPriority)
{
    AddAsset(MakeWav(11025));
    // Both voices loop, so neither can end and free its source while the test runs: the pool of
    // two stays full until a voice is stopped or robbed.
    Run("audio_channel_num(2); global.a = audio_play_sound(0, 5, 1); global.b = audio_play_sound(0, 5, 1);");
    EXPECT_EQ(Real("audio_play_sound(0, 5, 0)"), -1) << "equal priority takes nothing";
    // Priority 9 would beat both voices. If a source were taken before the asset is looked up, the
    // sum checked next would fall to 1.
    EXPECT_EQ(Real("audio_play_sound(7, 9, 0)"), -1) << "no asset: nothing is stopped";
    EXPECT_EQ(Real("audio_is_playing(global.a) + audio_is_playing(global.b)"), 2);
    const int c = int(Real("audio_play_sound(0, 6, 0)"));
    // The voices a and b took 200000 and 200001. The two refused plays in between used up no
    // handle.
    EXPECT_EQ(c, 200002);
    EXPECT_EQ(Real("audio_is_playing(global.a)"), 0) << "the oldest lower voice lost its source";
    EXPECT_EQ(Real("audio_exists(global.a)"), 0);
    // An assertion, because the next line dereferences the record.
    ASSERT_NE(Audio_GetNoiseFromID(200000), nullptr) << "a stolen voice stays findable";
    EXPECT_TRUE(Audio_GetNoiseFromID(200000)->stolen);
    EXPECT_EQ(Real("audio_is_playing(global.b)"), 1);
    EXPECT_EQ(Real("audio_is_playing(" + std::to_string(c) + ")"), 1);
    // Stopping the stolen voice leaves the source that is now the new voice's.
    Run("audio_stop_sound(global.a);");
    EXPECT_EQ(Audio_GetNoiseFromID(200000), nullptr);
    EXPECT_EQ(Real("audio_is_playing(" + std::to_string(c) + ")"), 1);
    // Stopping the asset releases its stolen voices too.
    EXPECT_EQ(Real("audio_play_sound(0, 7, 0)"), 200003);
    // Here 0 is an asset index. Handles start at 200000, so the same built-in can take both
    // without confusing them.
    Run("audio_stop_sound(0);");
    for (int handle = 200000; handle <= 200003; ++handle) EXPECT_EQ(Audio_GetNoiseFromID(handle), nullptr) << handle;
    EXPECT_EQ(Real("audio_is_playing(0)"), 0);
}

TEST_F(AudioEngineTest, LengthIsTheBuffersFramesOverItsRate)
{
    // 11025 frames / 22050 = 0.5 s. The image holds 22050 bytes of samples, so dividing bytes by
    // the rate would give 1.
    AddAsset(MakeWav(11025, 22050));
    // Two channels of 8 bits make 88200 bytes out of 44100 frames, but the length is still 44100 /
    // 44100 = 1 s.
    AddAsset(MakeWav(44100, 44100, 2, 8));
    AddAsset({}, 1, true, "theme.mp3");
    std::vector<uint8_t> damaged = MakeWav(100);
    // Bytes 40 to 43 hold the size of the data chunk, low byte first. 100 frames of 16 bits are
    // 200 bytes (0xC8), and the changed byte makes that 255.
    damaged[40] = 0xFF;  // the data chunk claims far more than the image holds
    AddAsset(damaged);
    const double handle = Real("audio_play_sound(0, 1, 0)");
    EXPECT_DOUBLE_EQ(Real("audio_sound_length(0)"), 0.5);
    EXPECT_DOUBLE_EQ(Real("audio_sound_length(1)"), 1.0);
    EXPECT_DOUBLE_EQ(Real("audio_sound_length(" + std::to_string(int(handle)) + ")"), 0.5);
    EXPECT_EQ(Real("audio_sound_length(2)"), -1) << "music has no buffer";
    EXPECT_EQ(Real("audio_sound_length(3)"), -1) << "a damaged image is refused";
    // Index 4 is one past the last asset, and the handle on the next line was never given out.
    // Both get the same -1 as an asset without a buffer.
    EXPECT_EQ(Real("audio_sound_length(4)"), -1);
    EXPECT_EQ(Real("audio_sound_length(200999)"), -1);
    EXPECT_EQ(Real("audio_get_type(0)"), 0);
    EXPECT_EQ(Real("audio_get_type(2)"), 1);
    EXPECT_EQ(Real("audio_get_type(4)"), -1);
}

TEST_F(AudioEngineTest, ADamagedImageIsRefusedWithAMessageAndPlaysSilence)
{
    std::vector<uint8_t> damaged = MakeWav(100);
    // The size at byte 4 is 36 + 200 = 236 (0xEC). The changed byte makes it 240, four more than
    // the bytes that follow.
    damaged[4] = 0xF0;  // the RIFF size claims more than the image holds
    // The capture has to exist before the asset is added, because preparing the asset is what
    // checks the image and prints the message.
    ConsoleCapture console;
    AddAsset(damaged, 1, false, "broken.wav");
    EXPECT_NE(console.Text().find("Sound broken.wav is damaged and plays silence: the RIFF header claims"),
              std::string::npos)
        << console.Text();
    // OpenAL uses buffer name 0 for no buffer at all.
    EXPECT_EQ(Audio().assets.Get(0)->m_buffer.Get(), 0u);
    EXPECT_GE(Real("audio_play_sound(0, 1, 0)"), 200000) << "its voice is made all the same";
}

TEST_F(AudioEngineTest, GainsMultiplyAssetVoiceAndEmitter)
{
    struct Case {
        float asset, voice, emitter;  // emitter < 0: a plain play
        float expected;
    };
    // The expected gain is the product of the factors, for example 0.5 x 0.5 x 0.5 = 0.125 with an
    // emitter and 0.5 x 0.5 = 0.25 for a plain play.
    const Case cases[] = {
        {1.0f, 1.0f, -1, 1.0f},     {0.5f, 1.0f, -1, 0.5f},   {0.5f, 0.5f, -1, 0.25f},
        {0.5f, 0.5f, 0.5f, 0.125f}, {1.0f, 1.0f, 0.0f, 0.0f}, {0.8f, 0.25f, 1.0f, 0.2f},
    };
    for (const Case& c : cases) {
        const int asset = AddAsset(MakeWav(22050), c.asset);
        int handle;
        if (c.emitter < 0) {
            handle = Audio_PlaySound(asset, 1, 1);
        } else {
            const int emitter = Audio_CreateEmitter();
            Audio_SetEmitterGain(emitter, c.emitter);
            handle = Audio_PlaySoundOn(emitter, asset, 1, 1);
        }
        // A change over 0 milliseconds still takes one step, so the single tick below carries it
        // out completely.
        Audio_SoundGain(handle, c.voice, 0);
        Ticks(1);
        EXPECT_NEAR(SourceGain(handle), c.expected, 1e-6) << c.asset << " " << c.voice << " " << c.emitter;
    }
    // A negative emitter gain is ignored.
    Audio_SetEmitterGain(0, -1);
    // Emitter 0 was made by the fourth case, the first one that uses an emitter, and still has
    // that case's gain of 0.5.
    EXPECT_EQ(Audio().positional.emitters[0]->gain, 0.5f);
}

TEST_F(AudioEngineTest, FadesAdvanceOneStepPerTick)
{
    AddAsset(MakeWav(22050));
    const int voice = Audio_PlaySound(0, 1, 1);
    // The first argument is an asset index, so the fade runs on the asset's gain and its playing
    // voice follows.
    Run("audio_sound_gain(0, 0, 1000);");  // 30 ticks at the default speed of 30
    Ticks(15);
    // Halfway through, the gain is 1 - 15/30 = 0.5, both in the asset and in the source.
    EXPECT_NEAR(Audio().assets.Get(0)->m_gain, 0.5f, 1e-5);
    EXPECT_NEAR(SourceGain(voice), 0.5f, 1e-5);
    Ticks(15);
    EXPECT_NEAR(SourceGain(voice), 0.0f, 1e-5);
    // These ticks go past the end of the fade. A step still being applied would push the gain
    // below 0.
    Ticks(5);
    EXPECT_EQ(Audio().assets.Get(0)->m_gain, 0.0f) << "clamped at the end";
    const int later = Audio_PlaySound(0, 1, 1);
    // Read before any tick, so the play itself must have set the source's gain.
    EXPECT_EQ(SourceGain(later), 0.0f) << "a later play starts at the faded asset gain";

    // A voice's own fade is clamped to 1.
    Audio().assets.Get(0)->m_gain = 1.0f;
    // Brings the voice to 0 in one tick, so that the next fade rises from a known value.
    Audio_SoundGain(later, 0.0f, 0);
    Ticks(1);
    Audio_SoundGain(later, 1.5f, 100);  // 3 ticks of 0.5
    Ticks(2);
    // After two steps of 0.5 the voice is at 1.0. The third would reach 1.5, and the checks after
    // the next tick show that it is held at 1.
    EXPECT_EQ(Audio_GetNoiseFromID(later)->gain, 1.0f);
    Ticks(1);
    EXPECT_EQ(Audio_GetNoiseFromID(later)->gain, 1.0f);
    // The source can reach 1 only because the asset's gain was put back to 1 above; the two are
    // multiplied.
    EXPECT_EQ(SourceGain(later), 1.0f);
}

// The ticks of a fade: milliseconds x room speed / 1000, at least one, for any speed.
TEST_F(AudioEngineTest, FadeStepsFollowTheRoomSpeed)
{
    struct Case {
        int speed;  // 0: no room
        int milliseconds, steps;
    };
    // 60 x 100 / 1000 gives 6 steps. 1 x 500 / 1000 truncates to 0 and is raised to 1. In the last
    // case 30 x 2147483647 does not fit in 32 bits, so the product needs a wider type before it is
    // divided.
    const Case cases[] = {
        {0, 1000, 30}, {30, 100, 3}, {60, 100, 6}, {60, 1000, 60}, {2000, 100, 200},
        {30, 0, 1},    {30, -50, 1}, {1, 500, 1},  {7, 1000, 7},   {30, 2147483647, 64424509},
    };
    for (const Case& c : cases) {
        // Has to run before a TestRoom is built, since the case is about having no room; 1000 ms
        // then give 30 steps, as at speed 30.
        if (c.speed == 0) {
            EXPECT_EQ(Audio_FadeSteps(c.milliseconds), c.steps);
            continue;
        }
        TestRoom room;
        room.room.m_speed = c.speed;
        EXPECT_EQ(Audio_FadeSteps(c.milliseconds), c.steps) << c.speed << " " << c.milliseconds;
    }
    // A speed a game set to 0 or below counts as 1: no division by zero.
    for (int speed : {0, -30}) {
        TestRoom room;
        room.room.m_speed = speed;
        // With the speed taken as 1, 3000 x 1 / 1000 = 3.
        EXPECT_EQ(Audio_FadeSteps(3000), 3);
        AddAsset(MakeWav(100));
        Audio_SoundGain(0, 0.5f, 1000);
        // The same rule reaches a real fade request: 1000 ms at speed 1 are stored as one step in
        // the asset.
        EXPECT_EQ(Audio().assets.Get(0)->m_fadeSteps, 1);
    }
}

TEST_F(AudioEngineTest, PitchOfAnAssetReachesLaterPlaysOnlyAndEmittersMultiplyIt)
{
    AddAsset(MakeWav(22050));
    AddAsset({}, 1, true, "theme.mp3");
    const int first = Audio_PlaySound(0, 1, 1);
    Audio_SoundPitch(0, 1.5f);
    ALfloat pitch = 0;
    alGetSourcef(Audio_SourceName(Audio_GetNoiseFromID(first)->source), AL_PITCH, &pitch);
    EXPECT_EQ(pitch, 1.0f) << "a playing voice keeps its pitch";
    const int emitter = Audio_CreateEmitter();
    const int second = Audio_PlaySoundOn(emitter, 0, 1, 1);
    Audio_SetEmitterPitch(emitter, 2);
    // A negative pitch is ignored, so the emitter stays at 2.
    Audio_SetEmitterPitch(emitter, -1);
    alGetSourcef(Audio_SourceName(Audio_GetNoiseFromID(second)->source), AL_PITCH, &pitch);
    // 1.5 from the asset x 2 from the emitter. No tick has run, so the emitter's pitch reaches its
    // playing voice at once.
    EXPECT_EQ(pitch, 3.0f);
    Audio_SoundPitch(second, 0.75f);
    alGetSourcef(Audio_SourceName(Audio_GetNoiseFromID(second)->source), AL_PITCH, &pitch);
    // The emitter's 2 is not applied here, otherwise the source would read 1.5.
    EXPECT_EQ(pitch, 0.75f) << "a voice's own pitch is set as it is";
    ConsoleCapture console;
    Audio_SoundPitch(1, 2);
    EXPECT_EQ(console.Text(), "Pitch setting for music streams not currently supported\n");
}

TEST_F(AudioEngineTest, PauseAndResumeByAssetHandleAndAll)
{
    AddAsset(MakeWav(22050));
    AddAsset(MakeWav(22050));
    const int a = Audio_PlaySound(0, 1, 1), b = Audio_PlaySound(1, 1, 1);
    // An asset index pauses the voices of that asset and leaves those of other assets playing.
    Audio_PauseSound(0);
    EXPECT_EQ(SourceState(a), AL_PAUSED);
    EXPECT_EQ(SourceState(b), AL_PLAYING);
    EXPECT_FALSE(Audio_SoundIsPlaying(0));
    Audio_PauseAll();
    EXPECT_EQ(SourceState(b), AL_PAUSED);
    // A handle resumes one voice only, even after everything was paused.
    Audio_ResumeSound(b);
    EXPECT_EQ(SourceState(b), AL_PLAYING);
    EXPECT_EQ(SourceState(a), AL_PAUSED);
    Audio_ResumeAll();
    EXPECT_EQ(SourceState(a), AL_PLAYING);
    // A count beyond the device's sources makes only as many as it has, and a count below
    // 1 keeps the pool.
    ConsoleCapture console;
    Audio_SetNumChannels(1000000000);
    EXPECT_LT(Audio().engine.sources.size(), 10000u);
    EXPECT_NE(console.Text().find("Error creating audio sources"), std::string::npos);
    Audio_SetNumChannels(0);
    EXPECT_GT(Audio().engine.sources.size(), 0u);
    // A paused source is busy: a pool of one with a paused voice has no source to give.
    Audio_SetNumChannels(1);
    const int c = Audio_PlaySound(0, 1, 1);
    Audio_PauseSound(c);
    // The priority equals that of the paused voice, so nothing can be stolen, and the play could
    // succeed only if a paused source counted as free.
    EXPECT_EQ(Audio_PlaySound(1, 1, 0), -1);
}

TEST_F(AudioEngineTest, AFinishedVoiceIsFoundUntilItsSourceIsTakenButNoLongerPlays)
{
    AddAsset(MakeWav(220));  // 10 ms
    const int plain = Audio_PlaySound(0, 1, 0);
    const int emitter = Audio_CreateEmitter();
    // The argument order differs from Audio_PlaySound: here the loop flag comes before the
    // priority. Swapping them would make this voice loop and never stop.
    const int placed = Audio_PlaySoundOn(emitter, 0, 0, 1);
    // The mixer plays the 10 ms sound on its own thread: on a loaded machine that can take
    // far longer than the sound lasts, so the wait is long and ends as soon as both stop.
    for (int i = 0; i < 1000 && (SourceState(plain) != AL_STOPPED || SourceState(placed) != AL_STOPPED); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The wait gives up after 1000 rounds of 10 ms. These assertions separate a voice that really
    // stopped from a wait that ran out.
    ASSERT_EQ(SourceState(plain), AL_STOPPED);
    ASSERT_EQ(SourceState(placed), AL_STOPPED);
    // The emitter drops its finished voice during the tick. The plain voice has no emitter, so its
    // record remains although its source has stopped.
    Ticks(1);
    EXPECT_NE(Audio_GetNoiseFromID(plain), nullptr);
    EXPECT_FALSE(Audio_SoundIsPlaying(plain));
    EXPECT_FALSE(Audio_Exists(plain));
    EXPECT_EQ(Audio_GetNoiseFromID(placed), nullptr) << "the emitter released its finished voice";
    EXPECT_TRUE(Audio_Exists(0)) << "an asset index exists";
}

TEST_F(AudioEngineTest, EmittersAreReusedWithTheirSettingsAndGrowByEight)
{
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Real("audio_emitter_create()"), i);
    Run("audio_emitter_position(1, 10, 20, 30); audio_emitter_gain(1, 0.25); audio_emitter_falloff(1, 5, 50, 2);"
        "audio_emitter_free(1);");
    EXPECT_EQ(Real("audio_emitter_exists(1)"), 0);
    // The freed slot is taken before the unused slot 3, and the settings made before the free are
    // still in it.
    EXPECT_EQ(Real("audio_emitter_create()"), 1);
    const CEmitter& e = *Audio().positional.emitters[1];
    EXPECT_EQ(e.position[2], 30.0f);
    EXPECT_EQ(e.gain, 0.25f);
    EXPECT_EQ(e.referenceDistance, 5.0f);
    EXPECT_EQ(e.maxDistance, 50.0f);
    EXPECT_EQ(e.falloffFactor, 2.0f);
    // Ids 3 to 8 are made here. Id 8 is the ninth emitter and no longer fits in eight slots, so
    // the table grows to 16.
    for (int i = 3; i < 9; ++i) Run("audio_emitter_create();");
    EXPECT_EQ(Audio().positional.emitters.size(), 16u);
    // Slots 12 and 15 exist but hold no emitter, and 40 lies beyond the table. None of these calls
    // may create one.
    Run("audio_emitter_gain(12, 0.5); audio_emitter_position(15, 1, 1, 1); audio_emitter_free(40);");
    // Covers empty slots, the first id past the table and a negative id.
    for (int id : {9, 12, 15, 16, -1}) EXPECT_EQ(Real("audio_emitter_exists(" + std::to_string(id) + ")"), 0) << id;
    // Freeing an emitter stops its voices.
    AddAsset(MakeWav(22050));
    const int voice = Audio_PlaySoundOn(0, 0, 1, 1);
    EXPECT_EQ(Audio_PlaySoundOn(12, 0, 1, 1), -1) << "an empty slot";
    EXPECT_EQ(Audio_PlaySoundOn(99, 0, 1, 1), -1);
    Audio_ReleaseEmitter(0);
    EXPECT_EQ(Audio_GetNoiseFromID(voice), nullptr);
    EXPECT_EQ(Audio_PlaySoundOn(0, 0, 1, 1), -1) << "an inactive emitter";
}

// What each model does to the gain is heard in tests/runner/audio_game_test.cpp.
TEST_F(AudioEngineTest, TheEngineStartsWithInverseDistanceAndAnUnknownModelChangesNothing)
{
    EXPECT_EQ(alGetInteger(AL_DISTANCE_MODEL), AL_INVERSE_DISTANCE);
    // Another model than the starting one is chosen first, so that a refused request can be told
    // from a return to the default.
    Run("audio_falloff_set_model(audio_falloff_linear_distance_clamped);");
    EXPECT_EQ(alGetInteger(AL_DISTANCE_MODEL), AL_LINEAR_DISTANCE_CLAMPED);
    const ScriptRun run = RunProgram("audio_falloff_set_model(7); audio_falloff_set_model(-1);");
    EXPECT_EQ(run.output, "Attempting to set audio falloff to unknown model\n"
                          "Attempting to set audio falloff to unknown model\n");
    EXPECT_EQ(alGetInteger(AL_DISTANCE_MODEL), AL_LINEAR_DISTANCE_CLAMPED);
}

TEST_F(AudioEngineTest, EmittersAndTheListenerReachOpenAlOnTheTick)
{
    AddAsset(MakeWav(22050));
    // The emitter moves after its voice has started, so a z of 9 and not 5 shows that the voice
    // follows it. The two plays get the handles 200000 and 200001.
    Run("global.e = audio_emitter_create(); audio_emitter_position(global.e, 3, 4, 5);"
        "global.v = audio_play_sound_on(global.e, 0, 1, 1); audio_emitter_position(global.e, 7, 8, 9);"
        "global.w = audio_play_sound_at(0, 1, 2, 3, 10, 20, 0.5, 1, 1);"
        "audio_listener_position(11, 12, 13); audio_listener_orientation(1, 0, 0, 0, 0, 1);");
    Ticks(1);
    ALfloat x = 0, y = 0, z = 0;
    const ALuint onEmitter = Audio_SourceName(Audio_GetNoiseFromID(200000)->source);
    alGetSource3f(onEmitter, AL_POSITION, &x, &y, &z);
    EXPECT_EQ(z, 9.0f) << "the emitter's position follows on the tick";
    const ALuint placed = Audio_SourceName(Audio_GetNoiseFromID(200001)->source);
    alGetSource3f(placed, AL_POSITION, &x, &y, &z);
    EXPECT_EQ(x, 1.0f);
    ALfloat reference = 0;
    alGetSourcef(placed, AL_REFERENCE_DISTANCE, &reference);
    EXPECT_EQ(reference, 10.0f);
    alGetListener3f(AL_POSITION, &x, &y, &z);
    EXPECT_EQ(y, 12.0f);
    ALfloat orientation[6] = {};
    alGetListenerfv(AL_ORIENTATION, orientation);
    // OpenAL gives the facing direction in the first three values and the up direction in the last
    // three, so (1, 0, 0) and (0, 0, 1) put ones at places 0 and 5.
    EXPECT_EQ(orientation[0], 1.0f);
    EXPECT_EQ(orientation[5], 1.0f);
    Run("audio_master_gain(-2);");
    ALfloat gain = 1;
    alGetListenerf(AL_GAIN, &gain);
    EXPECT_EQ(gain, 0.0f) << "a negative master gain counts as 0";
}

TEST(AudioEngineOff, EveryRequestAnswersNothingWithoutTheEngine)
{
    // Two ways of having no engine: audio is on but the older system is selected, or the engine
    // was selected and audio is off.
    for (const bool noAudio : {false, true}) {
        Audio_ResetState();
        g_fNoAudio = noAudio;
        g_UseNewAudio = noAudio;  // "-noaudio" clears the engine's selection at start
        // The switches must be set before this call, which starts the systems from them.
        SND_Init();
        ScriptHarness_Init();
        const ScriptRun run = RunProgram(
            "return string(audio_system()) + string(audio_play_sound(0, 1, 0)) + string(audio_emitter_create())"
            " + string(audio_sound_length(0)) + string(audio_is_playing(0)) + string(audio_music_is_playing());");
        // The six answers run together: 0, -1, -1, -1, 0 and 0.
        EXPECT_EQ(run.text, "0-1-1-100") << noAudio;
        SND_End();
    }
    // Leaves the switches as the fixture's TearDown does, with audio off and the engine not
    // selected, for whichever test runs next.
    Audio_ResetState();
    g_fNoAudio = true;
    g_UseNewAudio = false;
}

}  // namespace
